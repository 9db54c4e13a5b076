#pragma once
// Stand-in for the braking-force distribution of the manoeuvre subsystem
// until that subsystem builds it: the three values and the calls the vehicle
// record makes. Init records its arguments so the caller can be checked.
struct BrakeForceDist {
    double k1 = 0.0;
    double k2 = 0.0;
    double z0 = 0.0;
    // Arguments of the last Init.
    double initCogBehindFrontAxle = 0.0;
    double initCogHeight = 0.0;
    double initWheelbase = 0.0;
    int initCalls = 0;

    void SetZero() { k1 = k2 = z0 = 0.0; }
    void Init(double cogBehindFrontAxle, double cogHeight, double wheelbase)
    {
        initCogBehindFrontAxle = cogBehindFrontAxle;
        initCogHeight = cogHeight;
        initWheelbase = wheelbase;
        ++initCalls;
    }
};
