/*
 * Hooks into two pages and, once a page with scan controls has loaded, keeps those controls in
 * step with the scanner. A started connection makes Update ask the scanner for its state, while
 * the scanner's callback brings the new state with it. Handlers hold the page weakly and do
 * nothing once it is gone.
 */
#include "CorvaneDesktop/Scan/GeneralScanner.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool GeneralScannerRegistered = (GeneralScanner::Register(), true);

}  // namespace

void GeneralScanner::Register() {
    // The home page's view has no scan controls: its hook finds no computer scan view and attaches nothing.
    RegisterHook<View::IScanComputer>(L"Home", &GeneralScanner::AttachView);
    RegisterHook<View::IScanComputer>(L"ScanComputer", &GeneralScanner::AttachView);
}

// The slot is stored by the view itself, so capturing the shared pointer would make the view keep
// itself alive.
void GeneralScanner::AttachView(const boost::shared_ptr<View::IScanComputer>& view) {
    if (!view) return;
    const boost::weak_ptr<View::IScanComputer> page = view;
    view->ConnectLoaded(Guard([this, page] { OnLoaded(page); }));
}

// Clearing first disconnects the handlers of an earlier load, which would otherwise run beside the
// new ones. The weak base pointer shares ownership with the page, so it outlives the temporary it
// is made from.
void GeneralScanner::OnLoaded(const boost::weak_ptr<View::IScanComputer>& page) {
    const boost::shared_ptr<View::IScanComputer> live = page.lock();
    if (!live) return;
    const boost::weak_ptr<View::IGeneralScannerView> view = boost::shared_ptr<View::IGeneralScannerView>(live);
    subscriptions_.clear();
    subscriptions_.emplace_back(CorvaneCommon::ApplicationServer::Instance()->OnStarted(Guard([this, view] {
        ContainRemoteFailure("CorvaneDesktop::Presenter::GeneralScanner::Update", [&] { Update(view); });
    })));
    if (const auto callBack = CorvaneCommon::ScannerServer::Instance()->CallBack())
        subscriptions_.emplace_back(callBack->ConnectInitialized(
            Guard([this, view](bool initialized) { ShowScannerInitialized(view, initialized); })));
}

// If the remote query throws, EnableScanControls is not reached and the controls keep their
// previous state.
void GeneralScanner::Update(const boost::weak_ptr<View::IGeneralScannerView>& view) {
    const boost::shared_ptr<View::IGeneralScannerView> live = view.lock();
    if (!live) return;
    // Without a connection there is no scanner to use.
    bool initialized = false;
    if (const auto client = CorvaneCommon::ScannerServer::Instance()->Client()) initialized = client->Initialized();
    live->EnableScanControls(initialized);
}

void GeneralScanner::ShowScannerInitialized(const boost::weak_ptr<View::IGeneralScannerView>& view, bool initialized) {
    if (const boost::shared_ptr<View::IGeneralScannerView> live = view.lock()) live->EnableScanControls(initialized);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
