#include "tapplication.h"

#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QString>

#include <clocale>

#include "accessibility.h"
#include "decimal_mark.h"
#include "display_exit.h"
#include "platform_choice.h"

namespace {

constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : IconSizes)
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/mouse-update-rate.png").arg(size),
                     QSize(size, size));
    return icon;
}

// Runs before the QApplication base is built. Without XInput 2 Qt reads the
// core pointer events, whose motion mask on a window a motion source can take
// over (X keeps one mask per client); a button press then gives Qt's
// connection the implicit grab, which keeps the moves of a drag with Qt. The
// tool uses no tablet, touch or smooth scrolling, which need XInput 2.
// The platform is chosen here too, while Qt can still take it.
int& BeforeQt(int& argc, char** argv)
{
    qputenv("QT_XCB_NO_XI2", "1");
    ChoosePlatform(argc, argv);
    return argc;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv, MotionSourceUse motionSourceUse)
    : QApplication(BeforeQt(argc, argv), argv), motionSourceUse_(motionSourceUse)
{
    // Qt merges queued mouse moves unless told not to, and it sets the
    // attribute again while it constructs the application: so only here.
    setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    // The static text's native window must not give the labels windows too.
    setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // The layout's "MS Sans Serif" is a Windows screen font. Liberation Sans
    // has the metrics of its nearest relative, Arial, so the texts keep about
    // the widths the layout was made for; without it fontconfig picks a face.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Arial")});
    setWindowIcon(ApplicationIcon());
    setDesktopFileName(QStringLiteral(MOUSE_RATE_APP_ID));  // the desktop entry it belongs to
    InstallAccessibility();  // before any form exists
    displayWatch_ = WatchForLostDisplay();
}

// The forms go before QApplication does.
TApplication::~TApplication() = default;

void TApplication::AttachMotionSource(TForm& form)
{
    if (motionSourceUse_ != MotionSourceUse::WhereAvailable)
        return;
    if (std::unique_ptr<MotionSource> source = StartMotionSource(form))
        motionSources_.push_back(std::move(source));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        HandleException(error);
        return false;
    }
}

void TApplication::HandleException(const std::exception& error)
{
    for (const auto& form : forms_)
        form->CancelCapture();
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // The title is the application's default name: the executable's file name.
    // The main form owns the box, so that the desktop shows it as that
    // window's dialog (a transient of it), as it does on X11 and Wayland alike.
    QWidget* owner = forms_.empty() ? nullptr : forms_.front().get();
    QMessageBox box(QMessageBox::Critical, applicationName(), QString::fromLocal8Bit(error.what()),
                    QMessageBox::Ok, owner);
    box.exec();
    for (const auto& form : forms_)
        form->ResumeCancelledPress();
}

bool TApplication::event(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        ReloadLocale();
    return QApplication::event(event);
}

void TApplication::ReloadLocale()
{
    // Back to the user's locale, as at start-up; shown texts stay until the next move.
    std::setlocale(LC_ALL, "");
    QLocale::setDefault(QLocale::system());
    LoadDecimalMark();
}
