#include "application.h"

#include "decimal_mark.h"
#include "tapplication.h"
#include "tform1.h"

int RunApplication(int& argc, char** argv, MotionRoute route)
{
    LoadDecimalMark();
    TApplication application(argc, argv, route);
    application.CreateForm(Form1);
    application.exec();
    return 0;
}
