#pragma once
// What the project's file routines reach in subsystems that come later: the
// vehicle data files, the multibody system, the finite-element models, the
// recorder data, the plan view's exports and the 3D window's models and
// replay. Each owner installs its part; without one the routine finds
// nothing there (no models, an empty range) and a reader or
// writer that is missing fails.
#include "program/core/OccupantReplay.h"
#include "program/model/coupling/FEDataLinks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zeichna {
class CDxfDraw;
}

class ProjectLinks {
public:
    virtual ~ProjectLinks() = default;

    // Model files of the vehicles whose 3D model is loaded.
    virtual std::vector<std::wstring> LoadedVehicleModels();
    // The time range of the occupant-kinematics replay [s]; it always contains 0.
    virtual void GetReplayTimeRange(double& first, double& last) { TheOccupantReplay().GetTimeRange(first, last); }
    // The time range of the finite-element results [ms]; false without results.
    virtual bool GetFEResultTimeRange(double& firstMs, double& lastMs)
    {
        return TheFEDataLink().GetFEResultTimeRange(firstMs, lastMs);
    }

    // Vehicle data files, XML or text by the extension; true when written.
    virtual bool ExportVehicleDataFile(const std::wstring& path, int vehicle);

    // Multibody definition files of the program's system; start is the
    // position to place the bodies at (x, y), null for none.
    virtual bool MultibodyHasBodies();
    virtual bool ReadMultibodyDefinition(const std::wstring& path, bool replace, const float* start);
    virtual bool WriteMultibodyDefinition(const std::wstring& path);
    // Why the last definition file read was refused: the message to show.
    virtual uint32_t MultibodyRefusalMessage() { return m_nMultibodyRefusal; }

    // Finite-element models.
    virtual bool LoadFEModel(const std::wstring& path) { return TheFEDataLink().LoadFEModel(path); }
    virtual bool SaveFEModel(const std::wstring& path) { return TheFEDataLink().SaveFEModel(path); }

    // Recorder data: read into a listed vehicle; false when the file could
    // not be opened or there is no such vehicle.
    virtual bool ReadRecorderValues(int vehicle, const std::wstring& path);
    // The recorder window, when open, makes the vehicle its current one.
    virtual void RecorderCurrentVehicle(int vehicle);
    // Every vehicle's record list as text; false when nothing could be written.
    virtual bool WriteCarRecordListText(int fd);

    // The plan view's scene as a vector picture (SVG) and as a DXF file.
    // Both draw the plan view while one exists (the writers below); false without one.
    virtual bool DrawScene2DToFile(const std::wstring& path);
    virtual bool ExportPlanViewDxf(const std::wstring& path);
    // Bit 0 of the multibody system's option flags: a 3D vehicle body is loaded.
    virtual void Mark3DVehicleBodyLoaded() {}
    // Centres a plain drawing on the origin (the plan view's CenterDxfDrawing).
    virtual void CenterDxfDrawing(Zeichna::CDxfDraw& drawing);

protected:
    uint32_t m_nMultibodyRefusal = 1117;
};

// The plan view's writers of its scene as a picture and as DXF; the windows
// install them as their library loads.
using SceneFileWriter = bool (*)(const std::wstring& path);
void SetPlanViewSceneWriters(SceneFileWriter picture, SceneFileWriter dxf);

// Installs links (not owned); null restores the one where nothing is there.
void SetProjectLinks(ProjectLinks* links);
ProjectLinks& ProjectLink();
