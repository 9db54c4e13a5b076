/*
 * Holds the state of interactive editing and the commands that act on it. A command either
 * installs a tool through SetAction, paired with a command code, or opens a dialog that works on
 * the drawing and its selection. Settings are plain fields behind small accessors; GetProperty and
 * SetProperty reach many of them by property number, and dialogs that receive the handler can use
 * the same accessors. The drawing pointer may be null, so commands test it before they touch the
 * drawing. Tool factories are static and must be registered before the commands that depend on
 * them have any effect.
 */
#pragma once
// The controller of interactive editing for one set of viewports: the drawing
// being edited, its viewports, the current tool and the tools stacked below
// it, the command code naming the editing mode, the input bar and the
// settings every new entity receives.
#include "platform/gdi/Gdi.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/RefBase.h"
#include "zeichna/document/DxfDraw.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavlin {
class DDXEdit;
}

namespace Zeichna {

class CDrawControlEdit;
class CDxfLine;
class DrawAction;
class DxfSpline;
class Entity;
class Layer;
class PropertyItem;
class Viewport;
class ViewportIterator;

// The toolbar that holds the input control; the window layer supplies it.
class DrawInputBar {
public:
    virtual bool IsBarVisible() const = 0;
    virtual void ShowBar() = 0;

protected:
    // Protected and not virtual, so a bar cannot be deleted through this interface; its lifetime
    // stays with the class that implements it.
    ~DrawInputBar() = default;
};

// The drawing, viewports, tool, input bar and input control are held by plain pointer and start as
// null, so callers of the matching getters must be ready for null. Code that knows only
// DrawHandlerLink can still call the two overrides at the end of the public part.
class DrawHandler : public DrawHandlerLink {
public:
    // Style-word bits.
    enum : uint16_t {
        // Extrude relies on this bit: its fallback style 0x1004 for entities without a style of
        // their own contains it.
        StyleFill = 0x0004,
        // The bits of the two line ends are interleaved: 0x0020 and 0x0008 belong to the start,
        // 0x0040 and 0x0010 to the end. Both start bits together are 0x0028 and both end bits
        // 0x0050, so neither end can be read with a single shift.
        StyleStartA = 0x0020,
        StyleStartB = 0x0008,
        StyleEndA = 0x0040,
        StyleEndB = 0x0010,
        StyleShowDimension = 0x0100,
        StyleSplineFit = 0x0200,
    };
    // Makes the tool of a command code; null when none is to be made.
    using ToolFactory = DrawAction* (*)(DrawHandler& handler);
    // Explode's code 67 is the highest one below this number; a tool with a higher code needs it
    // raised first.
    static constexpr int kToolCodes = 68;

    DrawHandler();
    virtual ~DrawHandler();
    // A memberwise copy would leave two controllers with the same viewports, tool and input bar
    // behind their plain pointers, so copying is ruled out.
    DrawHandler(const DrawHandler&) = delete;
    DrawHandler& operator=(const DrawHandler&) = delete;

    void LoadDefaults();
    void SaveDefaults();

    // --- Drawing ---
    CDxfDraw* GetDxfPointer() const { return m_pDxf; }
    CDxfDraw* SetDxfPointer(CDxfDraw* draw);
    bool Redraw(bool dropCaches);
    bool Update();

    // --- Viewports ---
    Viewport* GetFirstViewport() const { return m_pFirstViewport; }
    ViewportIterator GetViewports() const;
    Viewport* GetActiveViewport() const { return m_pActiveViewport; }
    void SetActiveViewport(Viewport* viewport);
    void RedrawAllViewports(bool dropCaches);
    void ClearGrips();

    // --- Tools ---
    DrawAction* GetAction() const { return m_pAction; }
    // Besides the codes of the command table, SetAction is also given -1, for tools started
    // directly on one line or spline. Such a code must not be used to look up a factory.
    int32_t GetCurrDrawAction() const { return m_nCurrDrawAction; }
    void SetAction(DrawAction* tool, int32_t code);
    // No tool together with code 0 is the idle state; IsDxfDrawMouseOperation is true in it
    // because of the code alone.
    void EndAction() { SetAction(nullptr, 0); }
    void PushAction(DrawAction* tool, int32_t code);
    void PopAction();
    void SetCurrDrawAction(int32_t code);
    // False just when a command code other than 0 stands without a tool. Code 12 with a null tool
    // gives false, code -1 with a tool gives true, and the idle state with code 0 gives true.
    bool IsDxfDrawMouseOperation() const { return m_pAction != nullptr || m_nCurrDrawAction == 0; }
    // The row of the command table; each tool fills its own row.
    static void SetToolFactory(int32_t code, ToolFactory factory);
    // The result can be null, so callers test it before the call, as Explode does.
    static ToolFactory GetToolFactory(int32_t code);

    // --- Input bar ---
    DrawInputBar* GetInputBar() const { return m_pInputBar; }
    CDrawControlEdit* GetDrawInput() const { return m_pDrawInput; }
    // The window layer hands over the bar and the control it found in it.
    void SetInputBar(DrawInputBar* bar, CDrawControlEdit* control);
    // ChamferPoint and FilletPoint give up when this returns false, before a tool is made, so the
    // tool in use then stays.
    bool ShowDrawInput();
    void BeginInput(wchar_t ch);
    void EndInput();
    // Makes a field of the current tool the bar's current one; false without a bar.
    bool SetInput(Tavlin::DDXEdit* field, unsigned promptId, bool append);
    void NextInput(unsigned promptId);
    int UpdateInput(int direction);

    // --- Adding entities ---
    void PrepareObject(Entity* entity);
    void AddObjects(const util::ref_ptr<Entity>* entities, size_t count);
    void AddObjectImpl(Entity* entity);

    // --- Snapping ---
    bool SnapPoint(Tensa::Vector3f& point);
    // Grid snapping is bit 1 of the snap word and object snapping bit 2, and each switch leaves
    // the other bit alone. With both on the word is 3; switching the grid off leaves 2.
    void EnableSnapGrid(bool on) { SetFlag(m_nSnapFlags, 1u, on); }
    bool IsSnapGridEnabled() const { return (m_nSnapFlags & 1u) != 0; }
    void EnableSnapObjects(bool on) { SetFlag(m_nSnapFlags, 2u, on); }
    bool IsSnapObjectsEnabled() const { return (m_nSnapFlags & 2u) != 0; }
    uint32_t GetSnapFlags() const { return m_nSnapFlags; }
    void SetSnapUnit(float unit) { m_fSnapUnit = unit; }
    float GetSnapUnit() const { return m_fSnapUnit; }
    bool IsRunningObjectSnapEnabled(int mode) const;
    uint32_t GetRunningObjectSnapModes() const { return m_nRunningSnapModes; }
    void SetRunningObjectSnapModes(uint32_t modes) { m_nRunningSnapModes = modes; }
    void EnableRunningObjectSnap(int mode, bool on);

    // --- Settings ---
    const Tensa::Vector2f& GetRotCenter() const { return m_rotCenter; }
    void SetRotCenter(const Tensa::Vector2f& c) { m_rotCenter = c; }
    uint32_t GetActColor() const { return m_crActColor; }
    void SetActColor(uint32_t c) { m_crActColor = c; }
    uint32_t GetActFillColor() const { return m_crActFillColor; }
    void SetActFillColor(uint32_t c) { m_crActFillColor = c; }
    uint16_t GetActStyle() const { return m_nActStyle; }
    void SetActStyle(uint16_t s) { m_nActStyle = s; }
    uint16_t GetActFillStyle() const { return m_nActFillStyle; }
    void SetActFillStyle(uint16_t s) { m_nActFillStyle = s; }
    // GetProperty and SetProperty exchange the fill style as an index through this pair and not as
    // the stored 16-bit word.
    int GetActFillStyleEx() const;
    void SetActFillStyleEx(int n);
    uint16_t GetLineModifyMode() const { return m_nLineModifyMode; }
    void SetLineModifyMode(uint16_t m) { m_nLineModifyMode = m; }
    bool GetPickAdd() const { return m_bPickAdd; }
    void SetPickAdd(bool on) { m_bPickAdd = on; }
    bool IsActLinetypeCentered() const { return m_bLinetypeCentered; }
    void SetActLinetypeCentered(bool on) { m_bLinetypeCentered = on; }
    bool IsActPLineGen() const { return m_bPLineGen; }
    void SetActPLineGen(bool on) { m_bPLineGen = on; }
    uint8_t GetActSplineMode() const { return m_nSplineMode; }
    void SetActSplineMode(uint8_t m);
    bool IsActSplineFit() const { return m_nSplineMode != 0; }
    // Switching on always selects mode 1, whatever other mode was set before; use SetActSplineMode
    // to keep or choose a different one.
    void SetActSplineFit(bool on) { SetActSplineMode(on ? 1 : 0); }
    bool IsActShowDimension() const { return (m_nActStyle & StyleShowDimension) != 0; }
    // This switch is one bit of the style word, so SetActStyle replaces it together with the fill
    // and line-end bits.
    void SetActShowDimension(bool on) { SetFlag(m_nActStyle, StyleShowDimension, on); }
    int GetActLineStartStyle() const;
    void SetActLineStartStyle(int s);
    int GetActLineEndStyle() const;
    void SetActLineEndStyle(int s);
    bool GetTrimMode() const { return m_bTrimMode; }
    void SetTrimMode(bool on) { m_bTrimMode = on; }
    bool GetHighlight() const { return m_bHighlight; }
    void SetHighlight(bool on) { m_bHighlight = on; }
    int32_t GetAperture() const { return m_nAperture; }
    void SetAperture(int32_t a) { m_nAperture = a; }
    int32_t GetActPointStyle() const { return m_nPointStyle; }
    void SetActPointStyle(int32_t s) { m_nPointStyle = s; }
    float GetActPointSize() const { return m_fPointSize; }
    void SetActPointSize(float s) { m_fPointSize = s; }
    int32_t GetActPointSizeMode() const { return m_nPointSizeMode; }
    void SetActPointSizeMode(int32_t m) { m_nPointSizeMode = m; }
    float GetActDimTextHeight() const { return m_fDimTextHeight; }
    void SetActDimTextHeight(float h) { m_fDimTextHeight = h; }
    float GetActDimArrowLength() const { return m_fDimArrowLength; }
    void SetActDimArrowLength(float l) { m_fDimArrowLength = l; }
    int32_t GetActDimArrowLengthMode() const { return m_nDimArrowLengthMode; }
    void SetActDimArrowLengthMode(int32_t m) { m_nDimArrowLengthMode = m; }
    float GetActLeftWidth() const { return m_fLeftWidth; }
    void SetActLeftWidth(float w) { m_fLeftWidth = w; }
    float GetActRightWidth() const { return m_fRightWidth; }
    void SetActRightWidth(float w) { m_fRightWidth = w; }
    const gdi::LOGFONTW& GetActFont() const { return m_font; }
    void SetActFont(const gdi::LOGFONTW& font) { m_font = font; }
    float GetActTextHeight() const { return m_fActTextHeight; }
    void SetActTextHeight(float h) { m_fActTextHeight = h; }
    int32_t GetActTextAlignment() const { return m_nTextAlignment; }
    void SetActTextAlignment(int32_t a) { m_nTextAlignment = a; }
    float GetChamferDist1() const { return m_fChamfer1; }
    float GetChamferDist2() const { return m_fChamfer2; }
    float GetFilletRadius() const { return m_fFillet; }
    // A corner is either chamfered or rounded, so setting a distance drops the radius, even when
    // the distance is 0. With radius 2, a call with 0.5 leaves distance 0.5 and radius 0; the
    // second distance is not touched.
    void SetChamferDist1(float d)
    {
        m_fChamfer1 = d;
        m_fFillet = 0;
    }
    void SetChamferDist2(float d)
    {
        m_fChamfer2 = d;
        m_fFillet = 0;
    }
    // The reverse case clears both distances. A radius of 0 therefore leaves neither chamfer nor
    // fillet.
    void SetFilletRadius(float r)
    {
        m_fFillet = r;
        m_fChamfer1 = m_fChamfer2 = 0;
    }
    float GetChamferDist1ForRect() const { return m_fRectChamfer1; }
    float GetChamferDist2ForRect() const { return m_fRectChamfer2; }
    float GetFilletRadiusForRect() const { return m_fRectFillet; }
    // Rectangles have their own set of corner values under the same rule, so a change here does
    // not alter the chamfer and fillet used elsewhere.
    void SetChamferDist1ForRect(float d)
    {
        m_fRectChamfer1 = d;
        m_fRectFillet = 0;
    }
    void SetChamferDist2ForRect(float d)
    {
        m_fRectChamfer2 = d;
        m_fRectFillet = 0;
    }
    void SetFilletRadiusForRect(float r)
    {
        m_fRectFillet = r;
        m_fRectChamfer1 = m_fRectChamfer2 = 0;
    }
    double GetFitTolerance() const { return m_dFitTolerance; }
    void SetFitTolerance(double t) { m_dFitTolerance = t; }
    const Tensa::Vector3f& GetLastMoveVector() const { return m_lastMove; }
    void SetLastMoveVector(const Tensa::Vector3f& v) { m_lastMove = v; }
    const Tensa::Vector3f& GetLastScaleBasePoint() const { return m_lastScaleBase; }
    void SetLastScaleBasePoint(const Tensa::Vector3f& p) { m_lastScaleBase = p; }
    float GetScaleFactor() const { return m_fScaleFactor; }
    void SetScaleFactor(float f) { m_fScaleFactor = f; }
    float GetScaleRefLength() const { return m_fScaleRefLength; }
    void SetScaleRefLength(float l) { m_fScaleRefLength = l; }
    float GetScaleNewLength() const { return m_fScaleNewLength; }
    void SetScaleNewLength(float l) { m_fScaleNewLength = l; }
    const Tensa::Vector2f& GetLastRotateBasePoint() const { return m_lastRotateBase; }
    void SetLastRotateBasePoint(const Tensa::Vector2f& p) { m_lastRotateBase = p; }
    double GetRotateAngle() const { return m_dRotateAngle; }
    void SetRotateAngle(double a) { m_dRotateAngle = a; }
    double GetRotateRefAngle() const { return m_dRotateRefAngle; }
    void SetRotateRefAngle(double a) { m_dRotateRefAngle = a; }
    double GetRotateNewAngle() const { return m_dRotateNewAngle; }
    void SetRotateNewAngle(double a) { m_dRotateNewAngle = a; }

    // --- Commands on the drawing and its selection ---
    // The tools these start are made by the factories the tools register.
    enum DirectTool : int { ToolChamferPoint, ToolFilletPoint, ToolJoinPoint, kVertexTools };
    using VertexToolFactory = DrawAction* (*)(DrawHandler& handler, CDxfLine* line, int vertex);
    using SplineToolFactory = DrawAction* (*)(DrawHandler& handler, DxfSpline* spline);
    using PointCloudToolFactory = DrawAction* (*)(DrawHandler& handler, int code);
    // One registration serves all handlers. Registering null takes the tool away again, and its
    // command then does nothing.
    static void SetVertexToolFactory(DirectTool kind, VertexToolFactory factory);
    static void SetSplineToolFactory(SplineToolFactory factory);
    static void SetPointCloudToolFactory(PointCloudToolFactory factory);

    // The caller answers for the line and the vertex index; both go to the registered factory as
    // they are.
    void ChamferPoint(CDxfLine* line, int vertex);
    void FilletPoint(CDxfLine* line, int vertex);
    void JoinPoint(CDxfLine* line);
    void SplineTangents(DxfSpline* spline);
    void Explode();
    void PointCloudSelect(int code);
    // The kind argument decides only when group is 0 or has no road yet; a road that is found
    // brings its own kind.
    void OpenRoadPage(void* parent, int kind, uint16_t group);
    void PropertiesDlg(void* parent);
    // An item whose property number is not handled, or which needs a drawing while there is none,
    // is left as the caller passed it. Callers should give it a sensible value beforehand.
    void GetProperty(PropertyItem& item) const;
    // Does not mirror GetProperty completely: the font can be read as text but has no case here.
    void SetProperty(const PropertyItem& item);
    void MoveSel3DDlg(void* parent);
    void ScaleSel3DDlg(void* parent);
    void RotSel3DDlg(void* parent);
    void ZoomSelDlg(void* parent);
    // The WODxf variants hand the entered numbers back through the argument. True means the dialog
    // was confirmed; on false the argument keeps its old value.
    bool MoveSel3DDlgWODxf(void* parent, Tensa::Vector3d& vector);
    // Here the vector works both ways: its value on entry is proposed in the dialog, and the
    // confirmed one replaces it.
    bool MoveSel3DDlgDimWODxf(void* parent, Tensa::Vector3f& vector);
    bool ScaleSel3DDlgWODxf(void* parent, Tensa::Vector3d& vector);
    bool RotSel3DDlgWODxf(void* parent, Tensa::Vector3d& vector);
    void SaveDxfDlg(void* parent);
    void BInsertDlg(void* parent, int (*chooser)(void* parent, std::wstring& path));
    void BMakeDlg(void* parent, int mode);
    void SetLineStyle(void* parent, int withSplineOption, int withFillOptions);
    void SetTextStyle(void* parent);
    void OptionsDlg(void* parent);
    void Extrude();

    // DrawHandlerLink
    RedrawListener* GetViewport(size_t index) const override;
    void ClearDxfPointer() override;

    // The text-style dialog reads and writes these directly.
    CDxfDraw* m_pDxf = nullptr;
    // Serves as the default height and also as the dialog's height field: for a selection
    // SetTextStyle loads it from the last selected text before the dialog opens.
    float m_fActTextHeight = 0.4f;
    // Tells SetTextStyle whether to move the texts to m_pTextLayer. It is set to 0 before the
    // dialog opens on a selection, so it counts only when the dialog sets it.
    int32_t m_bTextLayerChosen = 0;
    // Borrowed for the time of the dialog; SetTextStyle sets it back to null afterwards so that no
    // layer pointer is kept.
    Layer* m_pTextLayer = nullptr;
    // Filled only when exactly one text is selected, and emptied before and after the dialog.
    std::wstring m_strTextContents;

private:
    // Both classes can use the private fields directly, so a change to the viewport, tool or input
    // pointers has to be checked against them too.
    friend class Viewport;
    friend class CDrawControlEdit;

    // The casts back to T are needed because operations on a 16-bit word are carried out in int.
    // Clearing 0x0100 in 0x0104 masks with 0xFEFF and leaves 0x0004.
    template <class T, class B>
    static void SetFlag(T& word, B bit, bool on)
    {
        word = on ? T(word | T(bit)) : T(word & T(~T(bit)));
    }

    Viewport* m_pFirstViewport = nullptr;
    Viewport* m_pActiveViewport = nullptr;
    DrawAction* m_pAction = nullptr;
    int32_t m_nCurrDrawAction = 0;
    DrawInputBar* m_pInputBar = nullptr;
    CDrawControlEdit* m_pDrawInput = nullptr;
    Tensa::Vector2f m_rotCenter{0.0f, 0.0f};
    uint32_t m_crActColor = 0;
    uint32_t m_crActFillColor = 0;
    uint16_t m_nActStyle = 0;
    uint16_t m_nActFillStyle = 0;
    uint16_t m_nLineModifyMode = 7;
    bool m_bPickAdd = false;
    bool m_bLinetypeCentered = false;
    bool m_bPLineGen = true;
    uint8_t m_nSplineMode = 0;
    bool m_bTrimMode = true;
    bool m_bHighlight = false;
    int32_t m_nAperture = 20;
    uint32_t m_nRunningSnapModes = 0;
    int32_t m_nPointStyle = 0;
    float m_fPointSize = 0.2f;
    int32_t m_nPointSizeMode = 1;
    // Stored without the length factor; GetProperty multiplies by it and SetProperty divides, so
    // the number shown in a property list can differ from this one.
    float m_fDimTextHeight = 0.2f;
    float m_fDimArrowLength = 0.01f;
    int32_t m_nDimArrowLengthMode = 0;
    float m_fLeftWidth = 0.0f;
    float m_fRightWidth = 0.0f;
    // Its lfHeight does not give the size of the text, which is kept in m_fActTextHeight;
    // SetTextStyle stores fonts here with a fixed lfHeight.
    gdi::LOGFONTW m_font;
    int32_t m_nTextAlignment = 0;
    // The setters keep to one rule: a radius other than 0 means that both distances are 0. Code
    // that writes these fields directly has to keep it as well.
    float m_fChamfer1 = 0, m_fChamfer2 = 0, m_fFillet = 0;
    float m_fRectChamfer1 = 0, m_fRectChamfer2 = 0, m_fRectFillet = 0;
    double m_dFitTolerance = 0.0;
    Tensa::Vector3f m_lastMove{0.0f, 0.0f, 0.0f};
    Tensa::Vector3f m_lastScaleBase{0.0f, 0.0f, 0.0f};
    float m_fScaleFactor = 1.0f, m_fScaleRefLength = 1.0f, m_fScaleNewLength = 1.0f;
    Tensa::Vector2f m_lastRotateBase{0.0f, 0.0f};
    double m_dRotateAngle = 0.0, m_dRotateRefAngle = 0.0, m_dRotateNewAngle = 0.0;
    uint32_t m_nSnapFlags = 0;
    float m_fSnapUnit = 0.5f;
};

} // namespace Zeichna
