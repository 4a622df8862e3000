#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneServiceKernel/WhiteListElement.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace View {

class IEmailProtectionSafeListBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IEmailProtectionSafeListBase() = default;
    virtual boost::signals2::connection OnPageReady(const Slot& slot) = 0;
    virtual boost::signals2::connection OnEmailProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnAddClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnEditClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnRemoveClicked(const Slot& slot) = 0;
};

// Page "EmailProtectionSafeList": the service's safe senders in a table that asks for the rows it shows, with a
// check mark per element kept by the view (by the element's full id) while the table scrolls and the user moves
// between the section's pages. Edit is usable with exactly one mark, Remove with any. For the user-interface
// loop's thread only.
class IEmailProtectionSafeList : public IEmailProtectionSafeListBase {
  public:
    typedef boost::function<void(std::uint64_t*)> CountSlot;
    typedef boost::function<void(std::uint64_t, std::uint64_t, std::vector<CorvaneServiceKernel::WhiteListElement>*)>
        RowsSlot;

    // The number of elements, written by the handler (0 without a connection); when none writes it (a failed
    // count) the table is left as it was drawn.
    virtual boost::signals2::connection OnCountRequested(const CountSlot& slot) = 0;
    // Up to count elements from the position, appended by the handler.
    virtual boost::signals2::connection OnRowsRequested(const RowsSlot& slot) = 0;
    // Appends the checked ids, smallest first.
    virtual void GetSelectedElements(std::vector<std::uint64_t>& ids) = 0;
    // Forgets the marks of these ids.
    virtual void DeleteElements(const std::vector<std::uint64_t>& ids) = 0;
    // Draws the table again, asking for its rows anew.
    virtual void RefreshTable() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IEmailProtectionSafeList> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IEmailProtectionSafeList& view,
                                               const boost::function<void()>& slot) {
        return view.OnPageReady(slot);
    }
};

}  // namespace MarkupFrame
