#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

class IRealTimeProtectionFileSizeLimitBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IRealTimeProtectionFileSizeLimitBase() = default;
    virtual boost::signals2::connection ConnectReady(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectCancelClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectOkClicked(const Slot& slot) = 0;
};

// The light box in which the user types the largest size of file, in megabytes, that real-time protection scans.
// Operations on elements the page lacks change nothing (and read as an empty text).
class IRealTimeProtectionFileSizeLimit : public IRealTimeProtectionFileSizeLimitBase {
  public:
    // Puts the text into the input and marks it valid: the box opens as new.
    virtual void SetMaxFileSize(const std::wstring& megabytes) = 0;
    virtual std::wstring MaxFileSize() = 0;
    // Marks the input invalid ("state-valid" 0 on the page's holder) until it is set again.
    virtual void ShowInvalid() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop

namespace MarkupFrame {

template <>
struct LoadedEvent<CorvaneDesktop::View::IRealTimeProtectionFileSizeLimit> {
    static boost::signals2::connection Connect(CorvaneDesktop::View::IRealTimeProtectionFileSizeLimit& view,
                                               const boost::function<void()>& slot) {
        return view.ConnectReady(slot);
    }
};

}  // namespace MarkupFrame
