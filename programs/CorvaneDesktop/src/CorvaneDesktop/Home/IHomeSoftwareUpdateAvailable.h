#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class IHomeSoftwareUpdateAvailableBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IHomeSoftwareUpdateAvailableBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection OnUpdateNowClicked(const Slot& slot) = 0;
};

// The home page offering a newer version of the application.
class IHomeSoftwareUpdateAvailable : public IHomeSoftwareUpdateAvailableBase {
  public:
    virtual void SetVersion(const std::wstring& version) = 0;
    // "<li>" items, as markup.
    virtual void SetNotes(const std::wstring& markup) = 0;
    // The attribute "shield" of the update element: "yes" when the update asks for an administrator.
    virtual void SetShield(bool shield) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
