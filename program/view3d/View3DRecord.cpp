/*
 * Puts the view's display state back to its defaults and gives out the one record, built on first
 * use, with its camera.
 */
#include "program/view3d/View3DRecord.h"

void CView3DRecord::Reset()
{
    m_Camera.Reset();
    ResetLights(m_Lights);
    m_strPhotoFile.clear();
    m_StatusOptions.m_strText.clear();
    m_fTextureAngle = 0;
    m_bTextureShown = true;
    m_bShowVehicles = true;
}

CView3DRecord& The3DViewRecord()
{
    static CView3DRecord record;
    return record;
}

C3DCameraParams& ProgramCamera3D() { return The3DViewRecord().m_Camera; }
