#pragma once
// What names vehicles by index outside their records (sight lines, the
// user-defined positions' masks) follows the vehicle table's delete and
// exchange.

// Vehicle i is gone and those behind it moved down by one.
void VehicleReferencesDeleted(int i);
// Vehicles a and b changed places.
void VehicleReferencesExchanged(int a, int b);
