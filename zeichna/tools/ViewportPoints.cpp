// The viewport's edits of points and vertices of the selected object, at
// the base point of the last press.
#include "zeichna/tools/Viewport.h"

#include "platform/util/CopyOp.h"
#include "platform/util/PodVector.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/DrawHandlerDialogs.h"

#include <algorithm>
#include <cwctype>

namespace Zeichna {

namespace {

constexpr wchar_t kDeformLayer[] = L"DeformLine";
// A new vertex keeps this share of the segment away from both ends.
constexpr double kVertexMargin = 0.05;

// The one selected object when it is of that class (or derived).
template <class T>
T* SingleSelected(const CDxfDraw* draw)
{
    // The class test is what makes the static_cast below valid.
    if (!draw || !draw->HasSingleSelection() || !draw->HasSelection(T::GetThisClass())) return nullptr;
    return static_cast<T*>(draw->GetFirstSelected());
}

// Compares without regard to case for the letters a to z only, so "DEFORMLINE" matches too. The
// length test comes first because std::equal reads as many characters of wanted as name has.
bool IsDeformLayer(const Layer* layer)
{
    if (!layer) return false;
    const std::wstring& name = layer->GetName();
    const std::wstring wanted = kDeformLayer;
    return name.size() == wanted.size() &&
           std::equal(name.begin(), name.end(), wanted.begin(), [](wchar_t a, wchar_t b) {
               const auto up = [](wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; };
               return up(a) == up(b);
           });
}

} // namespace

void Viewport::AddPoint()
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (auto* line = SingleSelected<CDxfLine>(draw)) {
        double t = 0.0;
        const int segment = line->GetParamAtPoint(m_basePoint, t);
        if (segment < 0) return;
        // Keeps the new vertex off the existing ones: a press at t = 0.01 inserts at 0.05, one at
        // 0.99 at 0.95.
        line->AddPointAtParam(segment, std::clamp(t, kVertexMargin, 1.0 - kVertexMargin));
        line->Redraw(true);
        return;
    }
    auto* spline = SingleSelected<DxfSpline>(draw);
    if (!spline || spline->GetNumFitPoints() == 0) return;
    double t = 0.0;
    if (spline->GetParamAtPoint(m_basePoint, t) < 0) return;
    util::PodVector<double> params;
    spline->GetParamsAtFitPoints(params);
    size_t i = 0;
    while (i < params.Size() && !(params[i] > t)) ++i;
    // The index is the number of fit parameters not above t. With parameters 0, 0.4 and 1 and t =
    // 0.5 it is 2, between the second and third point; beyond the last parameter the point is
    // appended.
    spline->InsertFitPoint(int(i), m_basePoint);
    spline->Refit();
    spline->Redraw(true);
}

void Viewport::DeletePoint()
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (auto* line = SingleSelected<CDxfLine>(draw)) {
        // At least two points must remain, so that the line keeps a segment.
        if (line->GetNumPoints() < 3) return;
        const int v = line->GetNearestVertex(m_basePoint);
        if (v < 0) return;
        line->RemovePoint(v);
        line->Redraw(true);
        return;
    }
    auto* spline = SingleSelected<DxfSpline>(draw);
    if (!spline || spline->GetNumFitPoints() < 3) return;
    const int f = spline->GetNearestFitPoint(m_basePoint);
    if (f < 0) return;
    spline->RemoveFitPoint(f, 1);
    spline->Refit();
    spline->Redraw(true);
}

// Opens a closed line at the vertex nearest to the base point, or cuts an open one there into two
// lines that both keep that vertex. With points 0 to 4 and a cut at 2, the line keeps 0, 1, 2 and
// the new one gets 2, 3, 4.
void Viewport::SplitPoint()
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    auto* line = SingleSelected<CDxfLine>(draw);
    if (!line || line->GetNumPoints() < 3) return;
    const int b = line->GetNearestVertex(m_basePoint);
    if (b < 0) return;
    // Keeps the line alive while the calls below change the drawing and the selection.
    const util::ref_ptr<CDxfLine> held(line);
    const int last = line->GetNumPoints() - 1;
    if (line->IsClosed()) {
        line->MakeOpenAtParam(b, 0.0);
    } else if (b > 0 && b < last) {
        // Cut at either end, an open line would leave a part of one point.
        const util::CopyOp copyOp;
        // Copying the whole line lets the second part start from its properties; only the points
        // are replaced.
        const util::ref_ptr<CDxfLine> tail(
            static_cast<CDxfLine*>(copyOp.Copy(static_cast<const util::RefBase*>(line))));
        tail->RemoveAllPoints();
        // The points have to be read before the loop below removes them from the line.
        for (int k = b; k <= last; ++k) tail->AddPoint(line->GetPoint(size_t(k)), line->GetBulge(size_t(k)));
        draw->AddEntityImpl(tail.get(), false);
        tail->Redraw(true);
        while (line->GetNumPoints() - 1 > b) line->RemoveLastPoint();
        // The bulge at b belonged to the segment leaving b, which is now in the tail. After the
        // removal b is the last vertex of the line.
        line->SetBulge(size_t(b), 0.0f);
        line->SetClosed(false);
    }
    // Reached for an end vertex of an open line too: nothing is cut then, but the selection is
    // still cleared.
    draw->SelectNone();
    draw->Update();
}

// Divides the segment at the base point into n pieces with equal parameter steps. A cancelled
// dialog or a count below 2 changes nothing, and more than 100 is cut to 100.
void Viewport::LineSubdivide()
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    auto* line = SingleSelected<CDxfLine>(draw);
    if (!line) return;
    // Holds the line across the dialog, whatever happens to the drawing meanwhile.
    const util::ref_ptr<CDxfLine> held(line);
    int n = 10;
    if (!DrawDialogs().SegmentCountDlg(nullptr, n) || n <= 1) return;
    n = std::min(n, 100);
    double t = 0.0;
    const int s = line->GetParamAtPoint(m_basePoint, t);
    if (s < 0) return;
    // Read before the insertions, which give the segment's pieces a bulge of 0.
    const float r = line->GetRadius(size_t(s));
    std::vector<Tensa::Vector3f> points;
    points.reserve(size_t(n - 1));
    // All points are computed before the first insertion, since inserting shortens segment s and
    // its parameters would then mean other places. For n = 4 the points at 0.25, 0.5 and 0.75
    // become vertices s + 1 to s + 3.
    for (int i = 1; i < n; ++i) points.push_back(line->GetPointAtParam(s, double(i) / double(n)));
    for (int i = 1; i < n; ++i) line->InsertPoint(s + i, points[size_t(i - 1)], 0.0f);
    // Gives the old radius to all n pieces, from s to s + n - 1, so that a divided arc stays
    // curved.
    for (int i = 0; i < n; ++i) line->SetRadius(size_t(s + i), r, true);
    line->Redraw(true);
}

void Viewport::ChamferPoint()
{
    auto* line = SingleSelected<CDxfLine>(m_handler.GetDxfPointer());
    if (!line) return;
    const int a = line->GetNearestVertex(m_basePoint);
    // The corner needs a segment on both sides: an inner vertex of an open line, or any vertex of
    // a closed one. A negative index means that no vertex was found.
    if ((a > 0 && a < line->GetNumPoints() - 1) || (line->IsClosed() && a >= 0)) m_handler.ChamferPoint(line, a);
}

void Viewport::FilletPoint()
{
    auto* line = SingleSelected<CDxfLine>(m_handler.GetDxfPointer());
    if (!line) return;
    const int a = line->GetNearestVertex(m_basePoint);
    // As for the chamfer, the ends of an open line have no corner to round.
    if ((a > 0 && a < line->GetNumPoints() - 1) || (line->IsClosed() && a >= 0)) m_handler.FilletPoint(line, a);
}

void Viewport::JoinPoint()
{
    auto* line = SingleSelected<CDxfLine>(m_handler.GetDxfPointer());
    // A closed line has no free end to join.
    if (line && !line->IsClosed()) m_handler.JoinPoint(line);
}

void Viewport::SplineTangents()
{
    if (auto* spline = SingleSelected<DxfSpline>(m_handler.GetDxfPointer())) m_handler.SplineTangents(spline);
}

void Viewport::AddControlPoint()
{
    auto* spline = SingleSelected<DxfSpline>(m_handler.GetDxfPointer());
    if (!spline) return;
    double u = 0.0;
    if (spline->GetParamAtPoint(m_basePoint, u) < 0) return;
    spline->AddControlPoint(u);
    spline->Redraw(true);
}

void Viewport::DeleteControlPoint()
{
    auto* spline = SingleSelected<DxfSpline>(m_handler.GetDxfPointer());
    // A spline of degree p needs at least p + 1 control points, so a cubic one must have five
    // before one can go.
    if (!spline || spline->GetNumControlPoints() <= spline->GetDegree() + 1) return;
    const int i = spline->GetNearestControlPoint(m_basePoint);
    if (i < 0) return;
    spline->RemoveControlPoint(i);
    spline->Redraw(true);
}

void Viewport::RefineSpline()
{
    if (auto* spline = SingleSelected<DxfSpline>(m_handler.GetDxfPointer())) {
        spline->RefineKnotVector();
        spline->Redraw(true);
    }
}

void Viewport::PurgeFitData()
{
    if (auto* spline = SingleSelected<DxfSpline>(m_handler.GetDxfPointer())) {
        spline->PurgeFitData();
        spline->Redraw(true);
    }
}

void Viewport::SetDeformationLine()
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    auto* line = SingleSelected<CDxfLine>(draw);
    if (!line) return;
    // Works as a switch: a line already on the deformation layer goes back to layer 0, any other
    // moves there, and the layer is created if needed.
    Layer* layer = IsDeformLayer(line->GetLayer()) ? draw->GetOrCreateLayer(uint16_t(0))
                                                   : draw->GetOrCreateLayer(std::wstring(kDeformLayer));
    if (layer) line->SetLayer(layer);
}

bool Viewport::IsDeformationLine()
{
    const auto* line = SingleSelected<CDxfLine>(m_handler.GetDxfPointer());
    return line && IsDeformLayer(line->GetLayer());
}

void Viewport::ChangeObjectStyle(int mode)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (m_handler.GetCurrDrawAction() != 0 || !draw || !draw->HasSelection(CDxfObject::GetThisClass())) return;
    CDxfObject* obj = PickObjects(m_ptPress, Tensa::Vector2f(m_basePoint.x, m_basePoint.y), false);
    // The object under the last press decides: high group numbers and texts are refused. The class
    // is compared exactly, so a class derived from CDxfText would pass.
    if (!obj || !obj->IsSelected() || obj->GetGroupNr() >= CDxfDraw::kHighGroup ||
        obj->GetRuntimeClass() == CDxfText::GetThisClass())
        return;
    uint16_t group = obj->GetGroupNr();
    // The dialog starts with the group of the pressed object and changes the number in place; the
    // result then goes to the whole selection.
    if (!DrawDialogs().GroupNrDlg(nullptr, group)) return;
    draw->ChangeSelectedGrpNr(group, mode);
}

void Viewport::PointCloudSelect(int code)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw || !draw->HasSelection()) return;
    for (auto it = draw->GetSelection(); !it.IsDone(); it.Next())
        if (!IsPointCloud(it.CurrentItem())) return;
    m_handler.PointCloudSelect(code);
}

void Viewport::Purge()
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw) return;
    int mask = 7;
    if (!DrawDialogs().PurgeDlg(nullptr, mask)) return;
    // Only the three low bits go on to the drawing, and with none of them set nothing is purged.
    mask &= 7;
    if (mask) draw->Purge(mask);
}

} // namespace Zeichna
