/*
 * Moves the default settings between the profile, an editable copy and the running program. Load
 * fills the copy, partly from the profile and partly from live globals; Apply pushes it into the
 * vehicles, the refresh parameters and the program settings and then redraws; Save applies first
 * and then writes the profile. The display bits are held as a pair with a separate mark mode,
 * which Load derives from them and Apply folds back in. Refresh parameters and program settings
 * may be absent, and their parts are then skipped.
 */
#include "program/windows/frame/DefaultSettingsCopy.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/app/Parameters.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/DefaultSettings.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"

#include <cmath>

// The position is the index into dirs. Apply picks two entries by kTesker and kCarDataPath, so a
// key moved here needs its index moved as well.
const wchar_t* const DefaultSettingsCopy::kDirectoryKeys[kDirectories] = {
    L"PROJPATH",   L"TEMPLATES",  L"TESKER",      L"DBPREVIEW",   L"DBPREVIEW_2", L"CARDATAPATH",
    L"DXFCARPATH", L"DXFSYMPATH", L"SIDEVIEWDXF", L"SIDEVIEWBMP", L"CARBMPPATH",  L"3DCARPATH",
    L"W61CARPATH", L"ANIMPATH",   L"BMPPATH",     L"DXFDRAWPATH", L"LUMAVO",      L"EXPLORERPATH",
};

namespace {

const wchar_t kDirs[] = L"DIRECTORIES";
const wchar_t kParams[] = L"PARAMETERS";
// Apply hands these four to the program settings by position: project, animation, bitmap, DXF.
const wchar_t* const kAutoUpdateKeys[4] = {L"AUTOUPDATE_PROJPATH", L"AUTOUPDATE_ANIMPATH", L"AUTOUPDATE_BMPPATH",
                                           L"AUTOUPDATE_DXFPATH"};

fw::Profile& Profile()
{
    return fw::AppProfile();
}

// A stored double that is no finite number reads as its default.
double ReadDouble(const wchar_t* section, const wchar_t* key, double def)
{
    // The default goes in as text, so a missing key takes the same parsing path as a stored
    // number.
    const double v = KZVLib::LeadingDouble(Profile().GetString(section, key, fw::FromUtf8(KZVLib::FormatC("%f", def))));
    return std::isfinite(v) ? v : def;
}

void WriteDouble(const wchar_t* section, const wchar_t* key, double v)
{
    // The %f form keeps six decimals; anything finer is lost on the way to the profile.
    Profile().WriteString(section, key, fw::FromUtf8(KZVLib::FormatC("%f", v)));
}

} // namespace

void DefaultSettingsCopy::Load()
{
    fw::Profile& p = Profile();
    for (int i = 0; i < kDirectories; ++i)
        dirs[static_cast<size_t>(i)] = p.GetString(kDirs, kDirectoryKeys[i], L"c:\\");
    for (int i = 0; i < 4; ++i) autoUpdate[static_cast<size_t>(i)] = p.GetInt(kDirs, kAutoUpdateKeys[i], 1);
    for (int slot = 0; slot < kColours; ++slot) {
        uint8_t r = 0, g = 0, b = 0;
        ReadVehicleColorSetting(slot, kFrontColor, &r, &g, &b);
        // Red goes in the low byte: r = 255, g = 128, b = 0 gives 255 + 32768 = 33023.
        colours[static_cast<size_t>(slot)] = r + g * 256u + b * 65536u;
    }
    refreshMode = static_cast<uint32_t>(p.GetInt(kParams, L"REFRESHMODE", 4216));
    when2Save = static_cast<uint32_t>(p.GetInt(kParams, L"WHEN2SAVE", 8));
    // These flags come from the running program and not from the profile; without refresh
    // parameters the copy keeps the values it had.
    if (const CRefreshParams* r = g_pRefreshParams) {
        refreshOnMouseMove = r->m_bRefreshOnMouseMove;
        drawTimeLabels = r->m_bDrawTimeLabels;
        drawWheelCross = r->m_bDrawWheelCross;
        drawSensorPos = r->m_bDrawSensorPos;
        rightHand = r->m_bRightHandDrivenCars;
        showImpactPoints = r->m_bShowImpactPoints;
        drawImpactOutlines = r->m_bDrawImpactOutlines;
    }
    bodyStyle = g_bDefaultBodyStyle;
    // Needs both values read above. With the two defaults the mark bits of refreshMode are clear,
    // so the mode is 0.
    markMode = DefaultSettings::MarkModeFromBits(refreshMode, static_cast<int32_t>(when2Save));
    impFactor = ReadDouble(L"REFRESH", L"IMPFACTOR", 10);
    defMue = ReadDouble(kParams, L"DEFMUE", 0.8);
    reactTime = ReadDouble(kParams, L"DEFREACT", 1);
    thresholdTime = ReadDouble(kParams, L"DEFSCHWELLEN", 0.2);
    cogHeight = ReadDouble(kParams, L"COGHEIGHT", 0);
    autoCheckForUpdates = p.GetInt(kParams, L"AUTOCHECKFORUPDATES", 1);
    backwardsSim = p.GetInt(kParams, L"BACKWARDSSIMKINEMATIC", 1);
    autGenOutline = p.GetInt(kParams, L"AUTGENVEHOUTLINE", 1);
    abs = p.GetInt(kParams, L"ABS", 0);
    saveBmpInPro = p.GetInt(kParams, L"SAVEBMPINPRO", 0);
    saveDxObjects = p.GetInt(kParams, L"SAVEDXOBJECTS", 0);
    useDblClick = p.GetInt(L"KINVST", L"USEDBLCLICK", 0);
    explodeBlocks = p.GetInt(L"DXFIMPORT", L"EXPLODEBLOCKS", 0);
    // The copy holds the opposite of the stored value: a stored 0 becomes 1, and Apply and Save
    // turn it back.
    readUnrefRow = p.GetInt(L"DXFIMPORT", L"READUNREFERENCEDBLOCKS", 0) == 0 ? 1 : 0;
    writeUnrefRow = p.GetInt(L"DXFEXPORT", L"WRITEUNREFERENCEDBLOCKS", 0) == 0 ? 1 : 0;
    gridMain = DefaultSettings::ColourOf(p.GetInt(L"REFRESH", L"GRID_MAINLINE", 15655383));
    gridSub = DefaultSettings::ColourOf(p.GetInt(L"REFRESH", L"GRID_SUBLINE", 16249067));
}

// Takes the copy into the running program. Of the profile it writes only AUTOCHECKFORUPDATES and
// USEDBLCLICK; the rest is stored by Save.
void DefaultSettingsCopy::Apply(const std::bitset<kColours>& changedColours)
{
    g_strVehicleDBDir = dirs[kTesker];
    g_strCarDataPath = dirs[kCarDataPath];
    // Whether or not that many vehicles exist: the slot keeps it for the next one.
    for (int i = 0; i < kColours; ++i)
        if (changedColours.test(static_cast<size_t>(i)))
            g_Cars[i].SetFrontColor(DefaultSettings::ColourOf(colours[static_cast<size_t>(i)]));
    g_bDefaultBodyStyle = bodyStyle;
    UpdateAllNormalCars();
    const DefaultSettings::DisplaySet set =
        DefaultSettings::RebuildDisplaySet(refreshMode, (when2Save & DefaultSettings::kWhen2SaveRowBit) != 0, markMode);
    // The rebuilt set also replaces the copy's own bits, which Save writes later. Bits without a
    // row drop out: the default 4216 with mark mode 0 becomes 120, as 4096 has no row.
    refreshMode = set.refreshMode;
    when2Save = static_cast<uint16_t>(set.when2Save);
    if (CRefreshParams* r = g_pRefreshParams) {
        r->SetRefreshMode(set.refreshMode);
        r->m_nWhen2Save = set.when2Save;
        r->m_dImpFactor = impFactor;
    }
    g_dDefSchwellen = thresholdTime;
    g_dDefMue = defMue;
    g_dDefReakt = reactTime;
    Profile().WriteInt(kParams, L"AUTOCHECKFORUPDATES", autoCheckForUpdates);
    if (CProgramSettings* s = GetProgramSettings()) {
        s->m_bBackwardSimKinematic = backwardsSim;
        s->m_bABS = abs;
        s->m_bAutGenVehOutline = autGenOutline;
        s->m_bAutoUpdateProjPath = autoUpdate[0];
        s->m_bAutoUpdateAnimPath = autoUpdate[1];
        s->m_bAutoUpdateBmpPath = autoUpdate[2];
        s->m_bAutoUpdateDxfPath = autoUpdate[3];
        s->m_bExplodeBlocks = explodeBlocks;
        s->m_bReadUnreferencedBlocks = readUnrefRow ? 0 : 1;
        s->m_bWriteUnreferencedBlocks = writeUnrefRow ? 0 : 1;
        // Only exactly 1 switches these two on; Load may have read any integer from the profile.
        s->m_bSaveBmpInPro = saveBmpInPro == 1;
        s->m_bSaveDXObjects = saveDxObjects == 1;
    }
    Profile().WriteInt(L"KINVST", L"USEDBLCLICK", useDblClick);
    if (CRefreshParams* r = g_pRefreshParams) {
        r->m_GridColor2 = DefaultSettings::ColourOf(gridSub);
        r->m_GridColor = DefaultSettings::ColourOf(gridMain);
        r->m_bRightHandDrivenCars = rightHand;
        r->m_bRefreshOnMouseMove = refreshOnMouseMove;
        r->m_bShowImpactPoints = showImpactPoints;
        r->m_bDrawTimeLabels = drawTimeLabels;
        r->m_bDrawWheelCross = drawWheelCross;
        r->m_bDrawSensorPos = drawSensorPos;
        r->m_bDrawImpactOutlines = drawImpactOutlines;
    }
    // The redraw comes last so that it shows all the values set above.
    if (CColvexApp* app = AppIfAny()) app->RedrawAll();
}

void DefaultSettingsCopy::Save(const std::bitset<kColours>& changedColours)
{
    // Has to come before the writing, because Apply rebuilds refreshMode and when2Save with the
    // mark mode in them.
    Apply(changedColours);
    fw::Profile& p = Profile();
    for (int i = 0; i < kDirectories; ++i) p.WriteString(kDirs, kDirectoryKeys[i], dirs[static_cast<size_t>(i)]);
    for (int i = 0; i < 4; ++i) p.WriteInt(kDirs, kAutoUpdateKeys[i], autoUpdate[static_cast<size_t>(i)]);
    // Every slot is written, whether changed or not, and its rear colour is always derived anew
    // from the front.
    for (int slot = 0; slot < kColours; ++slot) {
        const uint32_t front = DefaultSettings::ColourOf(colours[static_cast<size_t>(slot)]);
        // Halving works on the whole number, and the mask removes the bit each component passes
        // down to its neighbour: 0x0101FF becomes 0x0080FF and then 0x00007F.
        const uint32_t rear = DefaultSettings::RearColour(front);
        WriteVehicleColorSetting(slot, kFrontColor, front & 0xFF, (front >> 8) & 0xFF, (front >> 16) & 0xFF);
        WriteVehicleColorSetting(slot, kRearColor, rear & 0xFF, (rear >> 8) & 0xFF, (rear >> 16) & 0xFF);
    }
    p.WriteInt(kParams, L"REFRESHMODE", static_cast<int32_t>(refreshMode));
    p.WriteInt(kParams, L"WHEN2SAVE", static_cast<int32_t>(when2Save));
    WriteDouble(L"REFRESH", L"IMPFACTOR", impFactor);
    WriteDouble(kParams, L"DEFSCHWELLEN", thresholdTime);
    WriteDouble(kParams, L"COGHEIGHT", cogHeight);
    WriteDouble(kParams, L"DEFMUE", defMue);
    WriteDouble(kParams, L"DEFREACT", reactTime);
    p.WriteInt(kParams, L"AUTOCHECKFORUPDATES", autoCheckForUpdates);
    p.WriteInt(kParams, L"BACKWARDSSIMKINEMATIC", backwardsSim);
    p.WriteInt(kParams, L"ABS", abs);
    p.WriteInt(kParams, L"AUTGENVEHOUTLINE", autGenOutline);
    p.WriteInt(kParams, L"SAVEBMPINPRO", saveBmpInPro);
    p.WriteInt(kParams, L"SAVEDXOBJECTS", saveDxObjects);
    p.WriteInt(L"KINVST", L"USEDBLCLICK", useDblClick);
    // Written with the same limit to 24 bits that Load applies when reading.
    p.WriteInt(L"REFRESH", L"GRID_SUBLINE", static_cast<int32_t>(DefaultSettings::ColourOf(gridSub)));
    p.WriteInt(L"REFRESH", L"GRID_MAINLINE", static_cast<int32_t>(DefaultSettings::ColourOf(gridMain)));
    // Load takes this flag from the refresh parameters and not from this key.
    p.WriteInt(L"OPTIONS", L"RIGHTHANDDRIVENCARS", rightHand);
    p.WriteInt(L"DXFIMPORT", L"EXPLODEBLOCKS", explodeBlocks);
    // Turned back to the stored sense, so that Load's inversion gives the same row again.
    p.WriteInt(L"DXFIMPORT", L"READUNREFERENCEDBLOCKS", readUnrefRow ? 0 : 1);
    p.WriteInt(L"DXFEXPORT", L"WRITEUNREFERENCEDBLOCKS", writeUnrefRow ? 0 : 1);
}
