// The one judgement of the protection state: each state of the facts gives its headline, its fix button, the
// tray's icon and tooltip; the most important concern wins when several hold.

#include "CorvaneClient/CorvaneCommon/ProtectionJudgement.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <functional>

namespace CorvaneCommonTests {
namespace {

using CorvaneCommon::FeatureCondition;
using CorvaneCommon::ProtectionConcern;
using CorvaneCommon::ProtectionFacts;
using CorvaneCommon::ProtectionFix;
using CorvaneCommon::TrayIconState;
using CorvaneServiceKernel::ProtectionStatus;

// Every protection on, a scan and definitions of today: nothing needs the user.
ProtectionFacts AllWell() {
    ProtectionFacts facts;
    facts.realTime = facts.web = facts.email = facts.network = FeatureCondition::On;
    return facts;
}

TEST(ProtectionJudgement, EachStateGivesItsHeadlineFixIconAndTooltip) {
    const struct {
        const char* name;
        std::function<void(ProtectionFacts&)> change;
        ProtectionConcern concern;
        ProtectionFix fix;
        const wchar_t* headline;
        const wchar_t* fixText;
    } rows[] = {
        {"nothing needs the user", [](ProtectionFacts&) {}, ProtectionConcern::None, ProtectionFix::None,
         L"Your computer is protected", L""},
        {"features not installed or not asked count as nothing",
         [](ProtectionFacts& f) {
             f.web = FeatureCondition::NotInstalled;
             f.network = FeatureCondition::Unknown;
         },
         ProtectionConcern::None, ProtectionFix::None, L"Your computer is protected", L""},
        // The service's own word is inactive then too; the judgement names why.
        {"the scan engine judges nothing",
         [](ProtectionFacts& f) {
             f.engineFailed = true;
             f.status = ProtectionStatus::Inactive;
         },
         ProtectionConcern::EngineFailed, ProtectionFix::UpdateDefinitions,
         L"Your computer is not protected: the scan engine is not working", L"Update definitions"},
        {"threats of the last scan wait", [](ProtectionFacts& f) { f.threatsWaiting = true; },
         ProtectionConcern::ThreatsWaiting, ProtectionFix::ReviewThreats,
         L"Threats found by your last scan wait to be cleaned", L"Review threats"},
        {"threats left from an earlier report", [](ProtectionFacts& f) { f.threatsRemaining = 2; },
         ProtectionConcern::ThreatsRemain, ProtectionFix::OpenReports,
         L"Threats found by an earlier scan are still on your computer", L"View reports"},
        {"no definitions", [](ProtectionFacts& f) { f.definitionsMissing = true; }, ProtectionConcern::NoDefinitions,
         ProtectionFix::UpdateDefinitions, L"Your computer is not protected: there are no malware definitions",
         L"Update definitions"},
        {"real-time protection off", [](ProtectionFacts& f) { f.realTime = FeatureCondition::Off; },
         ProtectionConcern::RealTimeOff, ProtectionFix::TurnOnRealTime, L"Real-time protection is off", L"Turn on"},
        {"real-time protection not started", [](ProtectionFacts& f) { f.realTime = FeatureCondition::NotStarted; },
         ProtectionConcern::RealTimeNotStarted, ProtectionFix::OpenRealTime, L"Real-time protection has not started",
         L"View"},
        {"web protection off", [](ProtectionFacts& f) { f.web = FeatureCondition::Off; }, ProtectionConcern::WebOff,
         ProtectionFix::TurnOnWeb, L"Web protection is off", L"Turn on"},
        {"e-mail protection off", [](ProtectionFacts& f) { f.email = FeatureCondition::Off; },
         ProtectionConcern::EmailOff, ProtectionFix::TurnOnEmail, L"E-mail protection is off", L"Turn on"},
        {"network protection off", [](ProtectionFacts& f) { f.network = FeatureCondition::Off; },
         ProtectionConcern::NetworkOff, ProtectionFix::TurnOnNetwork, L"Network protection is off", L"Turn on"},
        {"e-mail protection whose engine did not start",
         [](ProtectionFacts& f) { f.email = FeatureCondition::NotStarted; }, ProtectionConcern::EmailNotStarted,
         ProtectionFix::OpenEmail, L"E-mail protection has not started", L"View"},
        {"web protection not started", [](ProtectionFacts& f) { f.web = FeatureCondition::NotStarted; },
         ProtectionConcern::WebNotStarted, ProtectionFix::OpenWeb, L"Web protection has not started", L"View"},
        {"network protection not started", [](ProtectionFacts& f) { f.network = FeatureCondition::NotStarted; },
         ProtectionConcern::NetworkNotStarted, ProtectionFix::OpenNetwork, L"Network protection has not started",
         L"View"},
        {"old definitions", [](ProtectionFacts& f) { f.definitionsOld = true; }, ProtectionConcern::DefinitionsOld,
         ProtectionFix::UpdateDefinitions, L"Your definitions are out of date", L"Update definitions"},
        {"never scanned (the service counts it old too)",
         [](ProtectionFacts& f) {
             f.neverScanned = true;
             f.scanOld = true;
         },
         ProtectionConcern::NeverScanned, ProtectionFix::ScanNow, L"Your computer has not been scanned yet",
         L"Scan now"},
        // The service's last scan leaves a stopped scan out, and its notice of an old scan holds; the report list
        // still lists the scan: the computer was scanned in part, not never.
        {"a stopped scan",
         [](ProtectionFacts& f) {
             f.neverScanned = true;
             f.scanOld = true;
             f.onlyPartialScans = true;
         },
         ProtectionConcern::OnlyPartialScans, ProtectionFix::ScanNow,
         L"No scan of your computer has run to its end yet", L"Scan now"},
        {"an old scan", [](ProtectionFacts& f) { f.scanOld = true; }, ProtectionConcern::ScanOld,
         ProtectionFix::ScanNow, L"Your computer has not been scanned for a while", L"Scan now"},
        {"the service at risk for a notice nothing else names",
         [](ProtectionFacts& f) { f.status = ProtectionStatus::AtRisk; }, ProtectionConcern::ServiceAtRisk,
         ProtectionFix::OpenNotifications, L"Your computer is at risk", L"View"},
        {"the service inactive for a notice nothing else names",
         [](ProtectionFacts& f) { f.status = ProtectionStatus::Inactive; }, ProtectionConcern::ServiceInactive,
         ProtectionFix::OpenNotifications, L"Your computer is not protected", L"View"},
        {"a part of the state could not be read", [](ProtectionFacts& f) { f.unreadable = true; },
         ProtectionConcern::StateUnknown, ProtectionFix::None, L"The protection state could not be read", L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ProtectionFacts facts = AllWell();
        row.change(facts);
        const CorvaneCommon::ProtectionJudgement judgement = CorvaneCommon::JudgeProtection(facts);
        EXPECT_EQ(judgement.concern, row.concern);
        EXPECT_EQ(judgement.fix, row.fix);
        EXPECT_EQ(judgement.Headline(), row.headline);
        EXPECT_EQ(judgement.FixText(), row.fixText);
        const bool protectedState = row.concern == ProtectionConcern::None;
        EXPECT_EQ(judgement.Protected(), protectedState);
        EXPECT_EQ(judgement.Icon(), protectedState ? TrayIconState::Active : TrayIconState::Attention);
        EXPECT_EQ(judgement.ToolTip(L"Corvane Antivirus"), std::wstring(L"Corvane Antivirus - ") + row.headline);
    }
}

// The service's notice of an old scan holds also when nothing was ever scanned: its words follow the facts.
TEST(ProtectionJudgement, TheOldScanNoticeSaysWhatTheFactsSay) {
    ProtectionFacts facts = AllWell();
    facts.scanOld = true;
    EXPECT_EQ(CorvaneCommon::ScanOldNoticeText(facts), L"Your computer has not been scanned for a while");
    facts.neverScanned = true;
    EXPECT_EQ(CorvaneCommon::ScanOldNoticeText(facts), L"Your computer has not been scanned yet");
    facts.onlyPartialScans = true;
    EXPECT_EQ(CorvaneCommon::ScanOldNoticeText(facts), L"No scan of your computer has run to its end yet");
}

TEST(ProtectionJudgement, TheMostImportantConcernIsNamedWhenSeveralHold) {
    // The state the dashboard was seen in: threats waiting, the firewall and e-mail protection off, never scanned,
    // the service's own word only "at risk".
    ProtectionFacts facts = AllWell();
    facts.status = ProtectionStatus::AtRisk;
    // An engine that judges nothing outranks even the threats waiting: no scan or clean can act on them now.
    facts.engineFailed = true;
    EXPECT_EQ(CorvaneCommon::JudgeProtection(facts).concern, ProtectionConcern::EngineFailed);
    facts.engineFailed = false;
    facts.threatsWaiting = true;
    facts.network = FeatureCondition::Off;
    facts.email = FeatureCondition::Off;
    facts.neverScanned = true;
    const ProtectionConcern order[] = {ProtectionConcern::ThreatsWaiting, ProtectionConcern::EmailOff,
                                       ProtectionConcern::NetworkOff,     ProtectionConcern::NeverScanned,
                                       ProtectionConcern::ServiceAtRisk,  ProtectionConcern::None};
    for (const ProtectionConcern expected : order) {
        const CorvaneCommon::ProtectionJudgement judgement = CorvaneCommon::JudgeProtection(facts);
        EXPECT_EQ(judgement.concern, expected);
        // Each fixed in turn, as the user would.
        switch (expected) {
            case ProtectionConcern::ThreatsWaiting:
                facts.threatsWaiting = false;
                break;
            case ProtectionConcern::EmailOff:
                facts.email = FeatureCondition::On;
                break;
            case ProtectionConcern::NetworkOff:
                facts.network = FeatureCondition::On;
                break;
            case ProtectionConcern::NeverScanned:
                facts.neverScanned = false;
                break;
            case ProtectionConcern::ServiceAtRisk:
                facts.status = ProtectionStatus::Active;
                break;
            default:
                break;
        }
    }
    // Real-time protection off outranks everything but waiting threats and missing definitions.
    facts.realTime = FeatureCondition::Off;
    facts.definitionsOld = true;
    EXPECT_EQ(CorvaneCommon::JudgeProtection(facts).concern, ProtectionConcern::RealTimeOff);
    facts.definitionsMissing = true;
    EXPECT_EQ(CorvaneCommon::JudgeProtection(facts).concern, ProtectionConcern::NoDefinitions);
    // Threats an earlier scan left come right after those the last one found; a state that could not be read comes
    // last, and is never protected.
    facts.threatsRemaining = 1;
    EXPECT_EQ(CorvaneCommon::JudgeProtection(facts).concern, ProtectionConcern::ThreatsRemain);
    facts.threatsWaiting = true;
    EXPECT_EQ(CorvaneCommon::JudgeProtection(facts).concern, ProtectionConcern::ThreatsWaiting);
    ProtectionFacts unread = AllWell();
    unread.unreadable = true;
    unread.status = ProtectionStatus::AtRisk;
    EXPECT_EQ(CorvaneCommon::JudgeProtection(unread).concern, ProtectionConcern::ServiceAtRisk);
}

}  // namespace
}  // namespace CorvaneCommonTests
