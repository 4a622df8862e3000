/*
 * Plays the part of a desktop panel: it owns the status notifier watcher's bus name, records the
 * items that register and the signals they send, and queries or drives their properties and menus.
 * Incoming calls and signals are stored in a shared State under its mutex, where tests read copies
 * or wait for a count. Outgoing calls go through one helper that runs them on the bus thread,
 * waits for the result and passes exceptions back to the test. A usual test waits for a
 * registration, uses the registered name as the service, asks for the menu path and then works on
 * the menu.
 */
#include "CorvaneTestSupport/TestPanel.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <stdexcept>

namespace CorvaneTestSupport {

namespace {

constexpr const char* watcher = "org.kde.StatusNotifierWatcher";
constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
constexpr const char* menuInterface = "com.canonical.dbusmenu";

void Check(int result, const std::string& what) {
    if (result < 0) throw std::runtime_error(what + ": " + std::strerror(-result));
}

}  // namespace

// Written by the bus handlers and read by test threads, so both lists are touched only with the
// mutex held. They only grow.
struct TestPanel::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> registrations;
    std::vector<std::string> signals;

    static int Register(sd_bus_message* call, void* userdata, sd_bus_error*) {
        State& state = *static_cast<State*>(userdata);
        const char* service = nullptr;
        const int r = sd_bus_message_read(call, "s", &service);
        if (r < 0) return r;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            // Stored exactly as the item sent it; the string belongs to the message and is copied
            // here.
            state.registrations.emplace_back(service);
        }
        state.changed.notify_all();
        return sd_bus_reply_method_return(call, "");
    }

    // Receives signals of both the item and the menu interface. Only the member name is kept, so
    // signals of the same name from two programs can't be told apart.
    static int Signal(sd_bus_message* message, void* userdata, sd_bus_error*) {
        State& state = *static_cast<State*>(userdata);
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.signals.emplace_back(sd_bus_message_get_member(message));
        }
        state.changed.notify_all();
        return 0;
    }
};

namespace {

// Runs the call on the panel's bus thread and waits for it.
template <typename T>
T OnBus(Platform::SessionBus& bus, std::function<T(sd_bus*)> call) {
    // The packaged_task hands the result or a thrown exception to the future, so errors surface in
    // the calling test. It can only be moved, and the shared pointer makes the posted lambda
    // copyable. Calling OnBus from the bus thread itself would make that thread wait for its own
    // work.
    auto task = std::make_shared<std::packaged_task<T(sd_bus*)>>(std::move(call));
    std::future<T> result = task->get_future();
    if (!bus.Post([task](sd_bus* connection) { (*task)(connection); }))
        throw std::runtime_error("The panel's bus connection ended");
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        throw std::runtime_error("The panel's call got no answer within 20 seconds");
    return result.get();
}

// A method call with its reply; throws with the bus error's text.
struct Reply {
    // Freed on every way out, also when a check throws. Strings read from a message point into it,
    // so they must be copied before this object goes. Releasing a null message does nothing.
    sd_bus_message* message = nullptr;
    ~Reply() { sd_bus_message_unref(message); }
};

void ThrowError(sd_bus_error& error, int result, const std::string& what) {
    // Built before the error is freed, as the message text belongs to it. Without a text from the
    // bus, the errno value is described instead.
    const std::string text = what + ": " + (error.message ? error.message : std::strerror(-result));
    sd_bus_error_free(&error);
    throw std::runtime_error(text);
}

}  // namespace

TestPanel::TestPanel(const std::string& busAddress)
    : state_(std::make_shared<State>()), bus_(std::make_unique<Platform::SessionBus>(busAddress)) {
    std::promise<std::string> started;
    std::future<std::string> ready = started.get_future();
    static const sd_bus_vtable watcherTable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", State::Register, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    State* state = state_.get();
    // The promise is a local captured by reference, which works because get() below waits without
    // a time limit. A limited wait would need a shared promise.
    bus_->Start([state, &started](sd_bus* bus) {
        try {
            // The name is requested last: an item may register as soon as it sees the watcher
            // appear, and by then the object and the signal matches must be in place.
            Check(sd_bus_add_object_vtable(bus, nullptr, "/StatusNotifierWatcher", watcher, watcherTable, state),
                  "The watcher object");
            for (const char* match : {"type='signal',interface='org.kde.StatusNotifierItem'",
                                      "type='signal',interface='com.canonical.dbusmenu'"})
                Check(sd_bus_add_match(bus, nullptr, match, State::Signal, state), "A signal match");
            Check(sd_bus_request_name(bus, watcher, 0), "The watcher's name");
            started.set_value("");
        } catch (const std::exception& e) {
            started.set_value(e.what());
        }
    });
    const std::string error = ready.get();
    if (!error.empty()) throw std::runtime_error(error);
}

// Stopped first, since the handlers use a plain pointer to the State that is released afterwards.
TestPanel::~TestPanel() { bus_->Stop(); }

std::vector<std::string> TestPanel::Registrations() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->registrations;
}

bool TestPanel::WaitForRegistrations(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->registrations.size() >= count; });
}

std::vector<std::string> TestPanel::Signals() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->signals;
}

// Counts matching signals since the panel started, not since the call. To wait for a second
// "NewIcon" after one has been seen, pass 2.
bool TestPanel::WaitForSignal(const std::string& member, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] {
        std::size_t seen = 0;
        for (const std::string& one : state_->signals) seen += one == member;
        return seen >= count;
    });
}

std::string TestPanel::ItemString(const std::string& service, const std::string& property) {
    return OnBus<std::string>(*bus_, [&](sd_bus* bus) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        char* value = nullptr;
        const int r = sd_bus_get_property_string(bus, service.c_str(), "/StatusNotifierItem", itemInterface,
                                                 property.c_str(), &error, &value);
        if (r < 0) ThrowError(error, r, property);
        // sd-bus allocates the value for the caller, so it is copied and then freed.
        std::string text = value;
        std::free(value);
        return text;
    });
}

// Read as type "o", an object path, which ItemString can't fetch because it asks for a plain
// string.
std::string TestPanel::ItemMenuPath(const std::string& service) {
    return OnBus<std::string>(*bus_, [&](sd_bus* bus) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        Reply reply;
        const int r = sd_bus_get_property(bus, service.c_str(), "/StatusNotifierItem", itemInterface, "Menu", &error,
                                          &reply.message, "o");
        if (r < 0) ThrowError(error, r, "Menu");
        const char* path = nullptr;
        Check(sd_bus_message_read(reply.message, "o", &path), "Menu");
        return std::string(path);
    });
}

std::string TestPanel::ItemToolTipTitle(const std::string& service) {
    return OnBus<std::string>(*bus_, [&](sd_bus* bus) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        Reply reply;
        const int r = sd_bus_get_property(bus, service.c_str(), "/StatusNotifierItem", itemInterface, "ToolTip",
                                          &error, &reply.message, "(sa(iiay)ss)");
        if (r < 0) ThrowError(error, r, "ToolTip");
        const char* icon = nullptr;
        const char* title = nullptr;
        const char* text = nullptr;
        // The tooltip is a structure of icon name, pixmaps, title and text. Its fields can only be
        // read in order, so the pixmaps are skipped to reach the title.
        Check(sd_bus_message_enter_container(reply.message, 'r', "sa(iiay)ss"), "ToolTip");
        Check(sd_bus_message_read(reply.message, "s", &icon), "ToolTip");
        Check(sd_bus_message_skip(reply.message, "a(iiay)"), "ToolTip");
        Check(sd_bus_message_read(reply.message, "ss", &title, &text), "ToolTip");
        return std::string(title);
    });
}

std::uint32_t TestPanel::MenuVersion(const std::string& service, const std::string& menuPath) {
    return OnBus<std::uint32_t>(*bus_, [&](sd_bus* bus) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        std::uint32_t version = 0;
        // The type code 'u' must agree with the 32-bit unsigned variable, since sd-bus writes the
        // value straight into its memory.
        const int r = sd_bus_get_property_trivial(bus, service.c_str(), menuPath.c_str(), menuInterface, "Version",
                                                  &error, 'u', &version);
        if (r < 0) ThrowError(error, r, "Version");
        return version;
    });
}

// Fits only methods that take two integers, which are always 10 and 20 here. The reply's content
// is dropped, but the call still waits for it, so an error from the item is thrown.
void TestPanel::CallItem(const std::string& service, const std::string& method) {
    OnBus<int>(*bus_, [&](sd_bus* bus) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd_bus_call_method(bus, service.c_str(), "/StatusNotifierItem", itemInterface, method.c_str(),
                                         &error, nullptr, "ii", 10, 20);
        if (r < 0) ThrowError(error, r, method);
        return 0;
    });
}

bool TestPanel::AboutToShow(const std::string& service, const std::string& menuPath, std::int32_t id) {
    return OnBus<bool>(*bus_, [&](sd_bus* bus) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        Reply reply;
        const int r = sd_bus_call_method(bus, service.c_str(), menuPath.c_str(), menuInterface, "AboutToShow", &error,
                                         &reply.message, "i", id);
        if (r < 0) ThrowError(error, r, "AboutToShow");
        // An int and not a bool, because sd-bus stores a D-Bus boolean as an int and would write
        // past a smaller variable.
        int needUpdate = 0;
        Check(sd_bus_message_read(reply.message, "b", &needUpdate), "AboutToShow");
        return needUpdate != 0;
    });
}

namespace {

// One (ia{sv}av) node: its properties into the item; its children appended to items.
void ReadNode(sd_bus_message* message, PanelMenuItem& item, std::vector<PanelMenuItem>& items) {
    Check(sd_bus_message_read(message, "i", &item.id), "layout id");
    Check(sd_bus_message_enter_container(message, 'a', "{sv}"), "layout properties");
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* name = nullptr;
        Check(sd_bus_message_read(message, "s", &name), "property name");
        const std::string property = name;
        const char* contents = nullptr;
        char type = 0;
        // The value is a variant, so its inner type is looked up first; contents is then needed to
        // enter it and to choose how to read it.
        Check(sd_bus_message_peek_type(message, &type, &contents), "property type");
        Check(sd_bus_message_enter_container(message, 'v', contents), "property value");
        if (!std::strcmp(contents, "s")) {
            const char* text = nullptr;
            Check(sd_bus_message_read(message, "s", &text), property);
            if (property == "label") item.label = text;
            if (property == "type") item.type = text;
            if (property == "toggle-type") item.toggleType = text;
        } else if (!std::strcmp(contents, "b")) {
            int flag = 0;
            Check(sd_bus_message_read(message, "b", &flag), property);
            if (property == "enabled") item.enabled = flag;
            if (property == "visible") item.visible = flag;
        } else if (!std::strcmp(contents, "i")) {
            std::int32_t number = 0;
            Check(sd_bus_message_read(message, "i", &number), property);
            if (property == "toggle-state") item.toggleState = number;
        } else {
            // Values of other types must still be consumed, because a container can't be left
            // while it has unread data.
            Check(sd_bus_message_skip(message, contents), property);
        }
        // Leaves the variant, then the dictionary entry, in the reverse order of entering.
        Check(sd_bus_message_exit_container(message), "property value");
        Check(sd_bus_message_exit_container(message), "property");
    }
    Check(sd_bus_message_exit_container(message), "layout properties");
    Check(sd_bus_message_enter_container(message, 'a', "v"), "layout children");
    while (sd_bus_message_enter_container(message, 'v', "(ia{sv}av)") > 0) {
        // Each child is wrapped in a variant, so there are two containers to enter and two to
        // leave around the recursive call.
        Check(sd_bus_message_enter_container(message, 'r', "ia{sv}av"), "layout child");
        PanelMenuItem child;
        ReadNode(message, child, items);
        items.push_back(child);
        Check(sd_bus_message_exit_container(message), "layout child");
        Check(sd_bus_message_exit_container(message), "layout child");
    }
    Check(sd_bus_message_exit_container(message), "layout children");
}

}  // namespace

PanelMenu TestPanel::GetLayout(const std::string& service, const std::string& menuPath) {
    return OnBus<PanelMenu>(*bus_, [&](sd_bus* bus) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        Reply reply;
        // Asks for the tree below id 0 with no depth limit (-1). The last 0 is the length of the
        // string array, meaning no choice of property names.
        const int r = sd_bus_call_method(bus, service.c_str(), menuPath.c_str(), menuInterface, "GetLayout", &error,
                                         &reply.message, "iias", 0, -1, 0);
        if (r < 0) ThrowError(error, r, "GetLayout");
        PanelMenu menu;
        Check(sd_bus_message_read(reply.message, "u", &menu.revision), "revision");
        Check(sd_bus_message_enter_container(reply.message, 'r', "ia{sv}av"), "layout");
        // Read only to reach its children: the root isn't added to menu.items, so a menu without
        // entries gives an empty list.
        PanelMenuItem root;
        ReadNode(reply.message, root, menu.items);
        return menu;
    });
}

void TestPanel::MenuEvent(const std::string& service, const std::string& menuPath, std::int32_t id,
                          const std::string& event) {
    OnBus<int>(*bus_, [&](sd_bus* bus) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        // The variant takes two arguments, its type "i" and the value 0, so six values stand for
        // the four letters of "isvu" together with the two counts of fixed data: id, event, type,
        // value and timestamp.
        const int r = sd_bus_call_method(bus, service.c_str(), menuPath.c_str(), menuInterface, "Event", &error,
                                         nullptr, "isvu", id, event.c_str(), "i", 0, 0u);
        if (r < 0) ThrowError(error, r, "Event");
        return 0;
    });
}

// Lets a test send arguments of its own making and see how the other side refuses them. A failed
// call is returned as the error's name, or "failed" if it has none, instead of being thrown; only
// a message that can't be built throws.
std::string TestPanel::RawCall(const std::string& service, const std::string& path, const std::string& interface,
                               const std::string& method, const std::function<int(sd_bus_message*)>& append) {
    return OnBus<std::string>(*bus_, [&](sd_bus* bus) {
        Reply call;
        Check(sd_bus_message_new_method_call(bus, &call.message, service.c_str(), path.c_str(), interface.c_str(),
                                             method.c_str()),
              method);
        // append has to follow the sd-bus convention of returning a negative errno value on
        // failure.
        Check(append(call.message), method + " arguments");
        sd_bus_error error = SD_BUS_ERROR_NULL;
        Reply reply;
        const int r = sd_bus_call(bus, call.message, 0, &error, &reply.message);
        // The name is copied before the error that owns it is freed on the next line.
        std::string name = r < 0 ? (error.name ? error.name : "failed") : "";
        sd_bus_error_free(&error);
        return name;
    });
}

}  // namespace CorvaneTestSupport
