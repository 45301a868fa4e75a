/*
 * Opens a separate connection to Qt's X server and has a socket notifier call ReadSocket, which
 * empties the event queue and then calls ExitForLostDisplay if the connection has failed.
 */
#include "xcb_display_watch.h"

#include <cstdlib>

#include "display_exit.h"
#include "xcb_own_connection.h"

std::unique_ptr<XcbDisplayWatch> XcbDisplayWatch::Start()
{
    xcb_connection_t* connection = ConnectToQtsXServer();
    if (connection == nullptr)
        return nullptr;
    return std::unique_ptr<XcbDisplayWatch>(new XcbDisplayWatch(connection));
}

XcbDisplayWatch::XcbDisplayWatch(xcb_connection_t* connection)
    : connection_(connection), notifier_(xcb_get_file_descriptor(connection), QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, &XcbDisplayWatch::ReadSocket);
}

XcbDisplayWatch::~XcbDisplayWatch()
{
    // Disabled first, because xcb_disconnect closes the descriptor it watches.
    notifier_.setEnabled(false);
    xcb_disconnect(connection_);
}

void XcbDisplayWatch::ReadSocket()
{
    // Nothing is selected, so whatever comes is dropped; the end of file
    // puts the connection in error.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
    // A null event means either an empty queue or a broken connection, so the error is asked for
    // separately.
    if (xcb_connection_has_error(connection_) != 0)
        ExitForLostDisplay();
}
