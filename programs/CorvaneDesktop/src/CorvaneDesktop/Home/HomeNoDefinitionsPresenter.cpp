/*
 * Turns a click on the start button into a request to the definitions updater and then opens the
 * download display through the application.
 */
#include "CorvaneDesktop/Home/HomeNoDefinitionsPresenter.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool HomeNoDefinitionsPresenterRegistered =
    (HomeNoDefinitions::Register(L"HomeNoDefinitions"),
     HomeNoDefinitions::RegisterHook<View::IApplication>(L"Application", &HomeNoDefinitions::OnApplication), true);

}  // namespace

void HomeNoDefinitions::AttachEvents(const boost::shared_ptr<View::IHomeNoDefinitions>& view) {
    // Assigning to the scoped connection drops the previous one, so a second attach does not start
    // two updates per click.
    start_ = view->OnStartClicked(Guard([this] {
        ContainUserAction("CorvaneDesktop::Presenter::HomeNoDefinitions::StartUpdate", [this] { StartUpdate(); });
    }));
}

void HomeNoDefinitions::StartUpdate() {
    const boost::shared_ptr<View::IApplication> application = application_.lock();
    // Checked before the service is asked, so no download starts without an application to show
    // it.
    if (!application) return;
    const auto client = CorvaneCommon::DefinitionsUpdaterServer::Instance()->Client();
    if (!client) return;
    client->Start();
    application->ShowNoDefinitions();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
