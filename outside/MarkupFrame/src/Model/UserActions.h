#pragma once

#include "FactoryState.h"
#include "MarkupFrame/IViewEvent.h"
#include "MarkupFrame/TableRequest.h"
#include "Node.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace MarkupFrame {
namespace Detail {

// What a user does to a page: the test driver's clicks, typing and choices and the browser view's events both
// come here, so the orders pages rely on hold alike for both (a table row's check mark changes before its click
// is reported, a check box outside a row is reported before it toggles, a radio button is reported before the
// others of its group let go). Each action answers false, doing nothing, when the user could not reach the
// element (Usable). On the loop's thread only.
class UserActions {
  public:
    explicit UserActions(FactoryState& state) : state_(state) {}

    // Whether a user sees the node (neither it nor an ancestor hidden, its frames shown up to a window that is
    // visible, neither minimized nor closed; or in an open icon menu) and may use it (also nothing disabled).
    bool Shown(const std::shared_ptr<Node>& node);
    bool Usable(const std::shared_ptr<Node>& node);

    bool Click(const std::shared_ptr<Node>& node);
    // The new text as UTF-8.
    bool Type(const std::shared_ptr<Node>& node, const std::string& text);
    // The drop-down list of the node (itself or the first inside it) chooses the option with the value.
    bool Select(const std::shared_ptr<Node>& node, std::int32_t value);
    bool SetDateTime(const std::shared_ptr<Node>& node, const boost::posix_time::ptime& value);
    bool ChooseMenuItem(const std::shared_ptr<Node>& node);
    // The table (the node or the first inside it) shows its data from the position: the table keeps the offset
    // and asks its view for its rows, which may lower it. Empty when there is no table; a browser's scroll of a
    // table the user cannot reach does nothing (the test driver scrolls any table it names).
    std::optional<TableRequest> ScrollTable(const std::shared_ptr<Node>& node, std::uint64_t offset, bool asUser);

    // Hands an event on the node to its page's view; call's answer, or false when the page has no view.
    bool Deliver(const std::shared_ptr<Node>& node, const char* event,
                 const std::function<bool(IViewEvent&, boost::intrusive_ptr<IElement>)>& call);

  private:
    void CloseMenusHolding(const Node& node);

    FactoryState& state_;
};

// A "tr" child of a "table": a row the user checks with a click.
bool IsTableRow(const Node& node);

}  // namespace Detail
}  // namespace MarkupFrame
