// xshot: saves a PNG of the whole X screen (the root window), for the
// headless demo, without any image tool beyond Qt.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: xshot OUTPUT.png\n";
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        QTextStream(stderr) << "xshot: no screen\n";
        return 1;
    }
    if (!screen->grabWindow(0).save(arguments.at(1), "PNG")) {
        QTextStream(stderr) << "xshot: cannot write " << arguments.at(1) << "\n";
        return 1;
    }
    return 0;
}
