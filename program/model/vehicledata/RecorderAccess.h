#pragma once
// The acceleration history at the recorder's position as text, for the
// recorder file of the project's file routines.
struct CDataSet;

// Where the recorder sits in vehicle axes [m]; the recorder window installs
// its position, and without one it is the centre of gravity (0, 0, 0).
using RecorderPositionSource = void (*)(double pos[3]);
void SetRecorderPositionSource(RecorderPositionSource source);
void GetRecorderPosition(double pos[3]);

// The second time derivative of the recorder point turned by the data set's
// roll, pitch and yaw (from their rates and accelerations), with gravity
// taken off the vertical, in world axes.
void CalcSensorAcceleration(const double pos[3], const CDataSet& set, double* ax, double* ay, double* az);

// One line per data set of every vehicle: time, longitudinal and lateral
// acceleration, yaw. A failed write shows 5102 and ends that vehicle; false
// then, true when everything was written.
bool WriteCarRecordListText(int fd);
