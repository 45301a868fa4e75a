// Ends the program when its X server goes away. Qt's reader thread sees the
// broken connection too and wakes the GUI thread, but that wake-up can be
// lost, leaving the program running with no window, for good. This watch is
// a connection of the program's own, with no events selected, read on the GUI
// thread: the server going away is its end of file, whatever Qt's thread does.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

#include <xcb/xcb.h>

class XcbDisplayWatch final : public QObject
{
    Q_OBJECT

public:
    // Null when Qt is not on xcb or the connection cannot be opened.
    static std::unique_ptr<XcbDisplayWatch> Start();
    ~XcbDisplayWatch() override;

private:
    explicit XcbDisplayWatch(xcb_connection_t* connection);
    void ReadSocket();

    xcb_connection_t* connection_;
    QSocketNotifier notifier_;
};
