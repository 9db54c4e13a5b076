#pragma once
// The property sheets of the survey meshes: an input page with a picture of
// the mesh, one length per measured side and buttons that attach a new
// sub-mesh to a side, and an options page for layer, texts and colours.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/util/RefVector.h"
#include "platform/ui/PropertySheet.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXSpin.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/survey/Mesh3Object.h"
#include "zeichna/survey/Mesh4Object.h"
#include "zeichna/survey/MeshSheetRules.h"

#include <string>

class wxFlexGridSizer;
class wxStaticBitmap;

namespace Zeichna {

class CDxfDraw;
class CLayerComboBox;
class CXTPDrawColorPicker;

// A length of a mesh side in the user's unit, 0.01 of it per spin step.
class DoubleSpinForLength : public Tavlin::DDXDoubleSpin {
public:
    DoubleSpinForLength(int editId, int spinId);
};

// The diagonal cannot exceed either pair of sides it closes; the limit is
// taken from the side bindings just read, before the diagonal is checked.
class DoubleSpinForDiagonal : public DoubleSpinForLength {
public:
    DoubleSpinForDiagonal(int editId, int spinId, const DoubleSpinForLength* sides)
        : DoubleSpinForLength(editId, spinId), m_pSides(sides)
    {}
    void TransferData(ui::DataExchange* pDX) override;

private:
    const DoubleSpinForLength* m_pSides;
};

// What both input pages share: the drawing, the mesh, the pictures on white
// and the sub-meshes their buttons create, attached when the page stores.
class CMeshObjectPageInput : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    enum : int { IDC_PICTURE_A = 1163, IDC_PICTURE_B = 1164 };
    CMeshObjectPageInput(wxWindow* parent, CDxfDraw* draw, CMeshObject* mesh);
    ~CMeshObjectPageInput() override;

    bool OnApply() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    int GetPendingCount() const { return static_cast<int>(m_pending.Size()); }

protected:
    // A picture button: the page's values first, then one new sub-mesh, then OK.
    void AddSubMesh(int buttonId);
    virtual bool SubMeshFor(int buttonId, SubMeshButton* button) const = 0;
    virtual CMeshObject* MakeSubMesh(const SubMeshButton& button) const = 0;
    virtual void Attach(CMeshObject* sub) = 0;
    void AttachPending();
    // Edit, spin and unit label in a row, beside a picture button.
    void AddLengthRow(wxWindow* box, wxFlexGridSizer* grid, const char* label, int edit, int spin, int unit,
                      int button);
    void SetUpButtons(std::initializer_list<int> ids);
    void SetUnitLabels(int first, int last);

    CDxfDraw* m_pDraw;
    CMeshObject* m_pMesh;
    util::RefVector<CMeshObject> m_pending;
    KZVLib::CKZVBmpButton m_buttons[7];
};

class CMesh3ObjectPageInput : public CMeshObjectPageInput {
public:
    static constexpr int kTemplateId = 1622;
    static constexpr uint32_t kTitle = 48021;
    CMesh3ObjectPageInput(wxWindow* parent, CDxfDraw* draw, CMesh3Object* mesh);

    int OnInitDialog() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    CMesh3Data m_data;
    DoubleSpinForLength m_side[3];

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    bool SubMeshFor(int buttonId, SubMeshButton* button) const override;
    CMeshObject* MakeSubMesh(const SubMeshButton& button) const override;
    void Attach(CMeshObject* sub) override;
};

class CMesh4ObjectPageInput : public CMeshObjectPageInput {
public:
    static constexpr int kTemplateId = 1552;
    static constexpr uint32_t kTitle = 48021;
    CMesh4ObjectPageInput(wxWindow* parent, CDxfDraw* draw, CMesh4Object* mesh);

    int OnInitDialog() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    CMesh4Data m_data;
    DoubleSpinForLength m_side[4];
    DoubleSpinForDiagonal m_diagonal;
    Tavlin::DDXRadio m_type;

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    bool SubMeshFor(int buttonId, SubMeshButton* button) const override;
    CMeshObject* MakeSubMesh(const SubMeshButton& button) const override;
    void Attach(CMeshObject* sub) override;

private:
    void ShowPicture();
};

// Layer, text height, what is labelled and the four colours; the same for
// both kinds.
class CMeshObjectPageOptions : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 1553;
    static constexpr uint32_t kTitle = 48022;
    enum : int {
        IDC_LAYER = 1179,
        IDC_SHOW_DISTANCES = 1165,
        IDC_TEXT_HEIGHT = 1012,
        IDC_TEXT_UNIT = 1146,
        IDC_SHOW_MESH_NUMBERS = 1166,
        IDC_SHOW_POINT_NAMES = 1167,
        IDC_LINE_COLOR = 1174,
        IDC_DISTANCE_COLOR = 1175,
        IDC_POINT_COLOR = 1176,
        IDC_NUMBER_COLOR = 1177,
    };
    CMeshObjectPageOptions(wxWindow* parent, CDxfDraw* draw, CMeshObject* mesh);

    int OnInitDialog() override;
    bool OnApply() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    Tavlin::DDXFloat m_textHeight;
    Tavlin::DDXCheck m_showDistances;
    Tavlin::DDXCheck m_showMeshNumbers;
    Tavlin::DDXCheck m_showPointNames;

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    CXTPDrawColorPicker* Picker(int id) const;
    CDxfDraw* m_pDraw;
    CMeshObject* m_pMesh;
    CLayerComboBox* m_pLayers = nullptr;
};

// The sheet recomputes the chain once every page that changed has applied.
class CMeshObjectSheet : public ui::PropertySheet {
public:
    CMeshObjectSheet(CMeshObject* mesh, const wxString& title, wxWindow* parent, int startPage);
    void OnPageModified(int index, bool changed) override;
    uint32_t GetChangedMask() const { return m_changes.Mask(); }

private:
    CMeshObject* m_pMesh;
    MeshSheetChanges m_changes;
};

class CMesh3ObjectSheet : public CMeshObjectSheet {
public:
    CMesh3ObjectSheet(CDxfDraw* draw, CMesh3Object* mesh, const wxString& title, wxWindow* parent = nullptr,
                      int startPage = 0);
    CMesh3ObjectPageInput* m_pInput;
    CMeshObjectPageOptions* m_pOptions;
};

class CMesh4ObjectSheet : public CMeshObjectSheet {
public:
    CMesh4ObjectSheet(CDxfDraw* draw, CMesh4Object* mesh, const wxString& title, wxWindow* parent = nullptr,
                      int startPage = 0);
    CMesh4ObjectPageInput* m_pInput;
    CMeshObjectPageOptions* m_pOptions;
};

// Opens the mesh's sheet modally; true on OK.
bool ChangeSelObjAttributes(CMesh3Object& mesh, CDxfDraw* draw, wxWindow* parent);
bool ChangeSelObjAttributes(CMesh4Object& mesh, CDxfDraw* draw, wxWindow* parent);

} // namespace Zeichna
