#pragma once
// The grid's copies of texts and splines: a text's position and font, a
// spline's control and fit points with its form flags. The spline shows its
// control points while its copy lives.
#include "platform/gdi/Gdi.h"
#include "platform/tensa/Vector3.h"
#include "zeichna/propui/PropertiesDlgModel.h"

#include <vector>

namespace Zeichna {

class CDxfText;
class DxfSpline;

class PropertiesDlgModel::TempText : public PropertiesDlgModel::TempObj {
public:
    explicit TempText(CDxfText* text);

    int32_t GetProxyKind() const override { return PropKindText; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    void Apply() override;

    Tensa::Vector3f m_position{0, 0, 0};
    gdi::LOGFONTW m_font;

protected:
    CDxfText* Text() const;
};

// "face; bold; italic" as the grid shows a font.
std::wstring FontDescription(const gdi::LOGFONTW& font);
// Field by field, the face name up to its end.
bool SameFont(const gdi::LOGFONTW& a, const gdi::LOGFONTW& b);

class PropertiesDlgModel::TempSpline : public PropertiesDlgModel::TempObj {
public:
    explicit TempSpline(DxfSpline* spline);

    int32_t GetProxyKind() const override { return PropKindSpline; }
    void AddMarkerPoints(std::vector<Tensa::Vector3f>& points) const override;
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;
    float GetArrowLength() const override { return m_fArrowLength; }
    void SetArrowLength(float length) override { m_fArrowLength = length; }

    // Control and fit points from the spline.
    void Reload();

    int32_t m_nCurrentControl = 0;
    int32_t m_nControlCount = 0;
    std::vector<Tensa::Vector3d> m_controlPoints;
    std::vector<double> m_weights;
    int32_t m_nDegree = 0;
    int32_t m_nCurrentFit = -1;
    int32_t m_nFitCount = 0;
    std::vector<Tensa::Vector3f> m_fitPoints;
    double m_dFitTolerance = 0.0;
    bool m_bClosed = false;
    bool m_bPlanar = false;
    float m_fArrowLength = 0.0f;

protected:
    ~TempSpline() override;
    DxfSpline* Spline() const;
};

} // namespace Zeichna
