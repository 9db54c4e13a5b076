/*
 * Defines the shared progress view pointer, null until one is installed.
 */
#include "program/model/collision/OptimizerProgressView.h"

OptimizerProgressView* g_pOptimizerFrame = nullptr;
