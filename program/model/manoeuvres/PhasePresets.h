#pragma once
// The preset entry points: apply a preset to vehicle `car` and refresh the
// open sequence editor. Vehicle indices not in use change nothing.
void SetCarPreImpactSequences(int car, double a, double s, double ramp, double tReact);
void SetCarPostImpactSequences(int car, double a, double s);
void SetCarAccStopSeqs(int car, double x0, double aAcc, double aBrake, double tReact, double tRamp, double sAcc,
                       double sBrake, int coast);
void SetCarAccOnlySeqs(int car, double a, double s, double sRoll);
void AddCarPreImpactSeq(int car, double s, double a, int pos);
void AddCarPreImpactSeqT_A(int car, double t, double a, int pos);
void AddCarPreImpactDeltaV(int car, double dv, int pos);
