#pragma once

#include "CorvaneClient/CorvaneCommon/FeatureCondition.h"
#include "CorvaneServiceKernel/ProtectionStatus.h"

#include <string>

namespace CorvaneCommon {

// What the judgement reads: the service's own status word (the notices' verdict, which keeps colouring the
// desktop's header) and what that word does not count.
struct ProtectionFacts {
    CorvaneServiceKernel::ProtectionStatus::Enum status = CorvaneServiceKernel::ProtectionStatus::Active;
    // The caller's last scan found threats nobody acted on yet (the scanner's state for this user).
    bool threatsWaiting = false;
    // Threats any of the caller's reports holds that were not dealt with (waiting, or an action that failed) and
    // whose files are still there, each file once: a later scan that did not look there does not forget them.
    std::uint64_t threatsRemaining = 0;
    // A part of the state the service was asked for could not be read (the call failed): the judgement does not
    // know, so it never says protected.
    bool unreadable = false;
    FeatureCondition realTime = FeatureCondition::Unknown;
    FeatureCondition web = FeatureCondition::Unknown;
    FeatureCondition email = FeatureCondition::Unknown;
    FeatureCondition network = FeatureCondition::Unknown;
    // No scan of the computer (a quick or a full scan, anyone's: each protects every user) has ever run to its end;
    // such a scan older than the service's limit (its notice "system scan old").
    bool neverScanned = false;
    bool scanOld = false;
    // With no such scan run to its end, the reports list quick or full scans that did not (stopped, ended early): the
    // computer was scanned in part, not never.
    bool onlyPartialScans = false;
    // The scan engine judges nothing (the service's notice "scan engine failed"): scans and real-time protection
    // cannot judge a file until it runs again.
    bool engineFailed = false;
    // No definitions loaded; definitions older than the service's limit.
    bool definitionsMissing = false;
    bool definitionsOld = false;
};

// What needs the user, most important first: the judgement names the first that holds.
enum class ProtectionConcern {
    None,
    EngineFailed,
    ThreatsWaiting,
    ThreatsRemain,
    NoDefinitions,
    RealTimeOff,
    RealTimeNotStarted,
    WebOff,
    EmailOff,
    NetworkOff,
    WebNotStarted,
    EmailNotStarted,
    NetworkNotStarted,
    DefinitionsOld,
    OnlyPartialScans,
    NeverScanned,
    ScanOld,
    // The service's status says at risk or inactive for a notice none of the above names (an update of the
    // program, automatic updates off).
    ServiceAtRisk,
    ServiceInactive,
    // Nothing above holds as far as could be read, but a part could not be read.
    StateUnknown,
};

// The button that fixes the concern.
enum class ProtectionFix {
    None,
    // The scan summary with the waiting threats.
    ReviewThreats,
    // The scan reports, where the threats left from earlier scans are.
    OpenReports,
    UpdateDefinitions,
    // Enable(true) on the protection's interface.
    TurnOnRealTime,
    TurnOnWeb,
    TurnOnEmail,
    TurnOnNetwork,
    // The protection's own page, which says why it has not started.
    OpenRealTime,
    OpenWeb,
    OpenEmail,
    OpenNetwork,
    ScanNow,
    OpenNotifications,
};

// The tray's icon: the service reachable with nothing to tell, reachable with something that needs the user, or
// not reachable.
enum class TrayIconState { Active, Attention, Disabled };

// The one judgement of the protection state the home headline, its button and the tray show.
struct ProtectionJudgement {
    ProtectionConcern concern = ProtectionConcern::None;
    ProtectionFix fix = ProtectionFix::None;

    bool Protected() const { return concern == ProtectionConcern::None; }
    // The headline, translated: "Your computer is protected", or the concern in words.
    std::wstring Headline() const;
    // The fix button's text, translated; empty without a fix.
    std::wstring FixText() const;
    TrayIconState Icon() const { return Protected() ? TrayIconState::Active : TrayIconState::Attention; }
    // The product's name, then the headline.
    std::wstring ToolTip(const std::wstring& product) const;
};

ProtectionJudgement JudgeProtection(const ProtectionFacts& facts);

// The words of the service's notice that the computer has not been scanned for too long, as the facts have it: a
// computer never scanned, or scanned only in part, is not one whose last scan is old. Translated.
std::wstring ScanOldNoticeText(const ProtectionFacts& facts);

// The facts as the service tells them to this user now, through the connections the program holds (a feature
// whose connection is missing or whose call fails stays unknown, which counts as nothing; a failed call for the
// service's status, the scanner or the scan history makes the facts unreadable). A scan that did not run to its end
// is no scan here, as the service's newest scan leaves it out. Counts only, never a report's rows: a few calls
// whatever the reports hold. For the loop's thread.
ProtectionFacts GatherProtectionFacts();
// The scan facts alone (never scanned, scanned only in part), from the scan history: what ScanOldNoticeText needs.
ProtectionFacts GatherScanFacts();

// How many threats the caller's reports hold that remain (ProtectionFacts::threatsRemaining), as the service counts
// them. A remote failure passes to the caller.
std::uint64_t CountRemainingThreats();

}  // namespace CorvaneCommon
