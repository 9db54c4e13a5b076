// The model window's drawing, rubber-band selection and edits of the selection.
#include "program/model/coupling/FEData.h"

#include "platform/elastra/FEDrawTarget.h"
#include "platform/fw/CodePage.h"
#include "platform/gdi/Gdi.h"
#include "platform/tensa/Vector3.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/fRect.h"

#include <string>
#include <vector>

namespace {

// The context's colour word from red, green and blue.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    // Red takes the low byte, green the next and blue the third, so Rgb(192, 0, 0) is 0x0000C0 and
    // Rgb(0, 0, 255) is 0xFF0000. Nothing is masked: an argument above 255 would spill into the
    // next colour.
    return r | g << 8 | b << 16;
}

constexpr uint32_t kBlack = Rgb(0, 0, 0);
constexpr uint32_t kRed = Rgb(255, 0, 0);
constexpr uint32_t kDarkRed = Rgb(192, 0, 0);
constexpr uint32_t kMagenta = Rgb(255, 0, 255);
constexpr uint32_t kBlue = Rgb(0, 0, 255);
constexpr uint32_t kConstraintGreen = Rgb(0, 128, 0);
constexpr uint32_t kLoadBrown = Rgb(128, 0, 0);

Tensa::Vector3d Point(const run::Vec3& p)
{
    return Tensa::Vector3d(p.x, p.y, p.z);
}
// Text positions go out in float, while lines, markers and polygons keep the doubles of Point.
Tensa::Vector3f PointF(const run::Vec3& p)
{
    return Tensa::Vector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}
run::Vec3 Vec(const Tensa::Vector3d& v)
{
    return run::Vec3{v.x, v.y, v.z};
}

void DrawNumber(Zeichna::DrawContext& dc, const run::Vec3& at, int n)
{
    // Sixteen places hold the longest 32-bit number, eleven characters with its sign, and the
    // closing null.
    wchar_t text[16];
    const int length = std::swprintf(text, 16, L"%d", n);
    dc.DrawTextW(PointF(at), text, length);
}

// The window draws the element outlines with the pen and brush in force;
// the library's colours are for the views of the scene.
class OutlineTarget : public run::FEDrawTarget {
public:
    // Only a reference is kept, so the context must outlive the target; DrawElements makes a new
    // target on its stack for each call.
    explicit OutlineTarget(Zeichna::DrawContext& dc) : m_dc(dc) {}
    void Line(const run::Vec3& a, const run::Vec3& b, uint32_t) override { m_dc.DrawLine(Point(a), Point(b)); }
    void Polygon(const run::Vec3* points, const uint32_t*, int count) override { Outline(points, count); }
    // The values and the last pointer are ignored, so a false-colour element shows as a plain
    // outline here.
    void FalseColorPolygon(const run::Vec3* points, const float*, int count, const void*) override
    {
        Outline(points, count);
    }
    void Marker(const run::Vec3& p, uint32_t) override
    {
        const Tensa::Vector3d at = Point(p);
        m_dc.DrawMarkers(1, &at, sizeof at, 3, Zeichna::DrawContext::MarkerSquare);
    }
    void Text(const run::Vec3& p, const std::string& text, uint32_t) override
    {
        // The length passed on counts the wide characters after conversion, not the UTF-8 bytes of
        // the name.
        const std::wstring w = fw::FromUtf8(text);
        m_dc.DrawTextW(PointF(p), w.c_str(), static_cast<int>(w.size()));
    }

private:
    void Outline(const run::Vec3* points, int count)
    {
        // An empty polygon draws nothing, and corners beyond the eighth are left out, because pts
        // has room for eight.
        if (count <= 0) return;
        Tensa::Vector3d pts[8];
        const int n = count < 8 ? count : 8;
        for (int i = 0; i < n; ++i) pts[i] = Point(points[i]);
        m_dc.DrawPolygon(static_cast<size_t>(n), pts, 0);
    }
    Zeichna::DrawContext& m_dc;
};

// Each node that carries an object of the list gets the object's name, the
// text's bottom at the node.
template <class List>
void DrawNodeNames(Zeichna::DrawContext& dc, const std::vector<run::Node>& nodes, const List& list,
                   int run::Node::*member, uint32_t color)
{
    dc.SetTextColor(color);
    dc.SetVariableFont();
    const int previous = dc.SetTextAlign(static_cast<int>(gdi::TA_BOTTOM | gdi::TA_LEFT));
    // The names are converted once per list entry, not per node, since many nodes can share one
    // constraint or load.
    std::vector<std::wstring> names(list.size());
    for (size_t i = 0; i < list.size(); ++i) names[i] = fw::FromUtf8(list[i]->m_strName);
    for (const run::Node& n : nodes) {
        const int k = n.*member;
        // A negative index, or one past the list's end, means no name for this node. The sign is
        // tested first, because a negative number cast to size_t would become a huge one.
        if (k < 0 || static_cast<size_t>(k) >= names.size()) continue;
        const std::wstring& name = names[static_cast<size_t>(k)];
        dc.DrawTextW(PointF(n.m_Pos), name.c_str(), static_cast<int>(name.size()));
    }
    // Only the alignment is put back; the text colour and the font stay as set here, so later
    // drawing must choose its own.
    dc.SetTextAlign(previous);
}

template <class List>
void FillChoices(FEChoiceSink& sink, const List& list)
{
    // The value given with each name is its position in the list, the same kind of index by which
    // DrawNodeNames finds a node's constraint or load.
    for (size_t i = 0; i < list.size(); ++i) sink.AddChoice(fw::FromUtf8(list[i]->m_strName), static_cast<int64_t>(i));
}

} // namespace

// Each element's corner points are fetched, the pen and brush are set if needed, the outline goes
// through OutlineTarget, and the element's number follows at its centre when ids are asked for.
void CFEData::DrawElements(Zeichna::DrawContext& dc, unsigned flags) const
{
    if (!m_pModel) return;
    const run::ModelSmp& m = *m_pModel;
    // The index map is built once and handed to every ElementPoints call, which saves building it
    // again for each element.
    const auto index = m.NodeIndexMap();
    const auto& elements = m.GetElementList();
    const bool ids = flags & kFEElementIds;
    OutlineTarget target(dc);
    dc.SetPen(Zeichna::PenStyle{0, 0, kBlack});
    if (ids) dc.SetVariableFont();
    // The pen and brush change only where the selection does.
    int state = -1;
    for (size_t i = 0; i < elements.size(); ++i) {
        const run::Element& e = elements[i];
        run::Vec3 p[4];
        // An element that yields no points is skipped before the selection is looked at, so it
        // cannot cause a change of pen.
        if (m.ElementPoints(i, p, false, index) == 0) continue;
        const int selected = e.m_bSelected ? 1 : 0;
        // The state starts at -1, which matches neither 0 nor 1, so the first element drawn sets
        // both pen and brush. A run of selections 0, 0, 1, 1, 0 sets them three times.
        if (selected != state) {
            state = selected;
            if (selected) {
                dc.SetPen(Zeichna::PenStyle{0, 0, kRed});
                dc.SetBrush(Zeichna::BrushStyle{0, 0, kDarkRed});
            } else {
                dc.SetPen(Zeichna::PenStyle{0, 0, kBlack});
                dc.SetNullBrush();
            }
        }
        // Whatever colours Draw hands to the target are ignored there; only the pen and brush set
        // above count.
        e.Draw(target, p, 0);
        if (!ids) continue;
        dc.SetTextColor(selected ? kRed : kMagenta);
        DrawNumber(dc, run::Element::Centre(p, e.m_nNodeCount), e.m_nId);
    }
}

void CFEData::DrawConstraintNames(Zeichna::DrawContext& dc, unsigned flags) const
{
    if (!m_pModel || !(flags & kFEConstraintNames)) return;
    // The member pointer tells the shared template which index of the node to follow; it must
    // belong to the list passed beside it.
    DrawNodeNames(dc, m_pModel->GetNodeList(), m_pModel->GetConstraintList(), &run::Node::m_nConstraint,
                  kConstraintGreen);
}

void CFEData::DrawLoadNames(Zeichna::DrawContext& dc, unsigned flags) const
{
    if (!m_pModel || !(flags & kFELoadNames)) return;
    DrawNodeNames(dc, m_pModel->GetNodeList(), m_pModel->GetLoadList(), &run::Node::m_nLoad, kLoadBrown);
}

// Two passes over the same nodes draw first the unselected ones in blue, then the selected ones in
// red. With neither markers nor ids asked for, only pen and text colour are set.
void CFEData::DrawNodes(Zeichna::DrawContext& dc, unsigned flags) const
{
    if (!m_pModel) return;
    const auto& nodes = m_pModel->GetNodeList();
    const bool markers = flags & kFEShowNodes, ids = flags & kFENodeIds;
    if (ids) dc.SetVariableFont();
    // Without ids the markers of one colour go out in one call.
    std::vector<Tensa::Vector3d> at;
    // Unselected first, so that the selection lies on top.
    for (int pass = 0; pass < 2; ++pass) {
        const bool selected = pass == 1;
        const uint32_t color = selected ? kRed : kBlue;
        dc.SetPen(Zeichna::PenStyle{0, 0, color});
        dc.SetTextColor(color);
        // A selected node gets two squares, of sizes 6 and 5, against one of size 3, so it stands
        // out by size as well as by colour.
        auto mark = [&](size_t count, const Tensa::Vector3d* p) {
            if (selected) {
                dc.DrawMarkers(count, p, sizeof *p, 6, Zeichna::DrawContext::MarkerSquare);
                dc.DrawMarkers(count, p, sizeof *p, 5, Zeichna::DrawContext::MarkerSquare);
            } else {
                dc.DrawMarkers(count, p, sizeof *p, 3, Zeichna::DrawContext::MarkerSquare);
            }
        };
        if (markers && !ids) {
            // The vector serves both passes; without the clear, the unselected points would be
            // drawn again in red.
            at.clear();
            for (const run::Node& n : nodes)
                if (n.m_bSelected == selected) at.push_back(Point(n.m_Pos));
            if (!at.empty()) mark(at.size(), at.data());
        } else if (ids) {
            // With ids on, marker and number go out node by node, so each number follows its own
            // marker.
            for (const run::Node& n : nodes) {
                if (n.m_bSelected != selected) continue;
                if (markers) {
                    const Tensa::Vector3d p = Point(n.m_Pos);
                    mark(1, &p);
                }
                DrawNumber(dc, n.m_Pos, n.m_nId);
            }
        }
        // The flush sends out the unselected nodes before the second pass starts, which keeps the
        // order the two passes are there for.
        if (!selected) dc.Flush();
    }
}

// Nodes inside are added to the selection and the others keep their state, so a caller who wants a
// fresh selection must clear the old one first. The rectangle is tested against the rotated
// positions, so it must be given in the rotated view's coordinates.
void CFEData::SelectNodesInRect(const Zeichna::fRect& rect, const FERotation& r)
{
    if (!m_pModel) return;
    for (run::Node& n : m_pModel->GetNodeList()) {
        if (rect.IsInsideRect(Point(FERotate(r, n.m_Pos)))) n.m_bSelected = true;
    }
}

// This and the edits below hand the work to the model and do nothing while there is none.
void CFEData::MoveSelectedNodes(const Tensa::Vector3d& by)
{
    if (m_pModel) m_pModel->MoveSelectedNodes(Vec(by));
}

void CFEData::ScaleSelectedNodes(const Tensa::Vector3d& factors)
{
    if (m_pModel) m_pModel->ScaleSelectedNodes(Vec(factors));
}

// The angles go on in degrees; no conversion to radians happens here.
void CFEData::RotateSelectedNodes(const Tensa::Vector3d& degrees)
{
    if (m_pModel) m_pModel->RotateSelectedNodes(Vec(degrees));
}

void CFEData::ChangeSelThickness(double mm)
{
    if (m_pModel) m_pModel->ChangeSelThickness(mm);
}

void CFEData::ChangeSelFriction(double friction)
{
    if (m_pModel) m_pModel->ChangeSelFriction(friction);
}

void CFEData::ChangeSelFactor(double factor)
{
    if (m_pModel) m_pModel->ChangeSelFactor(factor);
}

// The index is passed on unchecked, as it is for constraints and loads below.
void CFEData::ChangeSelMaterial(int index)
{
    if (m_pModel) m_pModel->ChangeSelMaterial(index);
}

void CFEData::ChangeSelConstraint(int index)
{
    if (m_pModel) m_pModel->ChangeSelConstraint(index);
}

void CFEData::ChangeSelLoad(int index)
{
    if (m_pModel) m_pModel->ChangeSelLoad(index);
}

// Without a model the sink receives nothing; entries it already holds are not removed here.
void CFEData::FillMaterialChoices(FEChoiceSink& sink) const
{
    if (m_pModel) FillChoices(sink, m_pModel->GetMaterialList());
}

void CFEData::FillConstraintChoices(FEChoiceSink& sink) const
{
    if (m_pModel) FillChoices(sink, m_pModel->GetConstraintList());
}

void CFEData::FillLoadChoices(FEChoiceSink& sink) const
{
    if (m_pModel) FillChoices(sink, m_pModel->GetLoadList());
}
