/*
 * Gives the meter its counter first, then returns RunApplication's result as exit code.
 */
#include <windows.h>

#include "application.h"
#include "move_meter.h"
#include "performance_counter.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    SetMeterCounter(PerformanceCounter());
    return RunApplication();
}
