// Which Wayland transport the window runs on, run once per ctest entry under
// a compositor's harness: the entry names the platform list
// (QT_QPA_PLATFORM) and the platform expected to start
// (MOUSE_RATE_EXPECTED_PLATFORM). On the program's own transport no thread
// of Qt's reads the compositor; on Qt's plugin its reader thread is there,
// which shows the thread check can see it. The entry names the event loop
// expected too (MOUSE_RATE_EXPECTED_LOOP): glib's on Qt's plugin and, on the
// program's own transport, with GTK's platform theme, which hears of the
// desktop's settings through it; Qt's Unix loop otherwise.
#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTest>

#include "tapplication.h"
#include "tform1.h"

namespace {

// The kernel keeps the first 15 bytes of a thread's name.
const QString QtWaylandReaderThread = QStringLiteral("WaylandEventThread").left(15);

QStringList ThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

}  // namespace

class TestWaylandPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        static_cast<TApplication*>(qApp)->CreateForm(Form1);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void theExpectedPlatformStarted()
    {
        QCOMPARE(QGuiApplication::platformName(), qEnvironmentVariable("MOUSE_RATE_EXPECTED_PLATFORM"));
    }

    void aReaderThreadOnlyOnQtsPlugin()
    {
        const QStringList threads = ThreadNames();
        QVERIFY2(!threads.isEmpty(), "no threads read from /proc/self/task");
        const bool onQtsPlugin = QGuiApplication::platformName() == QLatin1String("wayland");
        QVERIFY2(threads.contains(QtWaylandReaderThread) == onQtsPlugin, qPrintable(threads.join(u' ')));
    }

    void theExpectedEventLoop()
    {
        const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        QVERIFY(loop != nullptr);
        const QString expected = qEnvironmentVariable("MOUSE_RATE_EXPECTED_LOOP");
        QVERIFY2(expected == QLatin1String("glib") || expected == QLatin1String("unix"), qPrintable(expected));
        QVERIFY2(loop->inherits("QEventDispatcherGlib") == (expected == QLatin1String("glib")),
                 loop->metaObject()->className());
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    TestWaylandPlatform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland_platform.moc"
