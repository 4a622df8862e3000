#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class IEmailProtectionAddToListBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IEmailProtectionAddToListBase() = default;
    virtual boost::signals2::connection OnPageReady(const Slot& slot) = 0;
    virtual boost::signals2::connection OnEmailProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnManageSafeListClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnBackClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnSaveClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection OnCancelClicked(const Slot& slot) = 0;
};

// Page "EmailProtectionAddToList": the form of one safe sender, its address and description, for adding and for
// editing. A missing input reads as empty and takes nothing. For the user-interface loop's thread only.
class IEmailProtectionAddToList : public IEmailProtectionAddToListBase {
  public:
    virtual void SetEmail(const std::wstring& email) = 0;
    virtual std::wstring Email() = 0;
    virtual void SetDescription(const std::wstring& description) = 0;
    virtual std::wstring Description() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IEmailProtectionAddToList> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IEmailProtectionAddToList& view,
                                               const boost::function<void()>& slot) {
        return view.OnPageReady(slot);
    }
};

}  // namespace MarkupFrame
