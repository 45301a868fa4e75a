// The program without a motion source, every move through Qt's own delivery,
// as where its own connection to the X server cannot be set up: the path the X server's going
// away must end on too.
#include "application.h"

int main(int argc, char** argv)
{
    return RunApplication(argc, argv, MotionSourceUse::Never);
}
