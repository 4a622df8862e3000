#include "CorvaneDesktop/Notifications/NotificationDetailPagePresenter.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneDesktop {
namespace Presenter {

bool SendNotificationAction(const char* function, CorvaneServiceKernel::NotificationType::Enum type,
                            std::uint64_t index) {
    const auto client = CorvaneCommon::NotificationCenterServer::Instance()->Client();
    if (!client) return false;
    return ContainProtectedChange(function, [&] {
        client->Action(type, static_cast<CorvaneServiceKernel::NotificationAction::Enum>(
                                 static_cast<std::int32_t>(static_cast<std::uint32_t>(index))));
    });
}

std::string DetailFunctionName(const std::wstring& page, const char* operation) {
    return "CorvaneDesktop::Presenter::" + StringHelper::ToNarrow(page) + "::" + operation;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
