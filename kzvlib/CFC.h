#pragma once
// Channel-frequency-class low-pass filter for crash-test time histories: the
// standard second-order section, run twice in series on every sample.

namespace KZVLib {

class CCFC {
public:
    CCFC() = default;
    virtual ~CCFC() = default;

    void Init(double cfcClass, double T, double startValue);
    double GetOutput(double x);
    // Recomputes the coefficients first when T moved by more than 1e-6.
    double GetOutput(double x, double T);

    double GetClass() const { return m_class; }
    double GetT() const { return m_T; }
    double GetA0() const { return m_a0; }
    double GetA1() const { return m_a1; }
    double GetA2() const { return m_a2; }
    double GetB1() const { return m_b1; }
    double GetB2() const { return m_b2; }

protected:
    void CalcFilterCoefficients(double T);

private:
    double m_class = 30;
    double m_wd = 0, m_wa = 0;
    double m_a0 = 0, m_a1 = 0, m_a2 = 0, m_b1 = 0, m_b2 = 0;
    double m_x0 = 0, m_x1 = 0, m_x2 = 0;
    double m_y0 = 0, m_y1 = 0, m_y2 = 0;
    double m_z0 = 0, m_z1 = 0, m_z2 = 0;
    double m_T = 0;
};

} // namespace KZVLib
