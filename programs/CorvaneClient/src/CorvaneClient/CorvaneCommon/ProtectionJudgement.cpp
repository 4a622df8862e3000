/*
 * Turns the service's state into one verdict on the computer's protection. GatherProtectionFacts
 * makes the remote calls and fills a plain ProtectionFacts; JudgeProtection then picks the first
 * matching concern without any call, and the judgement's methods give it words. The remote calls
 * are contained in separate groups, so a failure in one leaves the facts of the others usable.
 * ConditionOf, ReadScanFacts and CountRemainingThreats ask through the shared connections, each
 * allowing for a missing client.
 */
#include "CorvaneClient/CorvaneCommon/ProtectionJudgement.h"

#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneServiceKernel/NotificationType.h"

#include <string>

namespace CorvaneCommon {

namespace {

const char* const GatherFunction = "CorvaneCommon::GatherProtectionFacts";

// Ties a concern to its button and its English headline, which is the text handed to Translate.
struct ConcernText {
    ProtectionConcern concern;
    ProtectionFix fix;
    const char* headline;
};

// In the judgement's order of importance, the same order as ProtectionConcern.
const ConcernText Concerns[] = {
    {ProtectionConcern::None, ProtectionFix::None, "Your computer is protected"},
    {ProtectionConcern::EngineFailed, ProtectionFix::UpdateDefinitions,
     "Your computer is not protected: the scan engine is not working"},
    {ProtectionConcern::ThreatsWaiting, ProtectionFix::ReviewThreats,
     "Threats found by your last scan wait to be cleaned"},
    {ProtectionConcern::ThreatsRemain, ProtectionFix::OpenReports,
     "Threats found by an earlier scan are still on your computer"},
    {ProtectionConcern::NoDefinitions, ProtectionFix::UpdateDefinitions,
     "Your computer is not protected: there are no malware definitions"},
    {ProtectionConcern::RealTimeOff, ProtectionFix::TurnOnRealTime, "Real-time protection is off"},
    {ProtectionConcern::RealTimeNotStarted, ProtectionFix::OpenRealTime, "Real-time protection has not started"},
    {ProtectionConcern::WebOff, ProtectionFix::TurnOnWeb, "Web protection is off"},
    {ProtectionConcern::EmailOff, ProtectionFix::TurnOnEmail, "E-mail protection is off"},
    {ProtectionConcern::NetworkOff, ProtectionFix::TurnOnNetwork, "Network protection is off"},
    {ProtectionConcern::WebNotStarted, ProtectionFix::OpenWeb, "Web protection has not started"},
    {ProtectionConcern::EmailNotStarted, ProtectionFix::OpenEmail, "E-mail protection has not started"},
    {ProtectionConcern::NetworkNotStarted, ProtectionFix::OpenNetwork, "Network protection has not started"},
    {ProtectionConcern::DefinitionsOld, ProtectionFix::UpdateDefinitions, "Your definitions are out of date"},
    {ProtectionConcern::OnlyPartialScans, ProtectionFix::ScanNow, "No scan of your computer has run to its end yet"},
    {ProtectionConcern::NeverScanned, ProtectionFix::ScanNow, "Your computer has not been scanned yet"},
    {ProtectionConcern::ScanOld, ProtectionFix::ScanNow, "Your computer has not been scanned for a while"},
    {ProtectionConcern::ServiceAtRisk, ProtectionFix::OpenNotifications, "Your computer is at risk"},
    {ProtectionConcern::ServiceInactive, ProtectionFix::OpenNotifications, "Your computer is not protected"},
    {ProtectionConcern::StateUnknown, ProtectionFix::None, "The protection state could not be read"},
};

// Searches by value, so a row's position does not matter here. A new concern needs its own row,
// because one without a row gets the first row's text and no fix.
const ConcernText& TextOf(ProtectionConcern concern) {
    for (const ConcernText& text : Concerns)
        if (text.concern == concern) return text;
    return Concerns[0];
}

// Whether the history lists a quick or a full scan, whether or not it ran to its end.
template <class Client>
bool ListsAComputerScan(Client& client) {
    // Reports are fetched in batches to bound each reply: 1200 reports take at most three queries,
    // at offsets 0, 500 and 1000, and fewer when a match comes early.
    const std::uint64_t batch = 500;
    const std::uint64_t reports = client.ReportsCount();
    for (std::uint64_t offset = 0; offset < reports; offset += batch) {
        std::vector<CorvaneServiceKernel::ScannerHistoryReport> read;
        client.QueryReports(offset, batch, read);
        // The list can become shorter after it was counted; an empty batch then ends the search.
        if (read.empty()) break;
        for (const CorvaneServiceKernel::ScannerHistoryReport& report : read)
            if (report.ScanType == CorvaneCommon::ScanType::Quick || report.ScanType == CorvaneCommon::ScanType::Full)
                return true;
    }
    return false;
}

// The result of ContainRemoteFailure is dropped on purpose: an unanswered feature stays Unknown
// and does not make the facts unreadable. AskFeature returns its answer only when complete, so a
// call that fails halfway leaves no partial condition.
template <class Connection>
FeatureCondition ConditionOf() {
    FeatureCondition condition = FeatureCondition::Unknown;
    ContainRemoteFailure(GatherFunction, [&condition] {
        const auto client = Connection::Instance()->Client();
        if (client) condition = AskFeature(*client).condition;
    });
    return condition;
}

}  // namespace

ProtectionJudgement JudgeProtection(const ProtectionFacts& facts) {
    // Only Off and NotStarted raise a concern; NotInstalled and Unknown match neither test and
    // pass silently.
    const auto off = [](FeatureCondition condition) { return condition == FeatureCondition::Off; };
    const auto notStarted = [](FeatureCondition condition) { return condition == FeatureCondition::NotStarted; };
    // The order is the priority. With web protection off and real-time protection not started, the
    // verdict is RealTimeNotStarted. OnlyPartialScans must precede NeverScanned, as neverScanned
    // is true in both cases. The service's own status comes after the specific causes, so it
    // speaks only when none of them explains it. StateUnknown is last, so a known problem such as
    // old definitions is named even when another part could not be read.
    const std::pair<bool, ProtectionConcern> checks[] = {
        // Nothing is judged at all: no scan can find or clean a threat until it runs again.
        {facts.engineFailed, ProtectionConcern::EngineFailed},
        {facts.threatsWaiting, ProtectionConcern::ThreatsWaiting},
        {facts.threatsRemaining != 0, ProtectionConcern::ThreatsRemain},
        {facts.definitionsMissing, ProtectionConcern::NoDefinitions},
        {off(facts.realTime), ProtectionConcern::RealTimeOff},
        {notStarted(facts.realTime), ProtectionConcern::RealTimeNotStarted},
        {off(facts.web), ProtectionConcern::WebOff},
        {off(facts.email), ProtectionConcern::EmailOff},
        {off(facts.network), ProtectionConcern::NetworkOff},
        {notStarted(facts.web), ProtectionConcern::WebNotStarted},
        {notStarted(facts.email), ProtectionConcern::EmailNotStarted},
        {notStarted(facts.network), ProtectionConcern::NetworkNotStarted},
        {facts.definitionsOld, ProtectionConcern::DefinitionsOld},
        {facts.neverScanned && facts.onlyPartialScans, ProtectionConcern::OnlyPartialScans},
        {facts.neverScanned, ProtectionConcern::NeverScanned},
        {facts.scanOld && !facts.neverScanned, ProtectionConcern::ScanOld},
        {facts.status == CorvaneServiceKernel::ProtectionStatus::Inactive, ProtectionConcern::ServiceInactive},
        {facts.status == CorvaneServiceKernel::ProtectionStatus::AtRisk, ProtectionConcern::ServiceAtRisk},
        {facts.unreadable, ProtectionConcern::StateUnknown},
    };
    // Starts as None with no fix, which is the protected verdict when no check holds.
    ProtectionJudgement judgement;
    for (const auto& check : checks)
        if (check.first) {
            judgement.concern = check.second;
            judgement.fix = TextOf(check.second).fix;
            break;
        }
    return judgement;
}

std::wstring ProtectionJudgement::Headline() const { return Translate(TextOf(concern).headline); }

// Does not look at scanOld: the caller already has the notice and only needs its wording. Facts
// left at their defaults give the ScanOld text.
std::wstring ScanOldNoticeText(const ProtectionFacts& facts) {
    const ProtectionConcern concern = !facts.neverScanned      ? ProtectionConcern::ScanOld
                                      : facts.onlyPartialScans ? ProtectionConcern::OnlyPartialScans
                                                               : ProtectionConcern::NeverScanned;
    return Translate(TextOf(concern).headline);
}

std::wstring ProtectionJudgement::FixText() const {
    switch (fix) {
        case ProtectionFix::None:
            return std::wstring();
        case ProtectionFix::ReviewThreats:
            return Translate("Review threats");
        case ProtectionFix::OpenReports:
            return Translate("View reports");
        case ProtectionFix::UpdateDefinitions:
            return Translate("Update definitions");
        // The four switches share one label, so a caller must act on the fix value and not on the
        // text.
        case ProtectionFix::TurnOnRealTime:
        case ProtectionFix::TurnOnWeb:
        case ProtectionFix::TurnOnEmail:
        case ProtectionFix::TurnOnNetwork:
            return Translate("Turn on");
        case ProtectionFix::ScanNow:
            return Translate("Scan now");
        // Covers the fixes that only open a page: the protections' own pages and the
        // notifications.
        default:
            return Translate("View");
    }
}

std::wstring ProtectionJudgement::ToolTip(const std::wstring& product) const { return product + L" - " + Headline(); }

namespace {

// Whether the computer was ever scanned, or only in part, from the scan history alone; false without its connection.
bool ReadScanFacts(ProtectionFacts& facts) {
    // Without a client the facts keep their defaults, so a missing connection never claims that
    // the computer was not scanned.
    const auto client = ScannerHistoryServer::Instance()->Client();
    if (!client) return false;
    // The computer is scanned by a quick or a full scan, whoever ran it: a custom scan looked at what it was given.
    facts.neverScanned = client->LastScan(CorvaneCommon::ScanType::Quick).empty() &&
                         client->LastScan(CorvaneCommon::ScanType::Full).empty();
    // The history's last scans leave out a scan that did not run to its end; the list of reports does not.
    facts.onlyPartialScans = facts.neverScanned && ListsAComputerScan(*client);
    return true;
}

}  // namespace

// A missing client only ends its group early and does not count as a failure, so unreadable stays
// false; only a failed call sets it.
ProtectionFacts GatherProtectionFacts() {
    using CorvaneServiceKernel::NotificationType;
    ProtectionFacts facts;
    facts.realTime = ConditionOf<RealTimeProtectionServer>();
    facts.web = ConditionOf<WebProtectionServer>();
    facts.email = ConditionOf<EmailProtectionServer>();
    facts.network = ConditionOf<NetworkProtectionServer>();
    // Carries the notice from the first group to the second, which captures it by value after the
    // first has finished.
    bool noDefinitionsNotice = false;
    bool read = ContainRemoteFailure(GatherFunction, [&facts, &noDefinitionsNotice] {
        const auto client = NotificationCenterServer::Instance()->Client();
        if (!client) return;
        // The calls run in order, so if one fails, the facts already stored are kept and the later
        // ones stay at their defaults.
        facts.status = client->ProtectionStatus();
        noDefinitionsNotice = client->Actual(NotificationType::NoDefinitions);
        facts.definitionsOld = client->Actual(NotificationType::DefinitionsOutOfDate);
        facts.scanOld = client->Actual(NotificationType::SystemScanOld);
        facts.engineFailed = client->Actual(NotificationType::ScanEngineFailed);
    });
    // &= evaluates its right side even when read is already false, so the scanner and the history
    // are still asked after an earlier failure; && would skip them.
    read &= ContainRemoteFailure(GatherFunction, [&facts, noDefinitionsNotice] {
        const auto client = ScannerServer::Instance()->Client();
        if (!client) {
            // Without the scanner, the service's notice is the only evidence about definitions.
            facts.definitionsMissing = noDefinitionsNotice;
            return;
        }
        facts.threatsWaiting = client->CurrentState() == CorvaneScanner::State::ThreatsPending;
        std::uint32_t signatures = 0;
        std::wstring date;
        // The count is asked only of an initialised scanner, as its 0 would otherwise look like
        // missing definitions.
        if (client->Initialized()) client->DatabaseInfo(signatures, date);
        // A scanner that has not initialised yet has not said it has none.
        facts.definitionsMissing = noDefinitionsNotice || (client->Initialized() && signatures == 0);
    });
    read &= ContainRemoteFailure(GatherFunction, [&facts] {
        // Without the history connection there is nothing to count, so threatsRemaining stays 0.
        if (!ReadScanFacts(facts)) return;
        facts.threatsRemaining = CountRemainingThreats();
    });
    facts.unreadable = !read;
    return facts;
}

// Everything but the scan facts and unreadable keeps its default here, so the result must not go
// to JudgeProtection: features would be Unknown and the status Active whatever the service says.
ProtectionFacts GatherScanFacts() {
    ProtectionFacts facts;
    facts.unreadable = !ContainRemoteFailure(GatherFunction, [&facts] { ReadScanFacts(facts); });
    return facts;
}

// The service counts them from the stored reports, so no row crosses the connection and no path is looked at here:
// a report of thousands of rows once made every judgement fail, and froze the program's loop while it read them.
std::uint64_t CountRemainingThreats() {
    const auto client = ScannerHistoryServer::Instance()->Client();
    return client ? client->RemainingThreatsCount() : 0;
}

}  // namespace CorvaneCommon
