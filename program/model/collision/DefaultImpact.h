#pragma once
// The default impact of a contact pair: the impact point in the middle of the
// outlines' overlap, the contact plane along the line where they cross, and
// whatever the vehicles' own impact settings fix.

// Makes (car1, car2) the current pair, opens the forward impact controller
// when the run's dynamic model found the contact, and, when secondary
// collisions are calculated automatically, sets the defaults. True when the
// defaults were set.
bool SetDefaultImpactFromContact(int car1, int car2);

// The defaults alone, as the run loop sets them once the controller is ready.
// The controller, when there is one, takes a friction or restitution that a
// vehicle fixes. Nothing for indices not in use.
void SetDefaultImpactValues(int car1, int car2);
