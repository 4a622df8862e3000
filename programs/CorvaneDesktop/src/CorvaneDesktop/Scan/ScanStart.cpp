// A scan the service or the program turns down is told where the user asked for it. The scan pages and the home
// page share the one message box; this module keeps the links to it and to the main window.

#include "CorvaneDesktop/Scan/ScanStart.h"

#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/ScanSummaryPresenter.h"
#include "CorvaneDesktop/Shell/ApplicationPresenter.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <unistd.h>

namespace CorvaneDesktop {
namespace Presenter {

const char* const WaitingThreatsReason = "the threats the last scan found wait to be cleaned";

namespace {

typedef View::IMessageBox::ActionType ScanStartActionType;

void Tell(const std::string& reason, const boost::weak_ptr<View::IScanCoordinator>& coordinator);

// Lives while the main window or the message box lives; it attaches to no page of its own.
class ScanStartRefusal : public MarkupFrame::Presenter<ScanStartRefusal, View::IMessageBox> {
  public:
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view) {
        messageBox_ = view;
        if (view)
            answered_ = view->ConnectRightButton(Guard([this](ScanStartActionType::Enum type) {
                if (type == ScanStartActionType::ShowWaitingThreats) ShowThreats();
            }));
    }
    void OnApplication(const boost::shared_ptr<View::IApplication>& view) { application_ = view; }

    void Tell(const std::string& reason, const boost::weak_ptr<View::IScanCoordinator>& coordinator) {
        const boost::shared_ptr<View::IMessageBox> box = messageBox_.lock();
        const boost::shared_ptr<View::IApplication> window = application_.lock();
        if (!box || !window) return;
        const bool waiting = coordinator.lock() && reason == WaitingThreatsReason;
        coordinator_ = waiting ? coordinator : boost::weak_ptr<View::IScanCoordinator>();
        box->SetActionType(waiting ? ScanStartActionType::ShowWaitingThreats : ScanStartActionType::None);
        box->SetTitle(Translate("The scan was not started"));
        // The page's own reasons are translated; the service's are told without the names it gives for the log.
        const std::wstring translated = Translate(reason.c_str());
        box->SetText(Translate("The scan was not started: ") + (translated != StringHelper::ToWide(reason)
                                                                    ? translated
                                                                    : CorvaneCommon::ReasonWithoutNames(reason)));
        if (waiting) {
            box->HideButton(View::IMessageBox::Middle);
            box->SetButtonText(View::IMessageBox::Left, Translate("OK"));
            box->SetButtonText(View::IMessageBox::Right, Translate("Show the threats"));
            box->ShowButton(View::IMessageBox::Left);
            box->ShowButton(View::IMessageBox::Right);
        } else {
            box->HideButton(View::IMessageBox::Left);
            box->HideButton(View::IMessageBox::Right);
            box->SetButtonText(View::IMessageBox::Middle, Translate("OK"));
            box->ShowButton(View::IMessageBox::Middle);
        }
        window->ShowMessageBox();
    }

    // The request was taken: the scan starts by itself when its turn comes, and the coordinator shows it then as
    // it shows any scan that starts.
    void TellWaits(const std::string& serviceText) {
        const boost::shared_ptr<View::IMessageBox> box = messageBox_.lock();
        const boost::shared_ptr<View::IApplication> window = application_.lock();
        if (!box || !window) return;
        coordinator_.reset();
        box->SetActionType(ScanStartActionType::None);
        box->SetTitle(CorvaneCommon::ScanWaitsTitle());
        box->SetText(CorvaneCommon::ScanWaitsText(serviceText));
        box->HideButton(View::IMessageBox::Left);
        box->HideButton(View::IMessageBox::Right);
        box->SetButtonText(View::IMessageBox::Middle, Translate("OK"));
        box->ShowButton(View::IMessageBox::Middle);
        window->ShowMessageBox();
    }

  private:
    void ShowThreats() { ShowWaitingThreats(coordinator_); }

    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IScanCoordinator> coordinator_;
    boost::signals2::scoped_connection answered_;
};

const bool ScanStartRefusalRegistered =
    (ScanStartRefusal::RegisterHook<View::IMessageBox>(L"MessageBox", &ScanStartRefusal::OnMessageBox),
     ScanStartRefusal::RegisterHook<View::IApplication>(L"Application", &ScanStartRefusal::OnApplication),
     // A scan another program asked for and the service turned down is told here too.
     Application::SetScanNotStartedTeller([](const std::string& reason) { Tell(reason, {}); }), true);

void Tell(const std::string& reason, const boost::weak_ptr<View::IScanCoordinator>& coordinator) {
    CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::StartScanOrTell", Logger::LevelInfo,
                         L"Scan not started: " << StringHelper::ToWide(reason));
    if (ScanStartRefusal* const refusal = ScanStartRefusal::Live()) refusal->Tell(reason, coordinator);
}

}  // namespace

void TellScanNotStarted(const std::string& reason) { Tell(reason, {}); }

void ShowWaitingThreats(const boost::weak_ptr<View::IScanCoordinator>& coordinator) {
    const boost::shared_ptr<View::IScanCoordinator> page = coordinator.lock();
    if (!page) return;
    if (ScanSummary* const summary = ScanSummary::Live())
        ContainUserAction("CorvaneDesktop::Presenter::ScanSummary::ShowLastReport",
                          [summary] { summary->ShowLastReport(); });
    page->ShowScanSummary();
}

bool StartScanOrTell(const char* function, CorvaneCommon::ScanType::Enum type,
                     const boost::weak_ptr<View::IScanCoordinator>& coordinator) {
    bool started = false;
    ContainUserAction(function, [&] {
        const auto client = CorvaneCommon::ScannerServer::Instance()->Client();
        if (!client) return;
        if (client->CurrentState() == CorvaneScanner::State::ThreatsPending) {
            Tell(WaitingThreatsReason, coordinator);
            return;
        }
        try {
            // The coordinator shows the scanning page when the service reports the start.
            client->StartScanner(type, static_cast<std::uint32_t>(getpid()));
            started = true;
        } catch (const RCF::RemoteException& answer) {
            // The service was reached and said why it starts no scan now (its scanner busy, waiting or not
            // running, or the scan waits its turn behind another user's); any other failure is no answer.
            if (answer.getErrorId() != RCF::RcfError_UserException &&
                answer.getErrorId() != RCF::RcfError_FeatureNotAvailable)
                throw;
            if (CorvaneCommon::ScanWaitsItsTurn(answer)) {
                CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                                     L"Scan waits its turn: " << StringHelper::ToWide(answer.getErrorString()));
                if (ScanStartRefusal* const refusal = ScanStartRefusal::Live())
                    refusal->TellWaits(answer.getErrorString());
                return;
            }
            Tell(answer.getErrorString(), coordinator);
        }
    });
    return started;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
