/*
 * Keeps the history of a run as a list of time steps, each with node displacements and element
 * strain and stress in flat float arrays, and draws the model from it. SaveCurSimData copies the
 * model's present state into a new last step. WriteData and ReadData turn the list into a
 * sub-chunk and back, and WriteFile and ReadFile use them for a file that holds just that chunk.
 * UpdateMinMax fits a display range to the stored values; DrawAtTime reads that range to colour
 * elements but does not compute it. Both go through Value, which maps a mode number to an array
 * and a component.
 */
#include "platform/elastra/ResultsData.h"

#include "platform/elastra/FEDrawTarget.h"
#include "platform/elastra/FEError.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/elastra/SubChunk.h"
#include "platform/fw/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace run {

bool IsNodeMode(int mode)
{
    return mode >= 0 && mode <= 3;
}

namespace {

// Von Mises value of six components, the three direct ones first and the three shear ones after. A
// lone direct value of 100 gives 100; a lone shear of 10 gives sqrt(300), about 17.3. The lower
// bound of 0 keeps a sum that rounding made negative out of the square root.
float Equivalent(const float* s)
{
    const double v = s[0] * s[0] + s[1] * s[1] + s[2] * s[2] - s[0] * s[1] - s[1] * s[2] - s[2] * s[0] +
                     3.0 * (s[3] * s[3] + s[4] * s[4] + s[5] * s[5]);
    return static_cast<float>(std::sqrt(std::max(0.0, v)));
}

} // namespace

// Modes 4 and 11 give the equivalent value and the six modes after each a single component: mode 7
// reads stress component 7 - 5 = 2. Modes outside 0 to 17 give 0. Neither step nor item is checked
// here; item is a node index for modes 0 to 3 and an element index for the others.
float CResultsData::Value(size_t step, int mode, size_t item) const
{
    const Step& s = m_Steps[step];
    if (IsNodeMode(mode)) {
        const float* d = &s.disp[3 * item];
        if (mode == 0) return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        return d[mode - 1];
    }
    if (mode >= 4 && mode <= 10) {
        const float* v = &s.stress[6 * item];
        return mode == 4 ? Equivalent(v) : v[mode - 5];
    }
    if (mode >= 11 && mode <= 17) {
        const float* v = &s.strain[6 * item];
        return mode == 11 ? Equivalent(v) : v[mode - 12];
    }
    return 0;
}

void CResultsData::SaveCurSimData(double ms, const ModelSmp& model)
{
    const size_t n = model.GetNodeList().size(), m = model.GetElementList().size();
    // One pair of counts describes all steps, so steps of a model of another size cannot stay
    // beside the new one.
    if (!m_Steps.empty() && (static_cast<size_t>(m_nNodes) != n || static_cast<size_t>(m_nElements) != m))
        m_Steps.clear();
    m_nNodes = static_cast<int32_t>(n);
    m_nElements = static_cast<int32_t>(m);
    Step s;
    s.time = ms;
    s.disp.resize(3 * n);
    s.strain.resize(6 * m);
    s.stress.resize(6 * m);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 d = model.NodeDisplacement(i);
        s.disp[3 * i] = static_cast<float>(d.x);
        s.disp[3 * i + 1] = static_cast<float>(d.y);
        s.disp[3 * i + 2] = static_cast<float>(d.z);
    }
    for (size_t e = 0; e < m; ++e) {
        const auto strain = model.ElementStrain(e);
        const auto stress = model.ElementStress(e);
        for (int k = 0; k < 6; ++k) {
            s.strain[6 * e + k] = static_cast<float>(strain[k]);
            s.stress[6 * e + k] = static_cast<float>(stress[k]);
        }
    }
    // A step at an earlier time starts the history again (a reset run).
    while (!m_Steps.empty() && m_Steps.back().time >= ms) m_Steps.pop_back();
    // The saved times rise strictly: with steps at 0, 1 and 2 ms, saving at 1 ms drops the last
    // two and leaves 0 and 1.
    m_Steps.push_back(std::move(s));
}

bool CResultsData::GetMinMaxTime(double& minMs, double& maxMs) const
{
    if (m_Steps.empty()) return false;
    minMs = m_Steps.front().time;
    maxMs = m_Steps.back().time;
    return true;
}

// The range spans all steps, not just the one on show, so a colour means the same value throughout
// the run. Without steps, or in parts mode, the old range stays.
void CResultsData::UpdateMinMax(ElDisplayMode& mode) const
{
    if (mode.m_nMode == kDisplayParts || m_Steps.empty()) return;
    const size_t items = IsNodeMode(mode.m_nMode) ? m_nNodes : m_nElements;
    double lo = 0, hi = 0;
    bool first = true;
    for (size_t s = 0; s < m_Steps.size(); ++s)
        for (size_t i = 0; i < items; ++i) {
            const double v = Value(s, mode.m_nMode, i);
            // A NaN or infinite value would spoil the range for the rest. If no value is finite,
            // both ends become 0 and DrawAtTime uses the middle of the scale.
            if (!std::isfinite(v)) continue;
            if (first || v < lo) lo = v;
            if (first || v > hi) hi = v;
            first = false;
        }
    mode.m_dMin = lo;
    mode.m_dMax = hi;
}

void CResultsData::DrawAtTime(FEDrawTarget& target, double ms, const void* texture, const ElDisplayMode& mode,
                              const ModelSmp& model) const
{
    const auto& elements = model.GetElementList();
    const auto index = model.NodeIndexMap();
    // Steps are indexed by the model's node and element positions, so they are used only while
    // both counts match. Otherwise the elements are drawn in their part colours, undisplaced.
    const bool fits = !m_Steps.empty() && static_cast<size_t>(m_nNodes) == model.GetNodeList().size() &&
                      static_cast<size_t>(m_nElements) == elements.size();
    size_t step = 0;
    // Stops at the last step not later than ms; a time before the first step still shows step 0.
    if (fits)
        while (step + 1 < m_Steps.size() && m_Steps[step + 1].time <= ms) ++step;
    const double range = mode.m_dMax - mode.m_dMin;
    // Place in the range from 0 to 1, with values beyond it held at the ends: in a range of 10 to
    // 30, 15 gives 0.25 and 40 gives 1. An empty range gives 0.5 and avoids a division by zero.
    const auto place = [&](double v) {
        if (!(range > 0)) return 0.5f;
        return static_cast<float>(std::clamp((v - mode.m_dMin) / range, 0.0, 1.0));
    };
    for (size_t e = 0; e < elements.size(); ++e) {
        const Element& el = elements[e];
        if (el.m_bHidden) continue;
        Vec3 p[4];
        const int count = model.ElementPoints(e, p, false, index);
        if (!count) continue;
        if (!fits || mode.m_nMode == kDisplayParts || mode.m_nMode < 0 || mode.m_nMode > 17) {
            el.Draw(target, p, model.GetPartColor(el.m_nPart));
            continue;
        }
        float coords[4];
        for (int k = 0; k < count; ++k) {
            const size_t node = index.at(el.m_Nodes[k]);
            const float* d = &m_Steps[step].disp[3 * node];
            p[k] = p[k] + Vec3{d[0], d[1], d[2]};
            // In node modes each corner has its own value and the colour varies across the
            // element; in element modes all corners share one.
            coords[k] =
                place(IsNodeMode(mode.m_nMode) ? Value(step, mode.m_nMode, node) : Value(step, mode.m_nMode, e));
        }
        el.DrawColored(target, p, coords, texture);
    }
}

void CResultsData::WriteData(std::vector<uint8_t>& out) const
{
    // The writer's destructor fills in the chunk size, so the bytes are complete only once this
    // function has returned.
    ChunkWriter w(out, kChunkResults, 1);
    w.Int(m_nNodes);
    w.Int(m_nElements);
    w.Int(static_cast<int32_t>(m_Steps.size()));
    for (const Step& s : m_Steps) {
        w.Double(s.time);
        w.Raw(s.disp.data(), s.disp.size() * 4);
        w.Raw(s.strain.data(), s.strain.size() * 4);
        w.Raw(s.stress.data(), s.stress.size() * 4);
    }
}

void CResultsData::ReadData(int version, const uint8_t* body, size_t size)
{
    if (version != 1) throw FEError("The finite-element results have an unknown version.");
    ChunkReader r(body, size);
    const int32_t nodes = r.Int(), elements = r.Int(), steps = r.Int();
    if (nodes < 0 || elements < 0 || steps < 0) ChunkReader::Damaged();
    // Bytes per step: 8 for the time and 4 for each float. Two nodes and one element take 8 + 4 *
    // (6 + 12) = 80. The total is compared with the body before the steps are allocated.
    const uint64_t each = 8 + 4 * (3 * static_cast<uint64_t>(nodes) + 12 * static_cast<uint64_t>(elements));
    if (static_cast<uint64_t>(steps) * each != r.Remaining()) ChunkReader::Damaged();
    std::vector<Step> read(static_cast<size_t>(steps));
    for (Step& s : read) {
        s.time = r.Double();
        if (!std::isfinite(s.time)) ChunkReader::Damaged();
        s.disp.resize(3 * static_cast<size_t>(nodes));
        s.strain.resize(6 * static_cast<size_t>(elements));
        s.stress.resize(6 * static_cast<size_t>(elements));
        r.Raw(s.disp.data(), s.disp.size() * 4);
        r.Raw(s.strain.data(), s.strain.size() * 4);
        r.Raw(s.stress.data(), s.stress.size() * 4);
    }
    // Members change only after the whole body has been read, so a throw above leaves the earlier
    // results as they were.
    m_nNodes = nodes;
    m_nElements = elements;
    m_Steps = std::move(read);
}

void CResultsData::WriteFile(const std::string& path) const
{
    std::vector<uint8_t> bytes;
    WriteData(bytes);
    fw::FileReplacer out{std::filesystem::path(path)};
    if (!out.IsOpen() || !out.Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()}) || !out.Commit())
        throw FEError("The results file \"" + path + "\" cannot be written.");
}

void CResultsData::ReadFile(const std::string& path, const ModelSmp& model)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FEError("The results file \"" + path + "\" cannot be opened.");
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < kSubChunkHeader) ChunkReader::Damaged();
    ChunkReader header(bytes.data(), kSubChunkHeader);
    const int32_t id = header.Int(), version = header.Int(), size = header.Int();
    if (id != kChunkResults || size < static_cast<int32_t>(kSubChunkHeader) ||
        static_cast<size_t>(size) != bytes.size())
        ChunkReader::Damaged();
    // Read into a separate object first: a damaged file or one of another model then leaves the
    // present results untouched.
    CResultsData read;
    read.ReadData(version, bytes.data() + kSubChunkHeader, bytes.size() - kSubChunkHeader);
    if (static_cast<size_t>(read.m_nNodes) != model.GetNodeList().size() ||
        static_cast<size_t>(read.m_nElements) != model.GetElementList().size())
        throw FEError("The results file \"" + path + "\" belongs to another model.");
    *this = std::move(read);
}

} // namespace run
