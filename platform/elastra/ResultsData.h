#pragma once
// The stored result steps of a run and their drawing.
#include "platform/elastra/FEObjects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace run {

class FEDrawTarget;
class ModelSmp;

// Display modes 0..17 (displacement, stress and strain measures) and 19 (parts).
struct ElDisplayMode {
    int m_nMode = 11;
    double m_dMin = 0;
    double m_dMax = 0;
};
constexpr int kDisplayParts = 19;
bool IsNodeMode(int mode);

class CResultsData {
public:
    // Throws when the file is damaged or was written for another model.
    void ReadFile(const std::string& path, const ModelSmp& model);
    void WriteFile(const std::string& path) const;
    void SaveCurSimData(double ms, const ModelSmp& model);
    // False without results; the arguments are then left alone.
    bool GetMinMaxTime(double& minMs, double& maxMs) const;
    void UpdateMinMax(ElDisplayMode& mode) const;
    // The step at or before `ms`, coloured by the value's place in the mode's range.
    void DrawAtTime(FEDrawTarget& target, double ms, const void* texture, const ElDisplayMode& mode,
                    const ModelSmp& model) const;
    // Sub-chunk 43.
    void WriteData(std::vector<uint8_t>& out) const;
    void ReadData(int version, const uint8_t* body, size_t size);

    size_t StepCount() const { return m_Steps.size(); }
    double StepTime(size_t i) const { return m_Steps[i].time; }
    // The value a mode shows at a node (node modes) or an element.
    float Value(size_t step, int mode, size_t item) const;

private:
    struct Step {
        double time = 0;           // [ms]
        std::vector<float> disp;   // 3 per node [mm]
        std::vector<float> strain; // 6 per element
        std::vector<float> stress; // 6 per element [kN/mm^2]
    };
    int32_t m_nNodes = 0;
    int32_t m_nElements = 0;
    std::vector<Step> m_Steps;
};

} // namespace run
