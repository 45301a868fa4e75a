/*
 * Speaks to mutter over a private D-Bus connection that each RemotePointer opens, uses and closes
 * itself. The constructor's calls build on each other: the remote-desktop session yields an id,
 * the id ties a screen-cast session to it, and that session yields the stream that motions name;
 * Start comes last. Motions then go out without waiting for a reply, while buttons, keys and Sync
 * block for one. The helpers turn a missing or mistyped reply into a std::runtime_error, so a
 * failed setup leaves no half-made object.
 */
#include "mutterinject.h"

#include <dbus/dbus.h>

#include <memory>
#include <stdexcept>
#include <string_view>

#include "paced_command_line.h"

namespace mutterinject {

namespace {

// Serves both as the bus name and as the interface of the object at RemoteDesktopPath, which is
// why CreateSession passes it twice; ScreenCastName is used the same way.
constexpr const char* RemoteDesktopName = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* RemoteDesktopPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* RemoteSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr const char* ScreenCastName = "org.gnome.Mutter.ScreenCast";
constexpr const char* ScreenCastPath = "/org/gnome/Mutter/ScreenCast";
constexpr const char* CastSessionInterface = "org.gnome.Mutter.ScreenCast.Session";
// Bounds the wait for a reply in Call and for the destructor's Stop, so a mutter that does not
// answer delays the caller by about ten seconds per call.
constexpr int ReplyTimeoutMs = 10'000;

// Drops the one reference a Message owns. unique_ptr skips the deleter for null, so a failed call
// needs no special case.
struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Owns a DBusError from init to free, as libdbus fills in a message that must be released. Not
// copyable, because two copies would free the same message.
class Error
{
public:
    Error() { dbus_error_init(&error_); }
    ~Error() { dbus_error_free(&error_); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;

    DBusError* get() { return &error_; }
    bool IsSet() const { return dbus_error_is_set(&error_); }
    [[noreturn]] void Throw(const std::string& what) const
    {
        // The text is copied into the exception before unwinding destroys this object and frees
        // error_.message. That message may be read only when the error is set, hence the fallback.
        throw std::runtime_error(what + ": " + (IsSet() ? error_.message : "no reply"));
    }

private:
    DBusError error_;
};

Message NewCall(const char* destination, const std::string& path, const char* interface,
                const char* method)
{
    Message call(dbus_message_new_method_call(destination, path.c_str(), interface, method));
    // libdbus returns null here when memory runs out.
    if (!call)
        throw std::bad_alloc();
    return call;
}

// Sends the call and blocks until its reply. libdbus turns an error reply or a timeout into a null
// reply with the error set, so a returned Message is always a successful reply; `what` starts the
// exception's text otherwise.
Message Call(DBusConnection* bus, const Message& call, const char* what)
{
    Error error;
    Message reply(
        dbus_connection_send_with_reply_and_block(bus, call.get(), ReplyTimeoutMs, error.get()));
    if (!reply)
        error.Throw(what);
    return reply;
}

// The first argument of a reply, of a string-like type (an object path or a
// string).
std::string FirstString(const Message& reply, int type, const char* what)
{
    DBusMessageIter args;
    const char* text = nullptr;
    if (!dbus_message_iter_init(reply.get(), &args) || dbus_message_iter_get_arg_type(&args) != type)
        throw std::runtime_error(std::string(what) + ": unexpected reply");
    // Yields a pointer into the reply's own memory, so the text must be copied into the returned
    // string while the reply is alive.
    dbus_message_iter_get_basic(&args, &text);
    return text;
}

// Appends an a{sv} with at most one string entry (none when `key` is null).
void AppendOptions(const Message& call, const char* key = nullptr, const std::string& value = {})
{
    DBusMessageIter args, dict, entry, variant;
    dbus_message_iter_init_append(call.get(), &args);
    // Opened and closed even without an entry: the empty array still puts a{sv} into the call's
    // signature.
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    if (key != nullptr) {
        const char* text = value.c_str();
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
        // Containers close in the reverse order of opening: variant, entry, then the array.
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&dict, &entry);
    }
    dbus_message_iter_close_container(&args, &dict);
}

// The remote-desktop session's id, which names it to the screen cast.
std::string SessionId(DBusConnection* bus, const std::string& session)
{
    Message get = NewCall(RemoteDesktopName, session, DBUS_INTERFACE_PROPERTIES, "Get");
    const char* interface = RemoteSessionInterface;
    const char* property = "SessionId";
    dbus_message_append_args(get.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                             DBUS_TYPE_INVALID);
    const Message reply = Call(bus, get, "cannot read the session's id");
    DBusMessageIter args, variant;
    const char* id = nullptr;
    if (!dbus_message_iter_init(reply.get(), &args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT)
        throw std::runtime_error("the session's id: unexpected reply");
    // Properties.Get wraps its result in a variant, so the string is one level deeper than
    // FirstString looks.
    dbus_message_iter_recurse(&args, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_STRING)
        throw std::runtime_error("the session's id: unexpected reply");
    dbus_message_iter_get_basic(&variant, &id);
    return id;
}

}  // namespace

RemotePointer::RemotePointer(const std::string& connector)
{
    Error error;
    // A private connection is not shared with other users of libdbus in the process, so this
    // object may close it, and must do so before dropping the last reference.
    bus_ = dbus_bus_get_private(DBUS_BUS_SESSION, error.get());
    if (bus_ == nullptr)
        error.Throw("cannot connect to the session bus");
    // libdbus by default ends the process when a bus connection is lost; turned off, the loss
    // reaches SendMotion's check as an exception.
    dbus_connection_set_exit_on_disconnect(bus_, false);
    try {
        session_ = FirstString(Call(bus_, NewCall(RemoteDesktopName, RemoteDesktopPath,
                                                  RemoteDesktopName, "CreateSession"),
                                    "mutter opens no remote-desktop session"),
                               DBUS_TYPE_OBJECT_PATH, "CreateSession");

        // Absolute positions are relative to a stream of the screen cast that
        // belongs to the session.
        Message cast = NewCall(ScreenCastName, ScreenCastPath, ScreenCastName, "CreateSession");
        // Options follow a call's other arguments: CreateSession has none, while RecordMonitor
        // takes the connector first.
        AppendOptions(cast, "remote-desktop-session-id", SessionId(bus_, session_));
        const std::string castSession =
            FirstString(Call(bus_, cast, "mutter opens no screen-cast session"),
                        DBUS_TYPE_OBJECT_PATH, "CreateSession");

        Message record = NewCall(ScreenCastName, castSession, CastSessionInterface, "RecordMonitor");
        const char* name = connector.c_str();
        dbus_message_append_args(record.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
        AppendOptions(record);
        stream_ = FirstString(Call(bus_, record, "mutter records no such monitor"),
                              DBUS_TYPE_OBJECT_PATH, "RecordMonitor");

        // Starts the screen cast too: it fails when PipeWire is not running.
        Call(bus_, NewCall(RemoteDesktopName, session_, RemoteSessionInterface, "Start"),
             "mutter cannot start the remote-desktop session");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the connection is released here.
        dbus_connection_close(bus_);
        dbus_connection_unref(bus_);
        throw;
    }
}

RemotePointer::~RemotePointer()
{
    // Stopping the session removes its pointer from the seat; best effort.
    Message stop(dbus_message_new_method_call(RemoteDesktopName, session_.c_str(),
                                              RemoteSessionInterface, "Stop"));
    if (stop) {
        // Filled in but never read: a destructor must not throw, so a failed Stop goes unreported.
        Error ignored;
        Message reply(dbus_connection_send_with_reply_and_block(bus_, stop.get(), ReplyTimeoutMs,
                                                                ignored.get()));
    }
    dbus_connection_close(bus_);
    dbus_connection_unref(bus_);
}

void RemotePointer::SendMotion(int x, int y)
{
    Message motion = NewCall(RemoteDesktopName, session_, RemoteSessionInterface,
                             "NotifyPointerMotionAbsolute");
    const char* stream = stream_.c_str();
    // The call carries doubles, and libdbus reads each argument through its address, so the ints
    // need converting into variables of the right type.
    const double streamX = x, streamY = y;
    dbus_message_append_args(motion.get(), DBUS_TYPE_STRING, &stream, DBUS_TYPE_DOUBLE, &streamX,
                             DBUS_TYPE_DOUBLE, &streamY, DBUS_TYPE_INVALID);
    // No reply: the next motion does not wait for this one's round trip.
    dbus_message_set_no_reply(motion.get(), true);
    if (!dbus_connection_send(bus_, motion.get(), nullptr))
        throw std::bad_alloc();
    // Written now, in the caller's time; blocks only while the bus is behind.
    dbus_connection_flush(bus_);
    // Sending only queues the message and flushing reports nothing, so a broken connection shows
    // up only in this check.
    if (!dbus_connection_get_is_connected(bus_))
        throw std::runtime_error("lost the session bus");
}

void RemotePointer::SetButton(int button, bool pressed)
{
    Message call = NewCall(RemoteDesktopName, session_, RemoteSessionInterface, "NotifyPointerButton");
    const dbus_int32_t code = button;
    // libdbus reads a 32-bit dbus_bool_t through the pointer; the address of a one-byte bool would
    // not do.
    const dbus_bool_t state = pressed;
    dbus_message_append_args(call.get(), DBUS_TYPE_INT32, &code, DBUS_TYPE_BOOLEAN, &state, DBUS_TYPE_INVALID);
    Call(bus_, call, "mutter refused a button");
}

void RemotePointer::SetKey(int key, bool pressed)
{
    Message call = NewCall(RemoteDesktopName, session_, RemoteSessionInterface, "NotifyKeyboardKeycode");
    // Unsigned here but signed for buttons: the argument types form the call's signature.
    const dbus_uint32_t code = key;
    const dbus_bool_t state = pressed;
    dbus_message_append_args(call.get(), DBUS_TYPE_UINT32, &code, DBUS_TYPE_BOOLEAN, &state, DBUS_TYPE_INVALID);
    Call(bus_, call, "mutter refused a key");
}

void RemotePointer::Sync()
{
    // mutter handles one connection's calls in order: once this one is
    // answered, every motion before it has been handled.
    SessionId(bus_, session_);
}

std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, MoveRun& run)
{
    // The braces bind references to run's fields, so the shared options are written straight into
    // `run`.
    return pointer_pacing::ParsePacedCommandLine(
        argc, argv, {run.rateHz, run.count, run.area},
        [&run](std::string_view option, std::string_view value) -> std::optional<bool> {
            if (option == "--connector") {
                run.connector = value;
                // An explicit empty name is refused, although leaving the option out keeps
                // connector empty and records the primary monitor.
                return !value.empty();
            }
            // Nothing means the option is not ours, as with --per-frame; false would mean a known
            // option with a bad value.
            return std::nullopt;
        });
}

}  // namespace mutterinject
