#pragma once
// Stand-in for the kinematic analysis's settings in the profile until the
// kinematics subsystem builds them: loading is only counted.
struct KinematicsSettingsStandin {
    static inline int loads = 0;
    static inline int lastIndex = -1;
};

inline void LoadKinematicsSettings(int index)
{
    ++KinematicsSettingsStandin::loads;
    KinematicsSettingsStandin::lastIndex = index;
}
