// The meter's counter on Windows: QueryPerformanceFrequency and
// QueryPerformanceCounter, whose success flags play no part.
#pragma once

#include "move_meter.h"

MeterCounter PerformanceCounter();
