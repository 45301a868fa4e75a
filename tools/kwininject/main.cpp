// kwininject: moves kwin's pointer at a steady rate through its fake-input
// protocol, for tests and benchmarks of the window on KDE Plasma. With
// --stdin all runs go through one fake-input device: kwin gives its seat a
// pointer only while some pointer device exists.
#include "injector_main.h"
#include "kwininject.h"

int main(int argc, char** argv)
{
    return pointer_pacing::InjectorMain<kwininject::MoveRun>(
        argc, argv, "kwininject",
        "usage: kwininject --rate HZ --count MOTIONS --x X --y Y --width W --height H\n",
        kwininject::ParseCommandLine, [](const kwininject::MoveRun&) { return kwininject::FakePointer(); },
        [](kwininject::FakePointer& pointer, const kwininject::MoveRun& run) { return pointer.InjectMoves(run); });
}
