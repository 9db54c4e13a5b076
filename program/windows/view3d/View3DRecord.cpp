/*
 * Holds the one record of the 3D view's camera, options, lights and files, and connects it to the
 * rest of the program. During static initialisation it registers a link object for the project
 * values and two reset callbacks. Project values, automation and resets then all work on the same
 * record through The3DViewRecord. Camera changes are noted in the camera's m_bChanged, which the
 * setters here must not lose.
 */
#include "program/windows/view3d/View3DRecord.h"

#include "program/app/ProgramLinks.h"
#include "program/project/View3DProjectLink.h"

#include <algorithm>
#include <iterator>

namespace {

// The project's reader and writer reach the record through this.
class RecordProjectLink : public View3DProjectLink {
public:
    // Returns a snapshot by value. Each field copied here has its counterpart in Set; a new
    // project value needs a line in both, or it is lost on one of the two ways.
    View3DProjectValues Get() const override
    {
        const CView3DRecord& r = The3DViewRecord();
        const C3DCameraParams& c = r.m_Camera;
        const COpenGLOptions& o = r.m_Options;
        View3DProjectValues v;
        std::copy(std::begin(r.m_Lights), std::end(r.m_Lights), v.lights);
        v.photoFile = r.m_strPhotoFile;
        v.eye[0] = c.m_Eye.x;
        v.eye[1] = c.m_Eye.y;
        v.eye[2] = c.m_Eye.z;
        v.phiX = c.m_fPhiX;
        v.phiY = c.m_fPhiY;
        v.focalLength = c.m_fFocalLength;
        std::copy(std::begin(r.m_fViewValues), std::end(r.m_fViewValues), v.viewValues);
        v.sceneFile = r.m_strSceneFile;
        v.relMode = c.m_nRelMode;
        v.targetMode = c.m_nTargetMode;
        v.cameraFlag = c.m_nFurtherFlag;
        v.groundColor = o.m_GroundColor;
        v.fogColor = o.m_FogColor;
        v.backgroundColor = o.m_BackgroundColor;
        v.animTMin = o.m_dAnimTMin;
        v.animTMax = o.m_dAnimTMax;
        v.scale = r.m_dScale;
        v.textureAngle = r.m_fTextureAngle;
        // The letters are easy to cross: 388B goes with shown, 388A with in front, here and in
        // Set.
        v.photoShown = o.m_bGroup388B != 0;
        v.photoInFront = o.m_bGroup388A != 0;
        v.textureTransparency = o.m_nTransparency;
        return v;
    }

    void Set(const View3DProjectValues& v) override
    {
        CView3DRecord& r = The3DViewRecord();
        C3DCameraParams& c = r.m_Camera;
        COpenGLOptions& o = r.m_Options;
        std::copy(std::begin(v.lights), std::end(v.lights), r.m_Lights);
        r.m_strPhotoFile = v.photoFile;
        c.SetValues({v.eye[0], v.eye[1], v.eye[2], v.phiX, v.phiY, v.focalLength});
        std::copy(std::begin(v.viewValues), std::end(v.viewValues), r.m_fViewValues);
        r.m_strSceneFile = v.sceneFile;
        // Compare before the two assignments below, which would make the values equal. The flag is
        // only raised here, so a change already noted stays.
        if (v.relMode != c.m_nRelMode || v.targetMode != c.m_nTargetMode) c.m_bChanged = true;
        c.m_nRelMode = v.relMode;
        c.m_nTargetMode = v.targetMode;
        c.m_nFurtherFlag = v.cameraFlag;
        o.m_GroundColor = v.groundColor;
        o.m_FogColor = v.fogColor;
        o.m_BackgroundColor = v.backgroundColor;
        o.m_dAnimTMin = v.animTMin;
        o.m_dAnimTMax = v.animTMax;
        r.m_dScale = v.scale;
        r.m_fTextureAngle = v.textureAngle;
        o.m_bGroup388B = v.photoShown;
        o.m_bGroup388A = v.photoInFront;
        o.m_nTransparency = v.textureTransparency;
    }

    std::wstring GetPhotoFile() const override { return The3DViewRecord().m_strPhotoFile; }
    void SetPhotoFile(const std::wstring& file) override { The3DViewRecord().m_strPhotoFile = file; }
};

// Must stay above g_installed: objects in one file are initialised in order, and Install hands out
// this one's address. It lives until the program ends, so the registered pointer stays good.
RecordProjectLink g_projectLink;

bool Install()
{
    SetView3DProjectLink(&g_projectLink);
    // The callbacks capture nothing and fetch the record when called, so registering them doesn't
    // construct it.
    ProgramLinks().view3DReset = [] { The3DViewRecord().ResetDisplay(); };
    ProgramLinks().camera3DReset = [] { The3DViewRecord().m_Camera.Reset(); };
    return true;
}

// Exists for its initialiser, which runs Install without any explicit call.
const bool g_installed = Install();

} // namespace

// Leaves the camera, lights, scene file and view values alone; the camera has its own reset
// callback.
void CView3DRecord::ResetDisplay()
{
    m_strPhotoFile.clear();
    m_StatusOptions.m_strText.clear();
    m_fTextureAngle = 0;
    m_bTextureShown = true;
    m_bShowVehicles = true;
}

CView3DRecord& The3DViewRecord()
{
    // Constructed on the first call, so code running during static initialisation can use it too.
    static CView3DRecord record;
    return record;
}

C3DCameraParams& ProgramCamera3D()
{
    return The3DViewRecord().m_Camera;
}

void GetAutomationCamera(DdeHost::Camera& camera)
{
    const C3DCameraParams& c = The3DViewRecord().m_Camera;
    camera.posX = c.m_Eye.x;
    camera.posY = c.m_Eye.y;
    camera.posZ = c.m_Eye.z;
    camera.rotX = c.m_fPhiX;
    camera.rotY = c.m_fPhiY;
    camera.focalLength = c.m_fFocalLength;
    camera.relMode = static_cast<int16_t>(c.m_nRelMode);
}

// Returns whether this call changed the camera, not whether a change is pending. With a change
// pending and the same values sent again, it returns false and m_bChanged stays true.
bool SetAutomationCamera(const DdeHost::Camera& camera)
{
    C3DCameraParams& c = The3DViewRecord().m_Camera;
    const bool wasChanged = c.m_bChanged;
    // Cleared so that afterwards the flag shows this call's changes alone.
    c.m_bChanged = false;
    c.SetValues({camera.posX, camera.posY, camera.posZ, camera.rotX, camera.rotY, camera.focalLength});
    // A negative mode counts as 0: -1 sent while the mode is 0 is no change.
    const int32_t rel = camera.relMode < 0 ? 0 : camera.relMode;
    if (rel != c.m_nRelMode) {
        c.m_nRelMode = rel;
        c.m_bChanged = true;
    }
    const bool changed = c.m_bChanged;
    // Puts back the earlier change cleared above, so whoever acts on the flag still sees it.
    c.m_bChanged = changed || wasChanged;
    return changed;
}
