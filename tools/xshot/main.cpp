// xshot: saves a PNG of the X screen (the root window), or of a rectangle of
// it, for the headless demo, without any image tool beyond Qt.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2 && arguments.size() != 6) {
        QTextStream(stderr) << "usage: xshot OUTPUT.png [X Y WIDTH HEIGHT]\n";
        return 2;
    }
    int area[4] = {0, 0, -1, -1};  // the whole screen
    for (int i = 0; i < 4 && arguments.size() == 6; ++i) {
        bool ok = false;
        area[i] = arguments.at(2 + i).toInt(&ok);
        if (!ok) {
            QTextStream(stderr) << "xshot: not a number: " << arguments.at(2 + i) << "\n";
            return 2;
        }
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        QTextStream(stderr) << "xshot: no screen\n";
        return 1;
    }
    if (!screen->grabWindow(0, area[0], area[1], area[2], area[3]).save(arguments.at(1), "PNG")) {
        QTextStream(stderr) << "xshot: cannot write " << arguments.at(1) << "\n";
        return 1;
    }
    return 0;
}
