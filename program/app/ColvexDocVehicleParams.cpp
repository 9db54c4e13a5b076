#include "program/app/ColvexDoc.h"
