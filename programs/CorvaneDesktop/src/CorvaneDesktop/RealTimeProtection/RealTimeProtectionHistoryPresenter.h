#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Protection/IRealTimeProtectionCoordinator.h"
#include "CorvaneDesktop/RealTimeProtection/IRealTimeProtectionHistory.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneRealTimeProtectionHistory/AvcEngineExploit.h"
#include "CorvaneRealTimeProtectionHistory/AvcEngineInfectedProcess.h"
#include "CorvaneRealTimeProtectionHistory/RTPInfectedObject.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The history page: answers the table from the service at every redraw, builds the selected record's details,
// deletes after a confirmation (a refusal told, the rows kept), and redraws when the service reports a change, the
// program reconnects or the language changes. For the user-interface loop's thread only; its subscriptions end with
// it.
class RealTimeProtectionHistory
    : public MarkupFrame::Presenter<RealTimeProtectionHistory, View::IRealTimeProtectionHistory> {
  public:
    // The creator under "RealTimeProtectionHistory", then the hooks under "RealTimeProtectionCoordinator",
    // "Application" and "MessageBox".
    static void Register();

    void OnCoordinator(const boost::shared_ptr<View::IRealTimeProtectionCoordinator>& coordinator) {
        coordinator_ = coordinator;
    }
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }
    void OnMessageBox(const boost::shared_ptr<View::IMessageBox>& messageBox);

    // The texts, each translated and then filled; empty (and logged) for what they cannot tell.
    static std::wstring CreateSubject(const CorvaneRealTimeProtectionHistory::Record& record);
    static std::wstring LocalTimeString(const std::wstring& time);
    static std::wstring RTPInfectedObjectDetails(const CorvaneRealTimeProtectionHistory::RTPInfectedObject& object);
    static std::wstring AvcEngineExploitDetails(const CorvaneRealTimeProtectionHistory::AvcEngineExploit& object);
    static std::wstring AvcInfectedProcessDetails(
        const CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess& object);
    static std::wstring RTPObjectDetailsText(CorvaneAntiMalwareEngine::ScanAction::Enum action,
                                             CorvaneAntiMalwareEngine::ObjectStatus::Enum status);
    static std::wstring FailedActionText(CorvaneAntiMalwareEngine::ScanAction::Enum action);
    static std::wstring AvcObjectDetailsText(std::int32_t action);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IRealTimeProtectionHistory>& view) override;

  private:
    friend class MarkupFrame::Presenter<RealTimeProtectionHistory, View::IRealTimeProtectionHistory>;
    RealTimeProtectionHistory() = default;
    ~RealTimeProtectionHistory() override = default;

    void OnTotalRecordsCountRequested(std::uint64_t* count);
    void OnRecordsRequested(std::uint64_t offset, std::uint64_t count,
                            std::vector<CorvaneRealTimeProtectionHistory::Record>* records);
    void OnRowSelected(std::int32_t id);
    void OnMessageBoxAction(View::IMessageBox::ActionType::Enum type);
    void Delete(View::IMessageBox::ActionType::Enum type);
    void RecordsDeleted(const std::vector<std::int32_t>& ids);
    void Refresh();
    void ShowRealTimeProtection();
    void UpdateDetailedViewText(std::int32_t id);
    // The details of the record; a failed remote call passes to the caller.
    static std::wstring EventDetailText(const CorvaneRealTimeProtectionHistory::Record& record);

    boost::weak_ptr<View::IRealTimeProtectionCoordinator> coordinator_;
    boost::weak_ptr<View::IApplication> application_;
    boost::weak_ptr<View::IMessageBox> messageBox_;
    boost::signals2::scoped_connection confirmation_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
