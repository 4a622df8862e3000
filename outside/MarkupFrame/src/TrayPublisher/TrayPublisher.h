#pragma once

#include "ViewModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class SessionBus;
}

namespace MarkupFrame {
namespace Detail {

class FactoryState;
struct Node;
struct TrayServed;

// One item of the icon's menu as the session's panel is given it.
struct TrayMenuItem {
    std::int32_t id = 0;
    // "standard" or "separator".
    std::string type = "standard";
    std::string label;
    bool enabled = true;
    bool visible = true;
    // "", "checkmark" or "radio"; the state 0 or 1.
    std::string toggleType;
    std::int32_t toggleState = 0;

    bool operator==(const TrayMenuItem& other) const;
};

// What the icon shows at one moment: made on the loop's thread, served by the bus thread.
struct TraySnapshot {
    bool shown = false;
    std::uint32_t iconId = 0;
    std::string toolTip;
    std::vector<TrayMenuItem> menu;
};

// The icon name of a resource id: the program's two icons by their names in the icon theme, any other id by a
// name made from it.
std::string TrayIconName(std::uint32_t resourceId);
// The item's status: "Passive" while the icon is hidden, "NeedsAttention" while it shows the attention icon,
// "Active" otherwise.
const char* TrayStatus(const TraySnapshot& snapshot);

// Publishes the factory's first live icon on the session bus as a status-notifier item ("/StatusNotifierItem")
// with its menu ("/MenuBar", dbusmenu version 3), and registers it with the panel's watcher (again whenever a
// watcher appears). The loop's thread makes the snapshots (ModelMayHaveChanged); the bus thread serves the latest
// one and hands what the panel does back to the loop through the same units as the test driver's RaiseTrayEvent
// and Click. The bus is reached when an icon is first shown; no bus is logged once and leaves the icon local. When
// the last icon goes, its item leaves the bus, and the next icon shown is published anew.
// When the bus closes the connection, the loop ends: the session is over.
class TrayPublisher : public IViewObserver {
  public:
    explicit TrayPublisher(const std::shared_ptr<FactoryState>& state);
    ~TrayPublisher() override;

    void LoopStarted() override;
    void ModelMayHaveChanged() override;
    void LoopEnded() override;

    // The item's bus name: "org.kde.StatusNotifierItem-<pid>-1".
    static std::string ServiceName();

  private:
    TraySnapshot Compose();
    bool Connect();
    void Stop();
    // The item off the bus once no icon lives; the next icon shown connects again.
    void Withdraw();

    const std::weak_ptr<FactoryState> state_;
    bool connectTried_ = false;
    std::optional<TraySnapshot> published_;
    // Menu ids by element handle, never given twice, so an id a panel holds never names another element.
    std::map<std::uint64_t, std::int32_t> ids_;
    std::shared_ptr<std::map<std::int32_t, std::weak_ptr<Node>>> nodes_;
    std::int32_t nextId_ = 1;

    std::mutex mutex_;
    std::shared_ptr<Platform::SessionBus> bus_;
    std::shared_ptr<TrayServed> served_;
};

}  // namespace Detail
}  // namespace MarkupFrame
