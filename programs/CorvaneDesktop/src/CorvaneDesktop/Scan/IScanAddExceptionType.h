#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class IScanAddExceptionTypeBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IScanAddExceptionTypeBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectClose(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAdd(const Slot& slot) = 0;
};

// The light box in which the user types a file extension to exclude from scans. Operations on elements the page
// lacks change nothing.
class IScanAddExceptionType : public IScanAddExceptionTypeBase {
  public:
    // The text as typed (empty without the input); reading it also enables the add button for a non-empty text
    // and disables it for an empty one.
    virtual std::wstring Extension() = 0;
    // Empties the input and disables the add button.
    virtual void ClearExtension() = 0;
    virtual void EnableAdd(bool enable) = 0;
    // Empties the input, disables the add button and marks the input valid: the box opens as new.
    virtual void Reset() = 0;
    // Shows the text as the error and marks the input invalid.
    virtual void ShowError(const std::wstring& text) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
