/*
 * Stands in for the desktop's notification service on a given bus, recording what programs send
 * and letting tests play the user's part. Bus handlers write each call into a shared State under
 * its mutex and signal its condition variable; the test reads copies or waits for a number of
 * entries. In the other direction, tests post work to the bus connection, which emits the signals
 * for closing or for a chosen action. The constructor returns only after the object and the bus
 * name are in place, so programs under test should be started after it.
 */
#include "CorvaneTestSupport/TestNotificationServer.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <stdexcept>

namespace CorvaneTestSupport {

namespace {

// Serves as both the bus name and the interface name, which are the same for this service.
constexpr const char* Name = "org.freedesktop.Notifications";
constexpr const char* Path = "/org/freedesktop/Notifications";

// sd-bus calls report failure as a negative errno value, hence the sign change for strerror.
void CheckServer(int result, const std::string& what) {
    if (result < 0) throw std::runtime_error(what + ": " + std::strerror(-result));
}

}  // namespace

struct TestNotificationServer::State {
    // Filled before the bus starts and only read by the handler afterwards, so it needs no lock.
    std::vector<std::string> capabilities;
    std::mutex mutex;
    std::condition_variable changed;
    // Grows with every call, replacements included, and isn't shortened by a close.
    std::vector<RecordedNotification> notifications;
    std::vector<std::uint32_t> closes;
    std::uint32_t lastId = 0;

    static State& Of(void* userdata) { return *static_cast<State*>(userdata); }

    // Reads the arguments in the order of the declared signature "susssasa{sv}i", in four steps; a
    // message can only be read forwards, so even the unused hints must be skipped to reach the
    // timeout. A negative return makes sd-bus answer the caller with an error, and nothing is
    // recorded.
    static int Notify(sd_bus_message* call, void* userdata, sd_bus_error*) {
        State& state = Of(userdata);
        RecordedNotification record;
        const char* appName = nullptr;
        const char* appIcon = nullptr;
        const char* summary = nullptr;
        const char* body = nullptr;
        int r = sd_bus_message_read(call, "susss", &appName, &record.replacesId, &appIcon, &summary, &body);
        if (r < 0) return r;
        // The strings belong to the message, so they are copied into the record.
        record.appName = appName;
        record.appIcon = appIcon;
        record.summary = summary;
        record.body = body;
        char** actions = nullptr;
        if ((r = sd_bus_message_read_strv(call, &actions)) < 0) return r;
        // Unlike the strings above, this array and its entries are allocated for the caller and
        // have to be freed one by one. It can be null when there are no actions.
        for (char** entry = actions; entry && *entry; ++entry) {
            record.actions.emplace_back(*entry);
            std::free(*entry);
        }
        std::free(actions);
        if ((r = sd_bus_message_skip(call, "a{sv}")) < 0) return r;
        if ((r = sd_bus_message_read(call, "i", &record.expireTimeout)) < 0) return r;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            // A replacement keeps the id of a notification the server knows, as servers do.
            bool known = false;
            for (const RecordedNotification& earlier : state.notifications) known |= earlier.id == record.replacesId;
            // Two new notifications get ids 1 and 2. One that replaces 1 is stored as a further
            // record with id 1, and the next new one gets 3. Replacing an unknown id such as 9
            // yields a fresh id, while a closed one still counts as known.
            record.id = record.replacesId != 0 && known ? record.replacesId : ++state.lastId;
            state.notifications.push_back(record);
        }
        state.changed.notify_all();
        return sd_bus_reply_method_return(call, "u", record.id);
    }

    // Records any id, whether or not it was ever given out.
    static int Close(sd_bus_message* call, void* userdata, sd_bus_error*) {
        State& state = Of(userdata);
        std::uint32_t id = 0;
        const int r = sd_bus_message_read(call, "u", &id);
        if (r < 0) return r;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.closes.push_back(id);
        }
        state.changed.notify_all();
        // Sent before the reply, so the caller receives the signal ahead of the answer to its own
        // call. The 3 is the protocol's reason for a close requested through this method.
        sd_bus_emit_signal(sd_bus_message_get_bus(call), Path, Name, "NotificationClosed", "uu", id, 3u);
        return sd_bus_reply_method_return(call, "");
    }

    static int Capabilities(sd_bus_message* call, void* userdata, sd_bus_error*) {
        State& state = Of(userdata);
        sd_bus_message* reply = nullptr;
        int r = sd_bus_message_new_method_return(call, &reply);
        if (r < 0) return r;
        // From here r carries the first failure along: later steps are skipped, and the reply is
        // still released once at the end.
        r = sd_bus_message_open_container(reply, 'a', "s");
        for (const std::string& capability : state.capabilities)
            if (r >= 0) r = sd_bus_message_append(reply, "s", capability.c_str());
        if (r >= 0) r = sd_bus_message_close_container(reply);
        if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    }

    static int Information(sd_bus_message* call, void*, sd_bus_error*) {
        return sd_bus_reply_method_return(call, "ssss", "test-notifications", "Corvane tests", "1", "1.2");
    }
};

TestNotificationServer::TestNotificationServer(const std::string& busAddress, std::vector<std::string> capabilities)
    : state_(std::make_shared<State>()), bus_(std::make_unique<Platform::SessionBus>(busAddress)) {
    state_->capabilities = std::move(capabilities);
    // Static because sd-bus keeps a pointer to the table instead of copying it, so it must outlive
    // the connection.
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", State::Notify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("CloseNotification", "u", "", State::Close, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetCapabilities", "", "as", State::Capabilities, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetServerInformation", "", "ssss", State::Information, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_SIGNAL("NotificationClosed", "uu", 0),
        SD_BUS_SIGNAL("ActionInvoked", "us", 0),
        SD_BUS_VTABLE_END,
    };
    // Shared with the callback, because the constructor can give up after 20 seconds while the
    // callback may still run and set the value.
    auto started = std::make_shared<std::promise<std::string>>();
    std::future<std::string> ready = started->get_future();
    State* state = state_.get();
    bus_->Start([state, started](sd_bus* bus) {
        try {
            // The object is added before the name is requested, so a client that sees the name
            // appear finds the methods ready. With no flags, the request fails if another server
            // already owns the name.
            CheckServer(sd_bus_add_object_vtable(bus, nullptr, Path, Name, table, state), "The notification object");
            CheckServer(sd_bus_request_name(bus, Name, 0), "The notification server's name");
            started->set_value("");
        } catch (const std::exception& e) {
            // An exception can't cross to the constructor by itself, so its text travels through
            // the promise and is thrown again there.
            started->set_value(e.what());
        }
    });
    if (ready.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        throw std::runtime_error("The notification server did not start");
    const std::string error = ready.get();
    if (!error.empty()) throw std::runtime_error(error);
}

// The bus is stopped before the members go, because its handlers hold a plain pointer to the
// State.
TestNotificationServer::~TestNotificationServer() { bus_->Stop(); }

std::vector<RecordedNotification> TestNotificationServer::Notifications() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->notifications;
}

std::vector<std::uint32_t> TestNotificationServer::Closes() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->closes;
}

// Counts everything since the start, so to wait for one more, pass the number already seen plus
// one.
bool TestNotificationServer::WaitForNotifications(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->notifications.size() >= count; });
}

bool TestNotificationServer::WaitForCloses(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->closes.size() >= count; });
}

// Emits without looking at the records: the id needn't be known, and closes doesn't change, as it
// holds only what clients asked for. Values are captured by copy and the promise is shared,
// because the wait ends after 20 seconds even if the callback hasn't run yet.
void TestNotificationServer::Emit(std::uint32_t id, std::uint32_t reason) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> sent = done->get_future();
    if (!bus_->Post([id, reason, done](sd_bus* bus) {
            sd_bus_emit_signal(bus, Path, Name, "NotificationClosed", "uu", id, reason);
            done->set_value();
        }))
        throw std::runtime_error("The notification server's connection ended");
    sent.wait_for(std::chrono::seconds(20));
}

void TestNotificationServer::Expire(std::uint32_t id) { Emit(id, 1); }

void TestNotificationServer::Dismiss(std::uint32_t id) { Emit(id, 2); }

// The key isn't compared with the actions the notification offered, so a test can also send one
// that was never listed.
void TestNotificationServer::Invoke(std::uint32_t id, const std::string& key) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> sent = done->get_future();
    if (!bus_->Post([id, key, done](sd_bus* bus) {
            sd_bus_emit_signal(bus, Path, Name, "ActionInvoked", "us", id, key.c_str());
            done->set_value();
        }))
        throw std::runtime_error("The notification server's connection ended");
    sent.wait_for(std::chrono::seconds(20));
}

}  // namespace CorvaneTestSupport
