#pragma once
// Stand-ins for what the vehicle operations of later subsystems do to all
// vehicles, until those subsystems exist:
//   RebuildDefaultBodies            -> UpdateAllNormalCars of the plan view
//   StoreStateOfAllVehicles         -> WriteDataSetAllCars of the project file

// Rebuilds every vehicle's default body drawing; counts the calls here.
void RebuildDefaultBodies();
int DefaultBodyRebuilds();

// Every vehicle stores its current state as a data set; counts the calls here.
void StoreStateOfAllVehicles();
int StoredStatesOfAllVehicles();
