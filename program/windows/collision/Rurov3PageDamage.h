#pragma once
// The damage-profile page: the accident vehicle's measuring points typed in a
// grid of edits or dragged in a drawing of the vehicle front.
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/Dialog.h"
#include "program/windows/collision/Rurov3PageSupport.h"
#include "program/model/collision/Rurov3Profile.h"

#include <memory>

class CFzCombo;
class Rurov3DamageView;
namespace gdi {
class Bitmap;
}
namespace ui {
class DrawingSurface;
}

enum : int {
    IDC_R3_COUNT = 1550,
    IDC_R3_DRAWING = 1616,
};

// The edits of the twelve points' crush and position.
inline constexpr int kRurov3CrushEdits[12] = {1168, 1169, 1170, 1171, 1172, 1173, 1174, 1175, 1180, 1181, 1182, 1183};
inline constexpr int kRurov3PositionEdits[12] = {1067, 1071, 1176, 1177, 1178, 1179,
                                                 1068, 1072, 1184, 1185, 1186, 1187};

class CRurov3PageDamage : public ui::PropertyPage {
public:
    explicit CRurov3PageDamage(wxWindow* parent);
    ~CRurov3PageDamage() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnSetActive() override;
    bool OnKillActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void LoadFromCar(int car);
    void StoreToCar(int car) const;
    void EnableEdits();

    // The mouse on the drawing, in its pixels.
    void OnLButtonDown(POINT at);
    void OnMouseMove(POINT at);
    void OnLButtonUp();

    ui::DrawingSurface* GetDrawing() const { return m_pDrawing; }
    // The mapping of the drawing as it is now.
    Rurov3DamageView View() const;

    int m_nCar = 0;
    Rurov3Profile m_Profile;
    double m_dWidth = 2.0; // vehicle width [m]
    int m_nDragState = 0;  // 0 idle, 1 point picked, 2 moved
    int m_nDragPoint = -1;

private:
    void OnCountChanged();
    void Repaint();

    CFzCombo* m_pCombo = nullptr;
    ui::DrawingSurface* m_pDrawing = nullptr;
    std::unique_ptr<gdi::Bitmap> m_pPicture;
};
