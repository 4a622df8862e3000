#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class IWebProtectionAddExceptionUrlBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IWebProtectionAddExceptionUrlBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectCloseClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAddUrlClicked(const Slot& slot) = 0;
};

// The dialog for an address parental control leaves alone: its input, its error line, its add and close buttons.
// What was typed is checked and added by the page that opened it. For the user-interface loop's thread only.
class IWebProtectionAddExceptionUrl : public IWebProtectionAddExceptionUrlBase {
  public:
    // The address as typed (not trimmed); empty before the page has loaded.
    virtual std::wstring GetUrl() = 0;
    // Empties the input; the add button waits for text again.
    virtual void ClearUrl() = 0;
    // ClearUrl, and the input marked valid; the last error's text stays in its element, hidden by the mark.
    virtual void Reset() = 0;
    // The error's text, and the input marked invalid.
    virtual void ShowError(const std::wstring& text) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
