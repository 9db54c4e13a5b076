/*
 * Draws the tracks for time t: those of the multibody system first, when bit 0x800 of the refresh
 * mode asks for them, then those of each listed vehicle in the window's skid-mark style.
 */
#include "program/core/RefreshParams.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/view3d/ui/3DWindow.h"

void C3DWindow::DrawTracks(double t)
{
    if (!g_pRefreshParams) return;
    if ((g_pRefreshParams->m_RefreshMode & 0x800) && g_pMBSystem) g_pMBSystem->DXDrawTracks(m_DrawContext, t);
    if (!g_pCarList) return;
    // Inactive vehicles too: their history is still on the ground.
    const int style = m_Record.m_Options.m_bSkidMarks;
    for (int i = 0; i < g_pCarList->GetCount(); ++i)
        if (const CCar* car = g_pCarList->GetCar(i)) car->DXDrawTracks(m_DrawContext, t, style);
}
