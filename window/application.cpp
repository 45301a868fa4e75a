#include "application.h"

#include "decimal_mark.h"
#include "tapplication.h"
#include "tform1.h"

int RunApplication(int& argc, char** argv)
{
    LoadDecimalMark();
    TApplication application(argc, argv);
    application.CreateForm(Form1);
    application.exec();
    return 0;
}
