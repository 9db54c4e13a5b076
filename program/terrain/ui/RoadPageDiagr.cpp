/*
 * Passes the parent window to the base; m_pRoad starts out null.
 */
#include "program/terrain/ui/RoadPageDiagr.h"

CRoadPageDiagr::CRoadPageDiagr(wxWindow* parent) : DDXDialogBase<ui::PropertyPage>(parent) {}

CRoadPageDiagr::~CRoadPageDiagr() = default;
