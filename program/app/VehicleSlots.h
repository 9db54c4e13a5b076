#pragma once
// Stand-in for what the vehicle operations of a later subsystem do to all
// vehicles, until it exists:
//   RebuildDefaultBodies            -> UpdateAllNormalCars of the plan view

// Rebuilds every vehicle's default body drawing; counts the calls here.
void RebuildDefaultBodies();
int DefaultBodyRebuilds();
