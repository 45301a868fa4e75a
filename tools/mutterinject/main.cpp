// mutterinject: moves mutter's pointer at a steady rate through its
// remote-desktop service, for tests and demos of the window on GNOME.
#include "injector_main.h"
#include "mutterinject.h"

int main(int argc, char** argv)
{
    return pointer_pacing::InjectorMain<mutterinject::MoveRun>(
        argc, argv, "mutterinject",
        "usage: mutterinject --rate HZ --count MOTIONS --x X --y Y --width W --height H "
        "[--connector MONITOR]\n",
        mutterinject::ParseCommandLine,
        [](const mutterinject::MoveRun& run) { return mutterinject::RemotePointer(run.connector); },
        [](mutterinject::RemotePointer& pointer, const mutterinject::MoveRun& run) {
            return pointer.InjectMoves(run);
        });
}
