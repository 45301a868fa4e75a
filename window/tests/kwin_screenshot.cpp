/*
 * Asks kwin over D-Bus for a picture of part of the screen and reads the pixels back through a
 * pipe. The request hands kwin the write end; the reply gives the size, stride and format, which
 * tell how many bytes to read. When a step fails, the result is a null image and the reason is
 * left in the caller's string.
 */
#include "kwin_screenshot.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QVariantMap>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kwin_screenshot {

namespace {

constexpr int WaitMs = 10'000;

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { Close(); }
    void Close()
    {
        if (fd >= 0)
            close(fd);
        // Reset, so that the destructor after an earlier Close does not close a number the process
        // may have reused.
        fd = -1;
    }
};

}  // namespace

QImage CaptureArea(QRect area, QString& whyNot)
{
    int ends[2];
    // Non-blocking, so that reading an empty pipe returns EAGAIN and the loop below can check its
    // deadline instead of hanging.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        whyNot = QStringLiteral("no pipe");
        return {};
    }
    Descriptor reading{ends[0]};
    const Descriptor writing{ends[1]};
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureArea"));
    // kwin 6 leaves the caller's own windows out unless told otherwise.
    const QVariantMap options{{QStringLiteral("native-resolution"), true},
                              {QStringLiteral("include-cursor"), false},
                              {QStringLiteral("hide-caller-windows"), false}};
    call << area.x() << area.y() << static_cast<uint>(area.width()) << static_cast<uint>(area.height()) << options
         << QVariant::fromValue(QDBusUnixFileDescriptor(writing.fd));
    QDBusPendingReply<QVariantMap> reply = QDBusConnection::sessionBus().asyncCall(call, WaitMs);
    // kwin answers once it has the image, then writes it: the answer says
    // how much. (The call keeps a copy of the write end here: no end of file.)
    reply.waitForFinished();
    if (reply.isError()) {
        whyNot = reply.error().name() + QStringLiteral(": ") + reply.error().message();
        return {};
    }
    const QVariantMap results = reply.value();
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    // Bytes per row, which may include padding after the pixels.
    const qsizetype stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = static_cast<QImage::Format>(results.value(QStringLiteral("format")).toInt());
    if (results.value(QStringLiteral("type")).toString() != QLatin1String("raw")) {
        whyNot = QStringLiteral("kwin's screenshot is not a raw image");
        return {};
    }
    QByteArray data;
    const QDeadlineTimer deadline(WaitMs);
    // Only the byte count ends the loop with success: stride 3200 and height 600 need 1,920,000
    // bytes, so at least 30 reads of 65,536.
    while (data.size() < stride * height) {
        char chunk[65536];
        const ssize_t got = read(reading.fd, chunk, sizeof chunk);
        if (got > 0) {
            data.append(chunk, got);
            continue;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
            whyNot = QStringLiteral("the screenshot's pipe failed");
            return {};
        }
        // Reached only when a read brought nothing, so the deadline does not cut off data that
        // keeps arriving.
        if (got == 0 || deadline.hasExpired()) {
            whyNot = QStringLiteral("kwin wrote less than the screenshot it described");
            return {};
        }
        // Sleeps at most 50 ms; the next read, not poll's result, tells what happened.
        pollfd readable{reading.fd, POLLIN, 0};
        poll(&readable, 1, 50);
    }
    // A deep copy: the image outlives `data`.
    return QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format)
        .copy()
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace kwin_screenshot
