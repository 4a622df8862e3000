#pragma once

#include "PlatformSessionBus/SessionBus.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneTestSupport {

// One menu item as a panel reads it from GetLayout.
struct PanelMenuItem {
    std::int32_t id = 0;
    std::string type;
    std::string label;
    bool enabled = true;
    bool visible = true;
    std::string toggleType;
    std::int32_t toggleState = -1;
};

struct PanelMenu {
    std::uint32_t revision = 0;
    std::vector<PanelMenuItem> items;
};

// The desktop's panel, as far as a tray icon meets it on the bus: it owns the watcher's name, records the items
// that register with it and the signals they send, and calls an item and its menu as a panel would. Every call
// waits for its answer (up to 20 seconds) and throws std::runtime_error with the bus's error.
class TestPanel {
public:
    explicit TestPanel(const std::string& busAddress);
    ~TestPanel();
    TestPanel(const TestPanel&) = delete;
    TestPanel& operator=(const TestPanel&) = delete;

    // The service names registered with this panel, in order.
    std::vector<std::string> Registrations();
    bool WaitForRegistrations(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Member names of the item and menu signals received (any sender), in order, e.g. "NewIcon", "LayoutUpdated".
    std::vector<std::string> Signals();
    bool WaitForSignal(const std::string& member, std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

    std::string ItemString(const std::string& service, const std::string& property);
    std::string ItemMenuPath(const std::string& service);
    // The tooltip's title.
    std::string ItemToolTipTitle(const std::string& service);
    std::uint32_t MenuVersion(const std::string& service, const std::string& menuPath);
    // Activate, SecondaryActivate, ContextMenu, with a position.
    void CallItem(const std::string& service, const std::string& method);
    bool AboutToShow(const std::string& service, const std::string& menuPath, std::int32_t id);
    PanelMenu GetLayout(const std::string& service, const std::string& menuPath);
    // Event(id, event, int32 0, timestamp 0).
    void MenuEvent(const std::string& service, const std::string& menuPath, std::int32_t id, const std::string& event);

    // Any call, its arguments written by append: the error's name, or "" when it succeeded (a fuzzer's tool).
    std::string RawCall(const std::string& service, const std::string& path, const std::string& interface,
                        const std::string& method, const std::function<int(sd_bus_message*)>& append);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<Platform::SessionBus> bus_;
};

}  // namespace CorvaneTestSupport
