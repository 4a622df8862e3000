#pragma once

#include <string>

namespace CorvaneDesktop {
namespace View {

// The notification center's notice page, as far as the shell uses it. For the user-interface loop's thread only.
class INotificationCenterNotice {
  public:
    virtual ~INotificationCenterNotice() = default;

    // Shows the page at that address, unless it shows it already.
    virtual void SetContent(const std::wstring& address) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
