#include "PlatformSessionBus/SessionBus.h"
#include "TimeHelper/Clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Platform {

namespace {

std::string ErrorText(const std::string& what, int negativeErrno) {
    return what + ": " + std::strerror(-negativeErrno);
}

// The length of the UTF-8 sequence at the start of text, or 0 when it is not one (overlong forms, surrogates,
// code points above U+10FFFF and NUL included: the bus takes none of them).
std::size_t SequenceLength(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead == 0) return 0;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

// The bus threads whose work released their own bus: such a thread cannot wait for itself, and ends on its own
// right after. They are joined when this library's statics go (its unload, or the program's exit): a thread left
// detached could still be running this library's code when a program unloads it (the page model's library holds
// the tray's bus), and would run into unmapped code. Not before: whoever stops another bus may hold a lock the
// ending thread's last work still takes.
class EndingThreads {
  public:
    ~EndingThreads() {
        JoinAll();
        // The program ending on such a thread itself: it cannot be joined, and is past this library's last use.
        for (std::thread& thread : threads_) thread.detach();
    }

    void Add(std::thread thread) {
        std::lock_guard<std::mutex> lock(mutex_);
        threads_.push_back(std::move(thread));
    }

    // Joins every one but the calling thread's own, which stays for a later call.
    void JoinAll() {
        std::vector<std::thread> ending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto at = threads_.begin(); at != threads_.end();) {
                if (at->get_id() == std::this_thread::get_id()) {
                    ++at;
                    continue;
                }
                ending.push_back(std::move(*at));
                at = threads_.erase(at);
            }
        }
        for (std::thread& thread : ending) thread.join();
    }

  private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

EndingThreads& Ending() {
    static EndingThreads threads;
    return threads;
}

}  // namespace

struct SessionBus::State {
    sd_bus* bus = nullptr;
    int wake = -1;
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable endedChanged;
    std::deque<Work> queue;
    bool stopping = false;
    bool started = false;
    bool ended = false;
    std::function<void(const std::string&)> errorHandler;

    ~State() {
        // What a working connection still has to send goes out first; one that never came up has nothing to send,
        // and flushing it would wait for a peer that does not answer.
        if (bus && sd_bus_is_ready(bus) > 0)
            sd_bus_flush_close_unref(bus);
        else if (bus)
            sd_bus_close_unref(bus);
        if (wake >= 0) ::close(wake);
    }

    void Report(const std::string& text) {
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            handler = errorHandler;
        }
        if (handler) handler(text);
    }

    template <typename Call>
    void Guarded(const char* what, Call&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            Report(std::string(what) + ": " + e.what());
        } catch (...) {
            Report(std::string(what) + ": an unknown exception");
        }
    }

    // Runs the queued work; false once Stop asked the thread to end.
    bool RunQueue() {
        for (;;) {
            Work work;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) return false;
                if (queue.empty()) return true;
                work = std::move(queue.front());
                queue.pop_front();
            }
            Guarded("Posted work on the session bus failed", [&] { work(bus); });
        }
    }

    // Serves the connection; true when the bus closed it, false when Stop ended the thread.
    bool Serve() {
        for (;;) {
            if (!RunQueue()) return false;
            // Everything the connection has read or may write now, before waiting again.
            for (;;) {
                const int processed = sd_bus_process(bus, nullptr);
                if (processed < 0) {
                    if (sd_bus_is_open(bus) <= 0) return true;
                    Report(ErrorText("Processing the session bus failed", processed));
                    break;
                }
                if (processed == 0) break;
                if (!RunQueue()) return false;
            }
            if (sd_bus_is_open(bus) <= 0) return true;

            pollfd fds[2] = {};
            fds[0].fd = sd_bus_get_fd(bus);
            const int events = sd_bus_get_events(bus);
            fds[0].events = static_cast<short>(events < 0 ? POLLIN : events);
            fds[1].fd = wake;
            fds[1].events = POLLIN;
            int timeoutMs = -1;
            std::uint64_t until = 0;
            if (sd_bus_get_timeout(bus, &until) > 0 && until != UINT64_MAX) {
                timespec now{};
                ::clock_gettime(CLOCK_MONOTONIC, &now);
                const std::uint64_t nowUs =
                    static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
                timeoutMs =
                    until <= nowUs ? 0 : static_cast<int>(std::min<std::uint64_t>((until - nowUs + 999) / 1000, 60000));
            }
            const int ready = ::poll(fds, 2, timeoutMs);
            if (ready < 0 && errno != EINTR) {
                Report(std::string("Waiting on the session bus failed: ") + std::strerror(errno));
                return true;
            }
            if (fds[1].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(wake, &count, sizeof count);
            }
        }
    }

    void Run(const Work& onStart, const std::function<void()>& onClosed) {
        if (onStart) Guarded("Starting on the session bus failed", [&] { onStart(bus); });
        const bool closed = Serve();
        if (closed && onClosed) Guarded("Ending on the session bus failed", onClosed);
        // Work posted from now on is refused; work already queued is dropped with the connection.
        std::deque<Work> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
            dropped.swap(queue);
        }
        endedChanged.notify_all();
    }
};

std::optional<std::string> SessionBus::Address() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return std::string(address);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return "unix:path=" + std::string(runtime) + "/bus";
    return std::nullopt;
}

std::string SessionBus::ValidUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            text.remove_prefix(1);
            // The continuation bytes of a broken sequence become part of its one replacement.
            while (!text.empty() && (static_cast<unsigned char>(text[0]) & 0xC0) == 0x80) text.remove_prefix(1);
        } else {
            valid.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return valid;
}

SessionBus::SessionBus(const std::string& address, std::chrono::milliseconds answerTimeout)
    : state_(std::make_shared<State>()) {
    state_->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state_->wake < 0) throw SessionBusError(std::string("No event descriptor: ") + std::strerror(errno));
    int result = sd_bus_new(&state_->bus);
    if (result < 0) throw SessionBusError(ErrorText("No session bus connection", result));
    if ((result = sd_bus_set_address(state_->bus, address.c_str())) < 0 ||
        (result = sd_bus_set_bus_client(state_->bus, 1)) < 0 ||
        (result = sd_bus_negotiate_creds(state_->bus, 1, SD_BUS_CREDS_UID)) < 0 ||
        (result = sd_bus_start(state_->bus)) < 0)
        throw SessionBusError(ErrorText("The session bus at \"" + address + "\" could not be reached", result));
    // The bus's hello answer names the connection; waiting for it here makes a bus that accepts the socket but
    // never answers a failure of the constructor, not of the thread, and within our own bound: sd-bus alone would
    // wait the minute and a half of its authentication time-out, with the owner's thread (a user interface's)
    // blocked all along. A connection that never came up is closed without a flush (State's destructor).
    const auto deadline = TimeHelper::Clock::System()->Steady() + answerTimeout;
    while ((result = sd_bus_is_ready(state_->bus)) == 0) {
        if ((result = sd_bus_process(state_->bus, nullptr)) < 0) break;
        if (result > 0) continue;
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - TimeHelper::Clock::System()->Steady());
        if (left.count() <= 0) {
            result = -ETIMEDOUT;
            break;
        }
        // Waited for in steps of at most a second, so the bound holds whatever the connection's own time-outs are.
        pollfd descriptor{};
        descriptor.fd = sd_bus_get_fd(state_->bus);
        const int events = sd_bus_get_events(state_->bus);
        descriptor.events = static_cast<short>(events < 0 ? POLLIN : events);
        const int waitMs = static_cast<int>(std::min<long long>((left.count() + 999) / 1000, 1000));
        if (descriptor.fd < 0 || (::poll(&descriptor, 1, waitMs) < 0 && errno != EINTR)) {
            result = descriptor.fd < 0 ? descriptor.fd : -errno;
            break;
        }
    }
    const char* unique = nullptr;
    if (result < 0 || (result = sd_bus_get_unique_name(state_->bus, &unique)) < 0)
        throw SessionBusError(ErrorText("The session bus at \"" + address + "\" did not answer", result));
}

SessionBus::~SessionBus() { Stop(); }

void SessionBus::Start(Work onStart, std::function<void()> onClosed) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->started || state_->stopping) return;
        state_->started = true;
    }
    const std::shared_ptr<State> state = state_;
    state_->thread = std::thread(
        [state, onStart = std::move(onStart), onClosed = std::move(onClosed)] { state->Run(onStart, onClosed); });
}

bool SessionBus::Post(Work work) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->ended || state_->stopping) return false;
        state_->queue.push_back(std::move(work));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(state_->wake, &one, sizeof one);
    return true;
}

void SessionBus::Stop() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        if (!state_->started) state_->ended = true;
    }
    state_->endedChanged.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(state_->wake, &one, sizeof one);
    if (!state_->thread.joinable()) return;
    // Called on the bus thread itself (its work released the owner), the thread cannot wait for itself: it ends
    // after this work on its own, and the state it holds outlives it; it is joined from another thread later.
    if (state_->thread.get_id() == std::this_thread::get_id()) {
        Ending().Add(std::move(state_->thread));
        return;
    }
    state_->thread.join();
}

bool SessionBus::Ended() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->ended;
}

void SessionBus::Wait() const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->endedChanged.wait(lock, [this] { return state_->ended; });
}

void SessionBus::SetErrorHandler(std::function<void(const std::string& text)> handler) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->errorHandler = std::move(handler);
}

std::string SessionBus::UniqueName() const {
    // Read once by the constructor, so the name is cached and the call touches no socket.
    const char* unique = nullptr;
    return sd_bus_get_unique_name(state_->bus, &unique) >= 0 && unique ? unique : "";
}

}  // namespace Platform
