#include "application.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

#include "decimal_mark.h"
#include "display_exit.h"
#include "tapplication.h"
#include "tform1.h"

namespace {

// Qt ends the process with abort() when no platform plugin can start, which
// is what happens with no display to connect to. While the application object
// is being constructed, Qt's messages are held back: a fatal one becomes one
// line and exit status 1; otherwise they go out as usual once it stands.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

std::vector<HeldMessage> heldMessages;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg)
        ExitForNoDisplay();
    heldMessages.push_back({type, context.file, context.line, context.function, context.category, text});
}

class StartupMessageHold
{
public:
    StartupMessageHold() : previous_(qInstallMessageHandler(HoldMessage)) {}
    ~StartupMessageHold() { Release(); }
    StartupMessageHold(const StartupMessageHold&) = delete;
    StartupMessageHold& operator=(const StartupMessageHold&) = delete;

    // Puts Qt's handler back and passes it what was held.
    void Release()
    {
        if (released_)
            return;
        released_ = true;
        qInstallMessageHandler(previous_);
        for (const HeldMessage& held : heldMessages) {
            const QMessageLogContext context(held.file.constData(), held.line,
                                             held.function.constData(), held.category.constData());
            previous_(held.type, context, held.text);
        }
        heldMessages.clear();
    }

private:
    QtMessageHandler previous_;
    bool released_ = false;
};

}  // namespace

int RunApplication(int& argc, char** argv, MotionSourceUse motionSourceUse)
{
    LoadDecimalMark();
    StartupMessageHold hold;
    TApplication application(argc, argv, motionSourceUse);
    hold.Release();
    ExitForLostDisplayOnQtsWarning();
    application.CreateForm(Form1);
    application.exec();
    return 0;
}
