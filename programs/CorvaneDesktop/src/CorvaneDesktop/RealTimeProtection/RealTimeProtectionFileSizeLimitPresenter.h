#pragma once

#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionFileSizeLimit.h"
#include "CorvaneDesktop/Shell/LightBoxPresenter.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// The file size limit light box: OK sends the typed megabytes to the service as bytes and closes; text that is
// no size, or a size past what bytes can hold, sends nothing and leaves the box open, marked invalid. Cancel
// closes. The limit is switched on or off by the advanced settings page. For the user-interface loop's thread
// only.
class RealTimeProtectionFileSizeLimit
    : public LightBoxPresenter<RealTimeProtectionFileSizeLimit, View::IRealTimeProtectionFileSizeLimit> {
  public:
    // Decimal megabytes (an optional "+", no blanks, no unit) to bytes; none, with the reason logged at 4000, for
    // any other text or a value whose bytes pass 2^64 - 1.
    static boost::optional<std::uint64_t> ConvertMaxFileSize(const std::wstring& megabytes);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IRealTimeProtectionFileSizeLimit>& view) override;

  private:
    void OnOk();
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
