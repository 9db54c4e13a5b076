#pragma once
// The program started as one of the optimiser's workers (--optimizer-worker):
// no window, the settings a copy in memory. It reads each search's folder,
// runs the trials it is sent and answers with their errors, until its socket
// closes. A message it cannot read ends it.
int RunOptimizerWorker(int fd);
