#include "CorvaneDesktop/RealTimeProtection/RealTimeProtectionFileSizeLimitPresenter.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/lexical_cast.hpp>

#include <limits>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool RealTimeProtectionFileSizeLimitPresenterRegistered =
    (RealTimeProtectionFileSizeLimit::RegisterWithApplication(L"RealTimeProtectionFileSizeLimit"), true);

const char* const ConvertName = "CorvaneDesktop::Presenter::RealTimeProtectionFileSizeLimit::ConvertMaxFileSize";

}  // namespace

void RealTimeProtectionFileSizeLimit::AttachEvents(
    const boost::shared_ptr<View::IRealTimeProtectionFileSizeLimit>& view) {
    view->ConnectCancelClicked(
        Guard([this] { HideLightBox(&View::IApplication::HideRealTimeProtectionFileSizeLimit); }));
    view->ConnectOkClicked(Guard([this] { OnOk(); }));
}

boost::optional<std::uint64_t> RealTimeProtectionFileSizeLimit::ConvertMaxFileSize(const std::wstring& megabytes) {
    try {
        // The conversion to an unsigned number takes a minus sign and wraps: no negative size is a size.
        if (!megabytes.empty() && megabytes.front() == L'-') throw boost::bad_lexical_cast();
        const std::uint64_t value = boost::lexical_cast<std::uint64_t>(megabytes);
        // Shifted past 64 bits the size would wrap into a small or no limit.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 20))
            throw std::out_of_range("megabytes past the largest size: " + StringHelper::ToNarrow(megabytes));
        return value << 20;
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, ConvertName, Logger::LevelError, StringHelper::ToWide(e.what()));
    }
    return boost::none;
}

void RealTimeProtectionFileSizeLimit::OnOk() {
    const boost::shared_ptr<View::IRealTimeProtectionFileSizeLimit> view = GetView();
    if (!view) return;
    const auto client = CorvaneCommon::RealTimeProtectionServer::Instance()->Client();
    if (!client) return;
    const boost::optional<std::uint64_t> bytes = ConvertMaxFileSize(view->MaxFileSize());
    if (!bytes) {
        view->ShowInvalid();
        return;
    }
    // The service reads a limit of 0 as none: said, not done in silence. The limit's own switch turns it off.
    if (*bytes == 0) {
        TellWarning(
            Translate("A limit of 0 MB would turn the file size limit off: files of every size would be "
                      "scanned. To do that, switch the file size limit off; otherwise give a size above 0."));
        return;
    }
    // A refused or failed size leaves the box open with the size typed, to try again or cancel.
    if (ContainProtectedChange("CorvaneDesktop::Presenter::RealTimeProtectionFileSizeLimit::OnOk",
                               [&client, &bytes] { client->MaxFileSize(*bytes); }))
        HideLightBox(&View::IApplication::HideRealTimeProtectionFileSizeLimit);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
