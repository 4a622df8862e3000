#include "CorvaneDesktop/Scan/ScanReportDetailsPresenter.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Scan/ScanOutcome.h"
#include "CorvaneDesktop/Scan/ScanTexts.h"
#include "CorvaneDesktop/ScanMode.h"
#include "CorvaneDesktop/ScanType.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/format.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

const bool ScanReportDetailsPresenterRegistered = (ScanReportDetails::Register(), true);

// The service's UTC time text, in any form it writes; throws when it cannot be read.
boost::posix_time::ptime ReportTime(const std::wstring& text) {
    const boost::posix_time::ptime time = StringHelper::ParseTimeText(StringHelper::ToNarrow(text));
    if (time.is_special())
        throw std::invalid_argument("unreadable report time \"" + StringHelper::ToNarrow(text) + "\"");
    return time;
}

// The UTC time in the local time zone, its fraction kept.
boost::posix_time::ptime LocalTime(const boost::posix_time::ptime& utc) {
    const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    if (utc < epoch) throw std::out_of_range("Cannot convert dates prior to Jan 1, 1970");
    const std::time_t seconds = static_cast<std::time_t>((utc - epoch).total_seconds());
    std::tm local{};
    if (!localtime_r(&seconds, &local)) throw std::runtime_error("could not convert calendar time to local time");
    return boost::posix_time::ptime_from_tm(local) +
           boost::posix_time::microseconds(utc.time_of_day().fractional_seconds() *
                                           (1000000 / boost::posix_time::time_duration::ticks_per_second()));
}

}  // namespace

void ScanReportDetails::Register() {
    Presenter::Register(L"ScanReportDetails");
    RegisterHook<View::IScanCoordinator>(L"ScanCoordinator", &ScanReportDetails::OnScanCoordinator);
    RegisterHook<View::IScanReportList>(L"ScanReportList", &ScanReportDetails::OnScanReportList);
    RegisterHook<View::IApplication>(L"Application", &ScanReportDetails::OnApplication);
}

boost::filesystem::path ScanReportDetails::UserFolder() {
    if (const char* home = std::getenv("HOME"))
        if (home[0] == '/') return home;
    if (const struct passwd* user = ::getpwuid(::getuid()))
        if (user->pw_dir && user->pw_dir[0] == '/') return user->pw_dir;
    return "/";
}

std::wstring ScanReportDetails::ExportFileName(const CorvaneServiceKernel::ScannerHistoryReport& report) {
    std::string end = boost::posix_time::to_iso_extended_string(LocalTime(ReportTime(report.EndTime)));
    boost::replace_all(end, ":", "-");
    return (boost::wformat(L"Corvane_Report_%1%_%2%_%3%.xml") %
            CorvaneCommon::ScanType::ToEnglishString(report.ScanType) %
            CorvaneCommon::ScanMode::ToEnglishString(report.ScanMode) % StringHelper::ToWide(end))
        .str();
}

void ScanReportDetails::OnScanReportList(const boost::shared_ptr<View::IScanReportList>& list) {
    // The list's click catches and logs what fails here.
    if (list) reportClick_ = list->ReportClick(Guard([this](std::uint64_t report) { ShowReport(report); }));
}

void ScanReportDetails::AttachEvents(const boost::shared_ptr<View::IScanReportDetails>& view) {
    subscriptions_.clear();
    const auto keep = [this](const boost::signals2::connection& connection) {
        subscriptions_.emplace_back(connection);
    };
    const auto show = [this](void (View::IScanCoordinator::*operation)()) {
        return Guard([this, operation] {
            if (const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock())
                ((*coordinator).*operation)();
        });
    };
    keep(view->ScanComputerClick(show(&View::IScanCoordinator::ShowScanComputer)));
    keep(view->ScannedReportListClick(show(&View::IScanCoordinator::ShowScanReportList)));
    keep(view->BackClick(show(&View::IScanCoordinator::ShowScanReportList)));
    keep(view->DownloadReportClick(Guard([this](std::uint64_t report) { ReportExportAction(report); })));
    keep(view->InfectedObjectsRequest(
        Guard([this](std::uint64_t report, View::IScanReportDetails::List list, std::uint64_t offset,
                     std::uint64_t count, std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>* objects) {
            QueryInfectedObjects(report, list, offset, count, objects);
        })));
}

void ScanReportDetails::ShowReport(std::uint64_t reportId) {
    const boost::shared_ptr<View::IScanReportDetails> view = GetView();
    if (!view) return;
    const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
    if (!client) return;
    CorvaneServiceKernel::ScannerHistoryReport report;
    client->QueryReport(reportId, report);
    View::ReportSummary summary;
    summary.ScanMode = CorvaneDesktop::ScanMode::ToString(report.ScanMode);
    summary.ScanType = CorvaneDesktop::ScanType::ToString(report.ScanType);
    summary.DateTime = StringHelper::LocalTimeText(report.StartTime);
    try {
        // The texts are both UTC, so the difference does not depend on the form they come in.
        summary.Duration = View::ScanTexts::RunDuration(ReportTime(report.EndTime) - ReportTime(report.StartTime));
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::ScanReportDetails::ShowReport", Logger::LevelError,
                             StringHelper::ToWide(error.what()));
    }
    summary.ReportId = reportId;
    // The page counts each object once, by what became of it, as the service counts them, and lists the objects
    // the engine could not judge apart from the threats, each list read a window at a time.
    summary.Counts = View::ScanOutcome::Count(report);
    summary.NotScanned = View::ScanOutcome::NotScannedLines(report);
    report_ = reportId;
    view->ShowReport(summary);
    if (const boost::shared_ptr<View::IScanCoordinator> coordinator = coordinator_.lock())
        coordinator->ShowScanReportDetails();
}

void ScanReportDetails::ReportExportAction(std::uint64_t reportId) {
    const boost::shared_ptr<View::IApplication> window = application_.lock();
    if (!window) return;
    if (!CorvaneCommon::ScannerHistoryServer::Instance()->Client()) return;
    try {
        // The export works from the service's copy, not from what the page shows.
        CorvaneServiceKernel::ScannerHistoryReport report;
        CorvaneCommon::ScannerHistoryServer::Instance()->Client()->QueryReport(reportId, report);
        // The dialog keeps only a full path: the name is proposed in the user's own folder.
        const std::wstring name = (UserFolder() / boost::filesystem::path(ExportFileName(report))).wstring();
        static const wchar_t filter[] = L"Xml\0*.xml\0";
        const boost::filesystem::path path = window->ChooseFileToSave(filter, name.c_str(), L"xml", 0);
        if (path.empty()) return;
        // The service writes the file as the calling user; the page adds no check of its own, and tells the
        // service's reason when it could not.
        const auto client = CorvaneCommon::ScannerHistoryServer::Instance()->Client();
        if (!client) return;
        client->ExportReport(reportId, path.wstring());
        TellDone(Translate("Report saved"), Translate("The report was saved as") + L" " + path.wstring());
    } catch (const RCF::Exception& error) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::ScanReportDetails::ReportExportAction",
                             Logger::LevelError, StringHelper::ToWide(error.what()));
        TellFailure(Translate("The report was not saved.") + L" " + FailureReason(error));
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::Presenter::ScanReportDetails::ReportExportAction",
                             Logger::LevelError, StringHelper::ToWide(error.what()));
        TellFailure(Translate("The report was not saved."));
    }
}

// A window the service cannot give stays empty; its rows are drawn again with the next window asked for.
void ScanReportDetails::QueryInfectedObjects(std::uint64_t report, View::IScanReportDetails::List list,
                                             std::uint64_t offset, std::uint64_t count,
                                             std::vector<CorvaneServiceKernel::ScannerHistoryInfectedObject>* objects) {
    if (report != report_) return;
    using CorvaneServiceKernel::ScannerHistoryFate;
    ContainRemoteFailure("CorvaneDesktop::Presenter::ScanReportDetails::QueryInfectedObjects", [&] {
        *objects = LoadReportPage(
            report,
            list == View::IScanReportDetails::NotJudged ? ScannerHistoryFate::NotJudged : ScannerHistoryFate::Threats,
            offset, count);
    });
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
