// Hover moves straight from the X server: a connection of the program's own,
// read on the GUI thread, selects pointer motion on the form's window, while
// Qt's connection keeps only the presses, releases and moves with a button
// held. X gives every client its own event mask on a window, so the two never
// both see a hover move; the form's native child windows select no hover
// motion on either connection, so the server passes their moves up to the
// form's window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

#include "motion_source.h"

class QWidget;
class TForm;

// What xcb hands out with malloc: events, replies, errors.
struct XcbFree {
    void operator()(void* block) const { std::free(block); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, XcbFree>;

class XcbMotionSource final : public QObject, public MotionSource
{
    Q_OBJECT

public:
    // Null when Qt is not on xcb or any step fails; nothing is then left changed.
    static std::unique_ptr<XcbMotionSource> Start(TForm& form);
    ~XcbMotionSource() override;

protected:
    // Qt selects pointer motion again on every X window it makes and whenever
    // it applies window flags: after either, the masks are set again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    XcbMotionSource(TForm& form, xcb_connection_t* qtConnection, xcb_connection_t* own);

    // Selects motion on the form's current window and cuts it from Qt's mask
    // on the form's native windows; false when a request fails.
    bool Watch();
    void Rewatch();
    // Qt's path for good: Qt's masks get their motion back, the connection closes.
    void FallBack();
    // The form and every widget in it; the native ones have windows.
    std::vector<QWidget*> WidgetsOfForm() const;
    void WatchForNewWindows();
    // The X window of a native widget, or none.
    static xcb_window_t WindowOf(const QWidget& widget);

    // One read of the socket per wake-up, then whatever xcb has queued.
    void ReadSocket();
    void DrainQueued();
    void Drain(XcbPtr<xcb_generic_event_t> first);
    void Handle(const xcb_generic_event_t& event);

    QPointer<TForm> form_;
    xcb_connection_t* qtConnection_;
    xcb_connection_t* own_;
    std::unique_ptr<QSocketNotifier> notifier_;
    xcb_window_t watched_ = XCB_NONE;  // where our connection selects motion
};
