#pragma once
// A vehicle's installed braking-force distribution: the rear axle's share of
// the braking force (as a fraction of the weight) over the braking ratio z, a
// polyline of two pieces kept a margin below the load-proportional ideal so
// that the front axle locks first.
struct BrakeForceDist {
    double k1 = 0.0; // slope below the knee
    double k2 = 0.0; // slope above the knee
    double z0 = 0.0; // braking ratio of the knee

    void SetZero() { k1 = k2 = z0 = 0.0; }
    bool IsValid() const;
    // a: centre of gravity behind the front axle [m], h: its height [m], l: wheelbase [m].
    // The margins and the knee come from the profile (PARAMETERS PRO1, PRO2, Z0).
    void Init(double a, double h, double l);
    // The rear share at braking ratio z; the front share is z minus it.
    double GetValRear(double z) const;
};
