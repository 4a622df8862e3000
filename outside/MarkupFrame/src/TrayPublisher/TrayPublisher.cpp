// The tray icon's status-notifier item on the session bus: its properties, its menu and the bus's calls into it.
// It stays whole because the bus's vtable callbacks, the served state they share and the connection's life (join,
// withdraw, register again when the watcher returns) are one object seen from the bus; parts of it apart would each
// need the whole served state.

#include "TrayPublisher.h"

#include "ExceptionText.h"
#include "FactoryState.h"
#include "Logger/Log.h"
#include "Node.h"
#include "PlatformSessionBus/SessionBus.h"
#include "StringHelper/StringHelper.h"
#include "TrayImpl.h"
#include "UserActions.h"

#include <boost/filesystem/operations.hpp>

#include <cstring>
#include <functional>

#include <unistd.h>

namespace MarkupFrame {
namespace Detail {

namespace {

using Platform::SessionBus;

constexpr const char* itemPath = "/StatusNotifierItem";
constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
constexpr const char* menuPath = "/MenuBar";
constexpr const char* menuInterface = "com.canonical.dbusmenu";
constexpr const char* watcherName = "org.kde.StatusNotifierWatcher";

void Log(std::uint32_t level, const std::string& text) {
    CORVANE_LOG(L"MarkupFrame", level, StringHelper::ToWide(text));
}

// A label as the panel reads it: an underscore marks a mnemonic there, so the page's own ones are doubled; white
// space runs become one space.
std::string MenuLabel(const std::string& text) {
    std::string label;
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !label.empty();
            continue;
        }
        if (space) label += ' ';
        space = false;
        label += c;
        if (c == '_') label += '_';
    }
    return SessionBus::ValidUtf8(label);
}

bool Flagged(const std::shared_ptr<Node>& node, const std::shared_ptr<Node>& root, const char* attribute) {
    for (std::shared_ptr<Node> step = node; step; step = step->parent.lock()) {
        if (step->HasAttribute(attribute)) return true;
        if (step == root) break;
    }
    return false;
}

bool Checked(const Node& node) { return node.HasAttribute("checked") || node.Attribute("aria-checked") == "true"; }

std::string InstallIconFolder() {
    boost::system::error_code error;
    const boost::filesystem::path program = boost::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (program.parent_path() / "share" / "icons").string();
}

}  // namespace

bool TrayMenuItem::operator==(const TrayMenuItem& other) const {
    return id == other.id && type == other.type && label == other.label && enabled == other.enabled &&
           visible == other.visible && toggleType == other.toggleType && toggleState == other.toggleState;
}

std::string TrayIconName(std::uint32_t resourceId) {
    switch (resourceId) {
        case 103:
            return "corvane-tray-active";
        case 104:
            return "corvane-tray-inactive";
        case 105:
            return "corvane-tray-attention";
        default:
            return "corvane-icon-" + std::to_string(resourceId);
    }
}

const char* TrayStatus(const TraySnapshot& snapshot) {
    if (!snapshot.shown) return "Passive";
    // The panel draws an item that asks for attention apart; the program asks with its attention icon.
    return TrayIconName(snapshot.iconId) == "corvane-tray-attention" ? "NeedsAttention" : "Active";
}

std::string TrayPublisher::ServiceName() { return "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1"; }

// What the bus thread serves: the latest snapshot with its menu revision, and the way back to the loop.
struct TrayServed {
    std::weak_ptr<FactoryState> state;
    std::string serviceName;
    std::string iconThemePath;
    TraySnapshot snapshot;
    std::uint32_t revision = 1;
    // Loop's thread: the menu's elements by id (what a click names).
    std::shared_ptr<std::map<std::int32_t, std::weak_ptr<Node>>> nodes;
    sd_bus* bus = nullptr;

    // Hands work to the loop; dropped once the factory is gone.
    void ToLoop(std::function<void(FactoryState&)> work) const {
        const std::shared_ptr<FactoryState> factory = state.lock();
        if (!factory) return;
        const std::weak_ptr<FactoryState> weak = state;
        factory->Post([weak, work = std::move(work)] {
            if (const std::shared_ptr<FactoryState> live = weak.lock()) work(*live);
        });
    }

    void Notify(TrayNotification notification) const {
        ToLoop([notification](FactoryState& factory) { RaiseTrayNotification(factory, 0, notification); });
    }

    void Click(std::int32_t id) const {
        const auto nodes = this->nodes;
        ToLoop([nodes, id](FactoryState& factory) {
            const auto found = nodes->find(id);
            const std::shared_ptr<Node> node = found == nodes->end() ? nullptr : found->second.lock();
            const std::vector<std::shared_ptr<TrayData>> trays = factory.Trays();
            if (!node || trays.empty()) return;
            TrayData& tray = *trays.front();
            // The panel shows the menu on its own: a click there is a click in the open menu.
            const bool opened = !tray.menu && tray.namedMenu && IsAncestorOrSelf(tray.namedMenu.get(), *node);
            if (opened) tray.menu = tray.namedMenu;
            if (!UserActions(factory).Click(node) && opened) tray.menu.reset();
        });
    }

    void Register() {
        const int result = sd_bus_call_method_async(
            bus, nullptr, watcherName, "/StatusNotifierWatcher", watcherName, "RegisterStatusNotifierItem",
            [](sd_bus_message* reply, void*, sd_bus_error*) {
                if (sd_bus_message_is_method_error(reply, nullptr))
                    Log(Logger::LevelWarning, std::string("The panel refused the icon: ") +
                                                  sd_bus_message_get_error(reply)->message);
                return 0;
            },
            nullptr, "s", serviceName.c_str());
        // No watcher yet is the usual case at the session's start: the name's appearance registers the icon.
        if (result < 0) Log(Logger::LevelWarning, std::string("No registration: ") + std::strerror(-result));
    }

    static TrayServed& Of(void* userdata) { return *static_cast<TrayServed*>(userdata); }

    // Item properties.
    static int String(sd_bus* bus, const char*, const char*, const char* property, sd_bus_message* reply,
                      void* userdata, sd_bus_error*) {
        TrayServed& served = Of(userdata);
        (void)bus;
        std::string value;
        if (!std::strcmp(property, "Category")) value = "ApplicationStatus";
        else if (!std::strcmp(property, "Id")) value = "CorvaneTray";
        else if (!std::strcmp(property, "Title")) value = served.snapshot.toolTip;
        else if (!std::strcmp(property, "Status")) value = TrayStatus(served.snapshot);
        else if (!std::strcmp(property, "IconName")) value = TrayIconName(served.snapshot.iconId);
        else if (!std::strcmp(property, "IconThemePath")) value = served.iconThemePath;
        return sd_bus_message_append(reply, "s", value.c_str());
    }
    static int Menu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "o", menuPath);
    }
    static int NoMenuOnly(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                          sd_bus_error*) {
        return sd_bus_message_append(reply, "b", 0);
    }
    static int WindowId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "i", 0);
    }
    static int ToolTip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                       sd_bus_error*) {
        TrayServed& served = Of(userdata);
        return sd_bus_message_append(reply, "(sa(iiay)ss)", TrayIconName(served.snapshot.iconId).c_str(), 0,
                                     served.snapshot.toolTip.c_str(), "");
    }

    // Item methods: the panel's clicks.
    static int Activate(sd_bus_message* call, void* userdata, sd_bus_error*) {
        Of(userdata).Notify(TrayNotification::LeftButtonDoubleClick);
        return sd_bus_reply_method_return(call, "");
    }
    static int SecondaryActivate(sd_bus_message* call, void* userdata, sd_bus_error*) {
        Of(userdata).Notify(TrayNotification::LeftButtonClick);
        return sd_bus_reply_method_return(call, "");
    }
    static int ContextMenu(sd_bus_message* call, void* userdata, sd_bus_error*) {
        Of(userdata).Notify(TrayNotification::RightButtonClick);
        return sd_bus_reply_method_return(call, "");
    }
    static int Scroll(sd_bus_message* call, void*, sd_bus_error*) { return sd_bus_reply_method_return(call, ""); }

    // Menu properties.
    static int Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "u", 3u);
    }
    static int MenuString(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void*,
                          sd_bus_error*) {
        return sd_bus_message_append(reply, "s", !std::strcmp(property, "TextDirection") ? "ltr" : "normal");
    }
    static int ThemePaths(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                          sd_bus_error*) {
        return sd_bus_message_append(reply, "as", 1, Of(userdata).iconThemePath.c_str());
    }

    const TrayMenuItem* Item(std::int32_t id) const {
        for (const TrayMenuItem& item : snapshot.menu)
            if (item.id == id) return &item;
        return nullptr;
    }

    static bool Wanted(const std::vector<std::string>& names, const char* name) {
        if (names.empty()) return true;
        for (const std::string& one : names)
            if (one == name) return true;
        return false;
    }

    // a{sv} of one item, or of the root (id 0, null item).
    static int AppendProperties(sd_bus_message* reply, const TrayMenuItem* item, const std::vector<std::string>& names) {
        int r = sd_bus_message_open_container(reply, 'a', "{sv}");
        if (r < 0) return r;
        const auto add = [&](const char* name, const char* type, auto value) {
            if (r < 0 || !Wanted(names, name)) return;
            r = sd_bus_message_append(reply, "{sv}", name, type, value);
        };
        if (!item) {
            add("children-display", "s", "submenu");
        } else {
            if (item->type != "standard") add("type", "s", item->type.c_str());
            add("label", "s", item->label.c_str());
            add("enabled", "b", static_cast<int>(item->enabled));
            add("visible", "b", static_cast<int>(item->visible));
            if (!item->toggleType.empty()) {
                add("toggle-type", "s", item->toggleType.c_str());
                add("toggle-state", "i", item->toggleState);
            }
        }
        if (r < 0) return r;
        return sd_bus_message_close_container(reply);
    }

    static int ReadNames(sd_bus_message* call, std::vector<std::string>& names) {
        int r = sd_bus_message_enter_container(call, 'a', "s");
        if (r < 0) return r;
        const char* name = nullptr;
        while ((r = sd_bus_message_read(call, "s", &name)) > 0) names.emplace_back(name);
        if (r < 0) return r;
        return sd_bus_message_exit_container(call);
    }

    static int GetLayout(sd_bus_message* call, void* userdata, sd_bus_error* error) {
        TrayServed& served = Of(userdata);
        std::int32_t parent = 0;
        std::int32_t depth = 0;
        int r = sd_bus_message_read(call, "ii", &parent, &depth);
        if (r < 0) return r;
        std::vector<std::string> names;
        if ((r = ReadNames(call, names)) < 0) return r;
        const TrayMenuItem* item = parent == 0 ? nullptr : served.Item(parent);
        if (parent != 0 && !item)
            return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "No menu item %d", parent);

        sd_bus_message* reply = nullptr;
        if ((r = sd_bus_message_new_method_return(call, &reply)) < 0) return r;
        const auto build = [&]() -> int {
            int b = sd_bus_message_append(reply, "u", served.revision);
            if (b < 0) return b;
            if ((b = sd_bus_message_open_container(reply, 'r', "ia{sv}av")) < 0) return b;
            if ((b = sd_bus_message_append(reply, "i", parent)) < 0) return b;
            if ((b = AppendProperties(reply, item, names)) < 0) return b;
            if ((b = sd_bus_message_open_container(reply, 'a', "v")) < 0) return b;
            // The menu is flat: the root holds every item, and items hold none.
            if (parent == 0 && depth != 0) {
                for (const TrayMenuItem& child : served.snapshot.menu) {
                    if ((b = sd_bus_message_open_container(reply, 'v', "(ia{sv}av)")) < 0) return b;
                    if ((b = sd_bus_message_open_container(reply, 'r', "ia{sv}av")) < 0) return b;
                    if ((b = sd_bus_message_append(reply, "i", child.id)) < 0) return b;
                    if ((b = AppendProperties(reply, &child, names)) < 0) return b;
                    if ((b = sd_bus_message_append(reply, "av", 0)) < 0) return b;
                    if ((b = sd_bus_message_close_container(reply)) < 0) return b;
                    if ((b = sd_bus_message_close_container(reply)) < 0) return b;
                }
            }
            if ((b = sd_bus_message_close_container(reply)) < 0) return b;
            return sd_bus_message_close_container(reply);
        };
        r = build();
        if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    }

    static int GetGroupProperties(sd_bus_message* call, void* userdata, sd_bus_error*) {
        TrayServed& served = Of(userdata);
        std::vector<std::int32_t> ids;
        int r = sd_bus_message_enter_container(call, 'a', "i");
        if (r < 0) return r;
        std::int32_t id = 0;
        while ((r = sd_bus_message_read(call, "i", &id)) > 0) ids.push_back(id);
        if (r < 0 || (r = sd_bus_message_exit_container(call)) < 0) return r;
        std::vector<std::string> names;
        if ((r = ReadNames(call, names)) < 0) return r;
        sd_bus_message* reply = nullptr;
        if ((r = sd_bus_message_new_method_return(call, &reply)) < 0) return r;
        r = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
        for (const std::int32_t one : ids) {
            const TrayMenuItem* item = one == 0 ? nullptr : served.Item(one);
            if (r < 0 || (one != 0 && !item)) continue;
            if ((r = sd_bus_message_open_container(reply, 'r', "ia{sv}")) < 0) break;
            if ((r = sd_bus_message_append(reply, "i", one)) < 0) break;
            if ((r = AppendProperties(reply, item, names)) < 0) break;
            r = sd_bus_message_close_container(reply);
        }
        if (r >= 0) r = sd_bus_message_close_container(reply);
        if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    }

    static int GetProperty(sd_bus_message* call, void* userdata, sd_bus_error* error) {
        TrayServed& served = Of(userdata);
        std::int32_t id = 0;
        const char* name = nullptr;
        int r = sd_bus_message_read(call, "is", &id, &name);
        if (r < 0) return r;
        const TrayMenuItem* item = served.Item(id);
        if (!item) return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "No menu item %d", id);
        const std::string property = name;
        if (property == "label") return sd_bus_reply_method_return(call, "v", "s", item->label.c_str());
        if (property == "enabled") return sd_bus_reply_method_return(call, "v", "b", static_cast<int>(item->enabled));
        if (property == "visible") return sd_bus_reply_method_return(call, "v", "b", static_cast<int>(item->visible));
        if (property == "type") return sd_bus_reply_method_return(call, "v", "s", item->type.c_str());
        if (property == "toggle-type" && !item->toggleType.empty())
            return sd_bus_reply_method_return(call, "v", "s", item->toggleType.c_str());
        if (property == "toggle-state" && !item->toggleType.empty())
            return sd_bus_reply_method_return(call, "v", "i", item->toggleState);
        return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "No such property");
    }

    // Only "clicked" does something; "hovered", "opened" and "closed" are accepted and ignored.
    void MenuEvent(std::int32_t id, const char* event) const {
        if (!std::strcmp(event, "clicked") && id != 0) Click(id);
    }

    static int Event(sd_bus_message* call, void* userdata, sd_bus_error* error) {
        std::int32_t id = 0;
        const char* event = nullptr;
        int r = sd_bus_message_read(call, "is", &id, &event);
        if (r < 0) return r;
        if (id != 0 && !Of(userdata).Item(id))
            return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "No menu item %d", id);
        Of(userdata).MenuEvent(id, event);
        return sd_bus_reply_method_return(call, "");
    }

    static int EventGroup(sd_bus_message* call, void* userdata, sd_bus_error*) {
        TrayServed& served = Of(userdata);
        std::vector<std::int32_t> unknown;
        int r = sd_bus_message_enter_container(call, 'a', "(isvu)");
        if (r < 0) return r;
        while ((r = sd_bus_message_enter_container(call, 'r', "isvu")) > 0) {
            std::int32_t id = 0;
            const char* event = nullptr;
            if ((r = sd_bus_message_read(call, "is", &id, &event)) < 0) return r;
            if ((r = sd_bus_message_skip(call, "vu")) < 0) return r;
            if ((r = sd_bus_message_exit_container(call)) < 0) return r;
            if (id != 0 && !served.Item(id)) unknown.push_back(id);
            else served.MenuEvent(id, event);
        }
        if (r < 0) return r;
        sd_bus_message* reply = nullptr;
        if ((r = sd_bus_message_new_method_return(call, &reply)) < 0) return r;
        r = sd_bus_message_append_array(reply, 'i', unknown.data(), unknown.size() * sizeof(std::int32_t));
        if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    }

    // The root's opening is the icon's menu request: the program refreshes and opens its menu; what changes comes
    // as LayoutUpdated.
    static int AboutToShow(sd_bus_message* call, void* userdata, sd_bus_error*) {
        std::int32_t id = 0;
        const int r = sd_bus_message_read(call, "i", &id);
        if (r < 0) return r;
        if (id == 0) Of(userdata).Notify(TrayNotification::RightButtonClick);
        return sd_bus_reply_method_return(call, "b", 0);
    }

    static int AboutToShowGroup(sd_bus_message* call, void* userdata, sd_bus_error*) {
        int r = sd_bus_message_enter_container(call, 'a', "i");
        if (r < 0) return r;
        std::int32_t id = 0;
        bool root = false;
        while ((r = sd_bus_message_read(call, "i", &id)) > 0) root = root || id == 0;
        if (r < 0) return r;
        if (root) Of(userdata).Notify(TrayNotification::RightButtonClick);
        return sd_bus_reply_method_return(call, "aiai", 0, 0);
    }

    // A new snapshot from the loop: the signals of what changed.
    void Take(TraySnapshot next) {
        const bool icon = next.iconId != snapshot.iconId;
        const bool toolTip = next.toolTip != snapshot.toolTip;
        const bool status = std::strcmp(TrayStatus(next), TrayStatus(snapshot)) != 0;
        const bool menu = !(next.menu == snapshot.menu);
        snapshot = std::move(next);
        if (icon) sd_bus_emit_signal(bus, itemPath, itemInterface, "NewIcon", "");
        if (toolTip) {
            sd_bus_emit_signal(bus, itemPath, itemInterface, "NewTitle", "");
            sd_bus_emit_signal(bus, itemPath, itemInterface, "NewToolTip", "");
        }
        if (status)
            sd_bus_emit_signal(bus, itemPath, itemInterface, "NewStatus", "s", TrayStatus(snapshot));
        if (menu) {
            ++revision;
            sd_bus_emit_signal(bus, menuPath, menuInterface, "LayoutUpdated", "ui", revision, 0);
        }
    }
};

namespace {

const sd_bus_vtable itemTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", TrayServed::String, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", TrayServed::String, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", TrayServed::String, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Status", "s", TrayServed::String, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("WindowId", "i", TrayServed::WindowId, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", TrayServed::String, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("IconThemePath", "s", TrayServed::String, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", TrayServed::ToolTip, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("ItemIsMenu", "b", TrayServed::NoMenuOnly, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", TrayServed::Menu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Activate", "ii", "", TrayServed::Activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", TrayServed::SecondaryActivate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ContextMenu", "ii", "", TrayServed::ContextMenu, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", TrayServed::Scroll, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable menuTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "u", TrayServed::Version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", TrayServed::MenuString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", TrayServed::MenuString, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", TrayServed::ThemePaths, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", TrayServed::GetLayout, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", TrayServed::GetGroupProperties,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetProperty", "is", "v", TrayServed::GetProperty, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Event", "isvu", "", TrayServed::Event, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", TrayServed::EventGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShow", "i", "b", TrayServed::AboutToShow, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", TrayServed::AboutToShowGroup, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END,
};

// A watcher appeared (the panel started, or started again): the icon registers with it.
int WatcherOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
    const char* name = nullptr;
    const char* previous = nullptr;
    const char* owner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &previous, &owner) < 0) return 0;
    // Every name's change reaches here (the icon's own name among them): only the watcher's new owner counts.
    if (!name || std::strcmp(name, watcherName) != 0) return 0;
    if (owner && *owner) static_cast<TrayServed*>(userdata)->Register();
    return 0;
}

}  // namespace

TrayPublisher::TrayPublisher(const std::shared_ptr<FactoryState>& state)
    : state_(state), nodes_(std::make_shared<std::map<std::int32_t, std::weak_ptr<Node>>>()) {}

TrayPublisher::~TrayPublisher() { Stop(); }

void TrayPublisher::LoopStarted() {}

void TrayPublisher::LoopEnded() { Stop(); }

void TrayPublisher::Stop() {
    std::shared_ptr<Platform::SessionBus> bus;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bus.swap(bus_);
    }
    if (bus) bus->Stop();
}

void TrayPublisher::Withdraw() {
    Stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        served_.reset();
    }
    published_.reset();
    connectTried_ = false;
    ids_.clear();
    nodes_->clear();
}

TraySnapshot TrayPublisher::Compose() {
    TraySnapshot snapshot;
    const std::shared_ptr<FactoryState> state = state_.lock();
    if (!state) return snapshot;
    const std::vector<std::shared_ptr<TrayData>> trays = state->Trays();
    if (trays.empty()) return snapshot;
    const TrayData& tray = *trays.front();
    snapshot.shown = tray.shown;
    snapshot.iconId = tray.iconId;
    snapshot.toolTip = SessionBus::ValidUtf8(StringHelper::ToNarrow(tray.toolTip));
    // Only the elements of the menu now keep their ids (and their entries), so neither table outgrows the menu.
    std::map<std::uint64_t, std::int32_t> ids;
    nodes_->clear();
    const std::shared_ptr<Node> root = tray.namedMenu;
    if (!root) {
        ids_.clear();
        return snapshot;
    }
    VisitElements(root, false, [&](const std::shared_ptr<Node>& node) {
        const std::string role = node->Attribute("role");
        TrayMenuItem item;
        if (role == "separator") {
            item.type = "separator";
        } else if (role == "menuitem" || role == "menuitemcheckbox" || role == "menuitemradio") {
            // An item the program hides keeps its label for when it shows again; hidden parts inside it are left out.
            std::string text;
            for (const std::shared_ptr<Node>& child : node->children) text += TextContent(*child, true);
            item.label = MenuLabel(text);
            if (role != "menuitem") {
                item.toggleType = role == "menuitemcheckbox" ? "checkmark" : "radio";
                item.toggleState = Checked(*node) ? 1 : 0;
            }
        } else {
            return true;
        }
        const auto known = ids_.find(node->handle);
        item.id = known != ids_.end() ? known->second : nextId_++;
        ids[node->handle] = item.id;
        (*nodes_)[item.id] = node;
        item.enabled = !Flagged(node, root, "disabled");
        item.visible = !Flagged(node, root, "hidden");
        snapshot.menu.push_back(std::move(item));
        return true;
    });
    ids_.swap(ids);
    return snapshot;
}

bool TrayPublisher::Connect() {
    if (connectTried_) {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<bool>(bus_);
    }
    connectTried_ = true;
    const std::optional<std::string> address = SessionBus::Address();
    if (!address) {
        Log(Logger::LevelWarning, "No session bus is named: the icon is not shown on the desktop");
        return false;
    }
    std::shared_ptr<SessionBus> bus;
    try {
        bus = std::make_shared<SessionBus>(*address);
    } catch (const Platform::SessionBusError& e) {
        Log(Logger::LevelWarning, std::string(e.what()) + ": the icon is not shown on the desktop");
        return false;
    }
    bus->SetErrorHandler([](const std::string& text) { Log(Logger::LevelError, text); });
    auto served = std::make_shared<TrayServed>();
    served->state = state_;
    served->serviceName = ServiceName();
    served->iconThemePath = InstallIconFolder();
    served->nodes = nodes_;
    const std::weak_ptr<FactoryState> weak = state_;
    bus->Start(
        [served](sd_bus* connection) {
            served->bus = connection;
            void* userdata = served.get();
            int r = sd_bus_add_object_vtable(connection, nullptr, itemPath, itemInterface, itemTable, userdata);
            if (r >= 0) r = sd_bus_add_object_vtable(connection, nullptr, menuPath, menuInterface, menuTable, userdata);
            if (r < 0) throw std::runtime_error(std::string("The icon's objects: ") + std::strerror(-r));
            r = sd_bus_match_signal(connection, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "NameOwnerChanged", WatcherOwnerChanged, userdata);
            // The match is narrowed to the watcher's name by the handler, so the bus sends every owner change.
            if (r < 0) throw std::runtime_error(std::string("The watcher's match: ") + std::strerror(-r));
            r = sd_bus_request_name(connection, served->serviceName.c_str(), 0);
            if (r < 0) throw std::runtime_error("The icon's name " + served->serviceName + ": " + std::strerror(-r));
            served->Register();
        },
        [weak] {
            Log(Logger::LevelInfo, "The session bus closed the connection: the session ended");
            if (const std::shared_ptr<FactoryState> state = weak.lock()) state->Loop()->Quit();
        });
    std::lock_guard<std::mutex> lock(mutex_);
    bus_ = bus;
    served_ = served;
    return true;
}

void TrayPublisher::ModelMayHaveChanged() {
    const std::shared_ptr<FactoryState> state = state_.lock();
    if (!state) return;
    if (state->Trays().empty()) {
        // The icon is gone: its item leaves the bus with the connection (the panel drops it as the name goes),
        // rather than stay there with the last menu and clicks that reach nothing; an icon shown later is
        // published anew, on the session bus named then.
        if (published_) Withdraw();
        return;
    }
    TraySnapshot snapshot = Compose();
    if (published_ && published_->shown == snapshot.shown && published_->iconId == snapshot.iconId &&
        published_->toolTip == snapshot.toolTip && published_->menu == snapshot.menu)
        return;
    // Reached once an icon is first shown, so a program whose icon never shows never touches the bus.
    if (!published_ && !snapshot.shown) return;
    published_ = snapshot;
    if (!Connect()) return;
    std::shared_ptr<SessionBus> bus;
    std::shared_ptr<TrayServed> served;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bus = bus_;
        served = served_;
    }
    if (bus) bus->Post([served, snapshot = std::move(snapshot)](sd_bus*) mutable { served->Take(std::move(snapshot)); });
}

}  // namespace Detail
}  // namespace MarkupFrame
