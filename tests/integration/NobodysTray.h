#pragma once

#include "BrowserRoad.h"
#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestPanel.h"
#include "CorvaneTestSupport/Wait.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace IntegrationTests {

// The menu of a tray of nobody's (the program `tray`) on a session bus of the test's own, as the panel reads it,
// once `drawn` holds of its items (the menu is drawn once the tray has asked the service what its user may do): its
// items, or none and `failure` saying what went wrong (the icon not registered, the menu never as `drawn` wants
// within 30 s: the items last seen are given then).
inline std::vector<CorvaneTestSupport::PanelMenuItem> NobodysTrayMenu(
    const boost::filesystem::path& tray,
    const std::function<bool(const std::vector<CorvaneTestSupport::PanelMenuItem>&)>& drawn, std::string& failure) {
    using namespace std::chrono_literals;
    const CorvaneTestSupport::TemporaryFolder session;
    const boost::filesystem::path runtime = session.Path() / "runtime";
    boost::filesystem::create_directories(runtime);
    ::chmod(session.Path().c_str(), 0755);
    GiveToNobody(runtime);
    ::chmod(runtime.c_str(), 0700);
    CorvaneTestSupport::PrivateSessionBus bus(std::vector<std::string>{"nobody"});
    CorvaneTestSupport::TestPanel panel(bus.Address());
    StartedProcess program(StartAsNobody(
        tray, {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), "XDG_RUNTIME_DIR=" + runtime.string(), "LANG=C.UTF-8"}));
    if (!panel.WaitForRegistrations(1, 30s)) {
        failure = "the tray's icon did not register";
        return {};
    }
    const std::string item = panel.Registrations().front();
    std::vector<CorvaneTestSupport::PanelMenuItem> seen;
    const bool settled = CorvaneTestSupport::PollUntil(
        [&] {
            try {
                seen = panel.GetLayout(item, "/MenuBar").items;
            } catch (const std::exception&) {
                // Not on the bus yet.
                return false;
            }
            return drawn(seen);
        },
        30s);
    if (!settled) failure = "the tray's menu was not drawn as awaited";
    return seen;
}

// "<label>|enabled" or "<label>|disabled" of each visible item, joined with ", ".
inline std::string MenuText(const std::vector<CorvaneTestSupport::PanelMenuItem>& items) {
    std::string text;
    for (const auto& entry : items)
        if (entry.visible && !entry.label.empty())
            text += (text.empty() ? "" : ", ") + entry.label + "|" + (entry.enabled ? "enabled" : "disabled");
    return text;
}

}  // namespace IntegrationTests
