// The application's test programs make and drop several application objects
// per process: they get the recording device from Direct3DCreate9, which is
// quick, unless a test installs another factory for its own scope.
#include "platform/d3d/RecordingDevice.h"

namespace {

const d3d::ScopedRecordingDirect3D g_recordingByDefault;

} // namespace
