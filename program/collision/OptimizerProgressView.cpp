/*
 * Defines the global progress view pointer, null until one is assigned.
 */
#include "program/collision/OptimizerProgressView.h"

OptimizerProgressView* g_pOptimizerFrame = nullptr;
