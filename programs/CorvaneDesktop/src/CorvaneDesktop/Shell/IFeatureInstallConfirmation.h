#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class IFeatureInstallConfirmationBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IFeatureInstallConfirmationBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectCancelClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectOkClicked(const Slot& slot) = 0;
};

// The light box that asks to confirm the installation of a protection whose component is missing: the feature's
// text, OK (marked "shield" where the start asks an administrator's consent) and Cancel. For the user-interface
// loop's thread only.
class IFeatureInstallConfirmation : public IFeatureInstallConfirmationBase {
  public:
    // The attribute "shield" of the OK button: "yes" or "no".
    virtual void SetShield(bool shield) = 0;
    virtual void SetFeatureText(const std::wstring& text) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
