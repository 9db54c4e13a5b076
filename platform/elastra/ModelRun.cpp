// What a run writes beside its model file, and the batch run.
#include "platform/elastra/FEError.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/elastra/ResultsData.h"
#include "platform/elastra/SolverState.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace run {

namespace {

// Numbers in the C locale whatever the process's locale is.
std::string Num(double v)
{
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 10);
    return std::string(text, r.ptr);
}

std::string Stem(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot);
    return path;
}

const char* const kComponents[] = {"magnitude", "x", "y", "z"};

} // namespace

std::string ModelSmp::ModelFileForMesh(const std::string& meshPath)
{
    return Stem(meshPath) + ".in";
}

std::string ModelSmp::ResultsPath() const
{
    return Stem(m_strPath) + ".res";
}

std::string ModelSmp::TrackerPath(size_t tracker) const
{
    return Stem(m_strPath) + "_" + std::to_string(tracker + 1) + TrackerExtension(m_Trackers[tracker].m_Quantity);
}

void ModelSmp::InitFileWriters()
{
    if (!m_Run || m_Run->disp.size() != m_Nodes.size()) throw FEError("The model is not prepared.");
    if (m_strPath.empty()) throw FEError("The model has no file name.");
    // The files would be named by the part before the zero byte, somewhere else.
    if (m_strPath.find('\0') != std::string::npos) throw FEError("The model's file name is damaged.");
    CloseFileWriters();
    for (size_t t = 0; t < m_Trackers.size(); ++t) {
        const std::string path = TrackerPath(t);
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (!f) {
            CloseFileWriters();
            throw FEError("The tracker file \"" + path + "\" cannot be written.");
        }
        m_TrackerFiles.push_back(f);
        const Tracker& tr = m_Trackers[t];
        std::fprintf(f, "# %s\n# from node: %d\n# Y: %s\n", tr.m_strName.c_str(), tr.m_nNode,
                     kComponents[tr.m_nComponent & 3]);
    }
    m_Results = std::make_unique<CResultsData>();
    m_bWriters = true;
    Output();
}

void ModelSmp::CloseFileWriters()
{
    for (std::FILE* f : m_TrackerFiles) std::fclose(f);
    m_TrackerFiles.clear();
    m_bWriters = false;
}

void ModelSmp::Output()
{
    if (!m_bWriters) return;
    m_Results->SaveCurSimData(m_dTime, *this);
    WriteTrackerLines();
}

void ModelSmp::WriteTrackerLines()
{
    // Most runs track nothing: no node index at every output then.
    if (m_Trackers.empty() || m_TrackerFiles.empty()) return;
    const auto index = NodeIndexMap();
    for (size_t t = 0; t < m_Trackers.size() && t < m_TrackerFiles.size(); ++t) {
        const Tracker& tr = m_Trackers[t];
        const size_t i = index.at(tr.m_nNode);
        Vec3 v;
        double value = 0;
        switch (tr.m_Quantity) {
        case TrackedQuantity::Distance: v = NodeDisplacement(i); break;
        case TrackedQuantity::Velocity: v = NodeVelocity(i); break;
        case TrackedQuantity::Acceleration: v = NodeAcceleration(i); break;
        case TrackedQuantity::Force: v = NodeForce(i); break;
        // The moment of the node's force about the model's origin [kN mm].
        case TrackedQuantity::Moment: v = Cross(m_Nodes[i].m_Pos + NodeDisplacement(i), NodeForce(i)); break;
        case TrackedQuantity::Energy: {
            const Vec3 vel = NodeVelocity(i);
            // 1 kg (mm/ms)^2 = 1 J
            value = 0.5 * NodeMass(i) * (vel.x * vel.x + vel.y * vel.y + vel.z * vel.z);
            break;
        }
        }
        if (tr.m_Quantity != TrackedQuantity::Energy) {
            const double parts[4] = {Length(v), v.x, v.y, v.z};
            value = parts[tr.m_nComponent & 3];
        }
        const std::string line = Num(m_dTime) + " " + Num(value) + "\n";
        std::fputs(line.c_str(), m_TrackerFiles[t]);
    }
}

void ModelSmp::RunBatch()
{
    ReadModel(m_strPath);
    PrepareModel();
    InitSimulation();
    InitFileWriters();
    const auto start = std::chrono::steady_clock::now();
    bool goOn = true;
    RefreshCallback previous = std::move(m_Refresh);
    m_Refresh = [&] {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double end = m_Controlset.m_dEndTime;
        const double share = end > 0 ? m_dTime / end : 1;
        const double total = share > 0 ? elapsed / share : 0;
        // Simulation time, elapsed, remaining (wall clock), remaining (model time), step, estimated total.
        const std::string line = Num(m_dTime) + "\t" + Num(elapsed) + "\t" + Num(total - elapsed) + "\t" +
                                 Num(end - m_dTime) + "\t" + Num(m_dStep) + "\t" + Num(total);
        goOn = !m_Status || m_Status(line);
        return goOn;
    };
    // The status line stands in for the refresh only while the batch runs, also when it throws.
    struct Restore {
        ModelSmp& model;
        RefreshCallback saved;
        ~Restore() { model.m_Refresh = std::move(saved); }
    } restore{*this, std::move(previous)};
    // A call that ends without moving on would only be made again.
    m_bStopped = false;
    for (double before = -1; goOn && m_dTime < m_Controlset.m_dEndTime && m_dTime > before && !m_bStopped;) {
        before = m_dTime;
        Simulate(m_Controlset.m_dEndTime - m_dTime);
    }
}

} // namespace run
