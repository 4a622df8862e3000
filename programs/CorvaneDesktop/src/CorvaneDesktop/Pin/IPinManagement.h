#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Shell/ITypedInput.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class IPinManagementBase {
  public:
    typedef boost::function<void()> Slot;

    // The clickable elements, in the order a click is tested against them (every match raises its event).
    enum Click {
        PinFirstTimeSubmitClicked,
        PinFirstTimeCancelClicked,
        EmailFirstTimeSubmitClicked,
        EmailFirstTimeCancelClicked,
        EmailFirstTimeFailSubmitClicked,
        EmailFirstTimeFailCancelClicked,
        PinEmailFirstTimeSuccessCloseClicked,
        PinChangeSubmitClicked,
        PinChangeCloseClicked,
        PinChangeSuccessCloseClicked,
        EmailChangeSubmitClicked,
        EmailChangeCancelClicked,
        EmailChangeFailSubmitClicked,
        EmailChangeFailCancelClicked,
        EmailChangeSuccessCloseClicked,
        AppManagementLinkClicked,
        CloseClicked,
        ClickCount
    };

    virtual ~IPinManagementBase() = default;
    virtual boost::signals2::connection OnPageReady(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectClick(Click click, const Slot& slot) = 0;
};

// The PIN set-up and change light box: ten scenarios in one page, whose root names the one shown. The PIN typed
// is shown only on the two summaries, whose texts go when the light box does. For the user-interface loop's
// thread only.
class IPinManagement : public IPinManagementBase, public ITypedInput {
  public:
    struct Scenario {
        enum Enum : std::int32_t {
            PinFirstTime = 0,
            EmailFirstTime = 1,
            EmailFirstTimeFail = 2,
            PinEmailFirstTimeSuccess = 3,
            PinChange = 4,
            PinChangeSuccess = 5,
            EmailChange = 6,
            EmailChangeFail = 7,
            EmailChangeSuccess = 8,
            PinMigration = 9
        };
        // The page's id of the scenario; empty, with a line at 4000, for a value outside the enumeration.
        static std::wstring ToId(std::int32_t scenario);
    };

    // Prepares the scenario's inputs (emptied, their submit waiting for input; a retry's submit enabled), then
    // shows it. Every PIN input of the page is emptied on the way: a PIN typed stays no longer than its screen.
    virtual void SetScenario(Scenario::Enum scenario) = 0;
    // The four inputs of scenario 0 or 4, joined in page order.
    virtual std::wstring GetPin(Scenario::Enum scenario) = 0;
    // The new PIN's second entry, in the same scenarios; ClearPinAgain empties it for another try.
    virtual std::wstring GetPinAgain(Scenario::Enum scenario) = 0;
    virtual void ClearPinAgain(Scenario::Enum scenario) = 0;
    // Whether a forgotten PIN can be mailed: without a mail service the summaries promise no address ("mail" is
    // "none" on the page's root, whose look shows the words that say so in place of the address).
    virtual void ShowMailService(bool available) = 0;
    // The address input of scenario 1, 2, 6 or 7; its submit follows whether it is empty.
    virtual void SetEmailValue(Scenario::Enum scenario, const std::wstring& email) = 0;
    virtual std::wstring GetEmailValue(Scenario::Enum scenario) = 0;
    // The summaries' address (scenarios 3 and 8).
    virtual void SetEmailText(Scenario::Enum scenario, const std::wstring& email) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

// The PIN management page names its page-ready event OnPageReady.
template <>
struct LoadedEvent<CorvaneDesktop::View::IPinManagement> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IPinManagement& view,
                                               const boost::function<void()>& slot) {
        return view.OnPageReady(slot);
    }
};

}  // namespace MarkupFrame
