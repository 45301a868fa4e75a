// A connection of the program's own to the X server that Qt's xcb plugin
// talks to, for reading on the GUI thread beside Qt's connection.
#pragma once

#include <xcb/xcb.h>

// The server Qt talks to, also when Qt was given another than $DISPLAY. Null
// when Qt is not on xcb or the connection cannot be opened.
xcb_connection_t* ConnectToQtsXServer();
