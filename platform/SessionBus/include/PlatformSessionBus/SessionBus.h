#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

// No session bus could be reached, or it refused the connection.
class SessionBusError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One connection of one owner to the session's message bus, served on a thread the owner starts (Start) and joins
// (Stop, or the destructor). An sd-bus connection belongs to one thread: once started, only the bus thread touches
// it, and other threads hand it work through Post (an eventfd polled beside the connection wakes it).
class SessionBus {
  public:
    using Work = std::function<void(sd_bus* bus)>;

    // The session bus's address: DBUS_SESSION_BUS_ADDRESS, else "unix:path=$XDG_RUNTIME_DIR/bus"; nothing when
    // neither is set.
    static std::optional<std::string> Address();
    // Text as the bus accepts it: every byte sequence that is not UTF-8 (or is a NUL) becomes U+FFFD.
    static std::string ValidUtf8(std::string_view text);

    // Connects and says hello; throws SessionBusError when no bus answers at that address within the time-out.
    // The connection is not served until Start.
    explicit SessionBus(const std::string& address,
                        std::chrono::milliseconds answerTimeout = std::chrono::seconds(10));
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Starts the bus thread. onStart runs there first (objects, matches, requests); onClosed runs there when the
    // bus closed the connection (not after Stop). A failure of either, or of posted work, is given to the error
    // handler (SetErrorHandler), never thrown through the thread.
    void Start(Work onStart = {}, std::function<void()> onClosed = {});
    // Queues work for the bus thread; false when the thread ended (or never started and never will).
    bool Post(Work work);
    // Ends the bus thread after the work it is running and joins it; the connection is flushed and closed.
    // Idempotent. Called from the bus thread's own work (an owner released there), it returns at once and the
    // thread ends after that work.
    void Stop();
    // True once the bus thread ended (closed by the bus, or stopped).
    bool Ended() const;
    // Blocks until the bus thread ended.
    void Wait() const;
    // The bus thread's failures (exceptions of work, of onStart and of onClosed, and processing errors).
    void SetErrorHandler(std::function<void(const std::string& text)> handler);
    // The connection's unique name on the bus (":1.23").
    std::string UniqueName() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace Platform
