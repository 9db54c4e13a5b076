#pragma once
// What needs the 3D device says why the program runs without it: the platform's
// reason under the system's text of a failed device creation.

// For a command that needs the device: one message saying why the program has
// none, nothing while it has one. True when it told.
bool TellNoSceneDevice();
// For what repeats (drawing, starts of windows): the message comes once for
// each failed creation of the device, and not after a command has told.
bool TellNoSceneDeviceOnce();
