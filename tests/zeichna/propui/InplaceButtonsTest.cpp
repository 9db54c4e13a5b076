/*
 * Drives PropertiesDlgModel without a window through the results its in-place editors hand back: a
 * texture file, texture coordinates, a font and a phase plan. Each test adds entities to a scene,
 * builds the model on the scene's handler and calls CountSelection before it looks up grid items.
 * A choice first lands in the grid or in the model's proxies, and ApplyItem or ApplyAll carries it
 * on. The app profile, the traffic light table and the lights' common offset belong to the whole
 * process, so the tests set them up and put them back by hand.
 */
#include "zeichna/propui/PropertiesDlgModel.h"

#include "platform/fw/Profile.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "tests/zeichna/propui/ProxyTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/propui/ShapeProxies.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/survey/DxfTrafficLight.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

struct Scene : propui_test::DrawScene {
    CDxfSolid* Solid()
    {
        const Vector3f corners[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
        CDxfSolid* solid = Add(new CDxfSolid(corners, nullptr, false));
        // Starts unfilled, so that IsFilled after applying a texture shows that the texture
        // switched the filling on.
        solid->SetFilled(0);
        return solid;
    }
    CDxfText* Text(const wchar_t* face, int weight, uint8_t charset)
    {
        CDxfText* text = Add(new CDxfText(Vector3f(0, 0, 0), L"A", 1.0f, 0.0f, 0));
        gdi::LOGFONTW font;
        // The copy leaves out the terminating zero and relies on lfFaceName starting out zeroed;
        // the face must also be shorter than that array.
        std::copy(face, face + std::wcslen(face), font.lfFaceName);
        font.lfWeight = weight;
        font.lfCharSet = charset;
        text->SetFont(font);
        return text;
    }
};

// Builds the font passed in as the user's choice. Weight 700 differs from the 400 of the scene's
// usual texts and is what the grid shows as "bold".
gdi::LOGFONTW Font(const wchar_t* face)
{
    gdi::LOGFONTW font;
    std::copy(face, face + std::wcslen(face), font.lfFaceName);
    font.lfWeight = 700;
    return font;
}

} // namespace

TEST(InplaceButtons, ChosenTextureFileTurnsTheColoursWhiteAndTexturesAtApply)
{
    propui_test::EnglishStrings language;
    fw::Profile profile;
    // The profile is a local handed over by address, so the last line takes it back before it goes
    // out of scope.
    fw::SetAppProfile(&profile);
    {
        Scene s;
        CDxfSolid* solid = s.Solid();
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        PropGridItem* file = m.Grid().Find(2503);
        m.TextureFileChosen(*file, L"/data/textures/asphalt.bmp");
        // The folder is stored as soon as the file is chosen, before anything is applied, and
        // keeps its trailing slash.
        EXPECT_EQ(g_LibSettings.GetProfileString(L"DIRECTORIES", L"TEXTUREPATH", L""), L"/data/textures/");
        // Line and fill colour must both turn white and count as changed while still in the grid;
        // the solid's own colour is checked after ApplyAll.
        for (int id : {int(Entity::PropColor), int(CDxfObject::PropFillColor)}) {
            EXPECT_EQ(m.Grid().Find(id)->GetColor(), 0xFFFFFFu) << id;
            EXPECT_TRUE(m.Grid().Find(id)->IsChanged()) << id;
        }
        m.ApplyAll();
        // A missing entry has to stop the test here, because the next line dereferences it.
        ASSERT_NE(solid->GetTextureEntry(), nullptr);
        EXPECT_EQ(solid->GetTextureEntry()->GetFName(), L"/data/textures/asphalt.bmp");
        EXPECT_TRUE(solid->IsFilled());
        EXPECT_EQ(solid->GetColor(), 0xFFFFFFu);
    }
    fw::SetAppProfile(nullptr);
}

TEST(InplaceButtons, TextureCoordinatesOpenOnlyOverOneTexture)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfSolid* a = s.Solid();
    CDxfSolid* b = s.Solid();
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    std::wstring file;
    // One value per corner; u[i] and v[i] together belong to corner i.
    float u[4], v[4];
    EXPECT_FALSE(m.TextureCoordinatesStart(file, u, v)) << "no texture";
    PropGridItem* name = m.Grid().Find(2503);
    name->SetText(L"/t/a.bmp");
    // TextureCoordinatesStart looks at the proxies' textures, so the typed name has to pass
    // through ApplyItem before the editor may open.
    m.ApplyItem(*name);
    ASSERT_TRUE(m.TextureCoordinatesStart(file, u, v));
    EXPECT_EQ(file, L"/t/a.bmp");

    // Differing corners start from the unit square.
    static_cast<PropertiesDlgModel::TempSolid&>(*m.Proxies()[1]).m_texCoords[2] = Tensa::Vector2f(5, 5);
    ASSERT_TRUE(m.TextureCoordinatesStart(file, u, v));
    // Read in pairs, u and v give (0,0), (1,0), (1,1), (0,1); the (5,5) planted in the second
    // proxy is not offered.
    EXPECT_EQ((std::vector<float>(u, u + 4)), (std::vector<float>{0, 1, 1, 0}));
    EXPECT_EQ((std::vector<float>(v, v + 4)), (std::vector<float>{0, 0, 1, 1}));

    // Corner 2 becomes (2,3), which is neither the unit square's (1,1) nor the planted (5,5), so
    // finding it in both solids proves that the chosen values arrived.
    const float nu[4] = {0, 2, 2, 0}, nv[4] = {0, 0, 3, 3};
    m.TextureCoordinatesChosen(*m.Grid().Find(2502, 0), nu, nv);
    m.ApplyAll();
    for (CDxfSolid* solid : {a, b}) {
        EXPECT_FLOAT_EQ(solid->GetTextureCoord(2).x, 2.0f);
        EXPECT_FLOAT_EQ(solid->GetTextureCoord(2).y, 3.0f);
    }

    // A second file name: no editor.
    static_cast<PropertiesDlgModel::TempSolid&>(*m.Proxies()[1]).m_texture = new CTextureEntry(L"/t/b.bmp", true);
    EXPECT_FALSE(m.TextureCoordinatesStart(file, u, v));
}

TEST(InplaceButtons, FontOpensWithTheDifferingPartsUnchosen)
{
    propui_test::EnglishStrings language;
    // Describes the second text only. The first is Arial, 400, 0 in each case, so differing names
    // the one part in which the second departs from it.
    struct Case {
        const wchar_t* face;
        int weight;
        uint8_t charset;
        uint32_t differing;
    } cases[] = {
        {L"Arial", 400, 0, 0},
        {L"Courier", 400, 0, PropertiesDlgModel::kFontFace},
        {L"Arial", 700, 0, PropertiesDlgModel::kFontStyle},
        {L"Arial", 400, 161, PropertiesDlgModel::kFontScript},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.differing);
        Scene s;
        CDxfText* a = s.Text(L"Arial", 400, 0);
        CDxfText* b = s.Text(c.face, c.weight, c.charset);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        // Starts at 1, so the first case, which expects 0, also proves that FontStart writes the
        // flags when nothing differs.
        uint32_t differing = 1;
        // Taken from the last proxy and not from b, so the check does not depend on the order in
        // which the selection lists the two texts.
        const auto* last = static_cast<const CDxfText*>(m.Proxies().back()->GetEntity());
        EXPECT_EQ(std::wstring(m.FontStart(differing).lfFaceName), std::wstring(last->GetFont().lfFaceName))
            << "the last text's font";
        EXPECT_EQ(differing, c.differing);
        PropGridItem* font = m.Grid().Find(CDxfText::PropFont);
        m.FontChosen(*font, Font(L"Verdana"));
        EXPECT_EQ(font->GetValueText(), L"Verdana; bold");
        m.ApplyAll();
        for (CDxfText* t : {a, b}) EXPECT_EQ(std::wstring(t->GetFont().lfFaceName), L"Verdana");
    }
    {
        // Faces left unchosen stay each text's own.
        Scene s;
        CDxfText* a = s.Text(L"Arial", 400, 0);
        CDxfText* b = s.Text(L"Courier", 400, 0);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        // The third argument names the parts the user left open. With kFontFace set, Verdana is
        // ignored, yet weight 700 still reaches the texts.
        m.FontChosen(*m.Grid().Find(CDxfText::PropFont), Font(L"Verdana"), PropertiesDlgModel::kFontFace);
        m.ApplyAll();
        EXPECT_EQ(std::wstring(a->GetFont().lfFaceName), L"Arial");
        EXPECT_EQ(std::wstring(b->GetFont().lfFaceName), L"Courier");
        EXPECT_EQ(a->GetFont().lfWeight, 700);
    }
    // Nothing selected: the current font.
    Scene s;
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    m.FontChosen(*m.Grid().Find(CDxfText::PropFont), Font(L"Verdana"));
    // No ApplyAll comes before this check: with no text selected, the choice goes straight to the
    // handler.
    EXPECT_EQ(std::wstring(s.handler.GetActFont().lfFaceName), L"Verdana");
    EXPECT_EQ(m.Grid().Find(CDxfText::PropFont)->GetValueText(), L"Verdana; bold");
}

// The editor writes the plans when it ends with OK; the lights follow the
// new cycle even when the properties are then cancelled.
TEST(InplaceButtons, PhasePlanChosenThenCancelShowsTheNewCycle)
{
    propui_test::EnglishStrings language;
    auto& table = CDxfTrafficLight::GetGlobTrafficLights();
    table.assign(1, CTrafficLightUnit{});
    table[0].m_Phases.PushBack(CTrafficLightDef{0, 20, 0});
    CDxfTrafficLight::m_fT0 = 0;
    Scene s;
    CDxfTrafficLight* a = s.Add(new CDxfTrafficLight(Vector3f(0, 0, 0), 0.2f));
    CDxfTrafficLight* b = s.Add(new CDxfTrafficLight(Vector3f(3, 0, 0), 0.2f));
    // Brings the lights up to date with the old cycle first. Otherwise they could pick up the new
    // end simply because they had never been computed.
    for (CDxfTrafficLight* light : {a, b}) light->UpdateTMinMax();
    {
        // The model lives only in this block and is never applied, which stands for cancelling the
        // dialog.
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        float offset = -1;
        int32_t plan = -1;
        ASSERT_TRUE(m.PhasePlanStart(offset, plan)) << "one offset for all lights";
        EXPECT_FLOAT_EQ(offset, 0.0f);
        EXPECT_EQ(plan, 0);
        table[0].m_Phases[0].m_fEnd = 30; // what the editor wrote
        m.PhasePlanChosen(*m.Grid().Find(3003), 0.0f, 0);
    } // cancelled
    const float old = g_LibSettings.m_fActTime;
    // Time 25 lies beyond the old end of 20 but within the new 30, so a plan time of 25 shows that
    // the light works with the new cycle.
    g_LibSettings.m_fActTime = 25;
    for (CDxfTrafficLight* light : {a, b}) {
        RecordingDrawContext dc;
        light->Draw2D(dc, TravContext(nullptr, 0, nullptr, nullptr), TravState());
        EXPECT_FLOAT_EQ(light->GetPlanTime(), 25.0f);
    }
    g_LibSettings.m_fActTime = old;
    // The table is shared by the whole process, so later tests must find it empty.
    table.clear();
}

TEST(InplaceButtons, PhasePlanReachesEveryLightAtApply)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfTrafficLight* a = s.Add(new CDxfTrafficLight(Vector3f(0, 0, 0), 0.2f));
    CDxfTrafficLight* b = s.Add(new CDxfTrafficLight(Vector3f(3, 0, 0), 0.2f));
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    // The offset is one static value for all lights, while the plan index is kept in each light; a
    // single ApplyAll has to deliver both.
    m.PhasePlanChosen(*m.Grid().Find(3003), 3.5f, 1);
    EXPECT_EQ(m.Grid().Find(3003)->GetValueText(), L"3.50 s");
    m.ApplyAll();
    EXPECT_FLOAT_EQ(CDxfTrafficLight::m_fT0, 3.5f);
    for (CDxfTrafficLight* light : {a, b}) {
        EXPECT_EQ(light->GetTLIndex(), 1);
        // Another plan or offset makes the light's stored time range stale, so it must be marked
        // for recomputing.
        EXPECT_TRUE(light->IsTMinMaxDirty());
    }
    CDxfTrafficLight::m_fT0 = 0;
}
