/*
 * Defines the global impact list and parameter table; the list reports a count of 0 and its
 * accessors return 0.
 */
#include "program/collision/RurovList.h"

CRurovList g_RurovList;
ImpactParamTable g_ImpactParams;

CRurovList::~CRurovList() { RemoveAll(); }

int CRurovList::SetRurov(int, const CRurovData*, int) { return 0; }

int CRurovList::GetRurov(int, CRurovData*) const { return 0; }

int CRurovList::GetCount() const { return 0; }

void CRurovList::RemoveAll() {}

void StoreRurov(int) {}

void RestoreRurov(RurovDialogView*, int, bool) {}

void CalcTotalEESPerCar(int) {}

void ImpactParamTable::Reset() {}
