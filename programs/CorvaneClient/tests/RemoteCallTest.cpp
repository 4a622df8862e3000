// How the programs say a service's reason to the user.

#include "CorvaneClient/CorvaneCommon/RemoteCall.h"

#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The kernel's texts name what they refused for the log; the user reads the reason alone, as a sentence of its
// own; after a colon (ReasonWithoutNames) the reason keeps its case and end.
TEST(RemoteCallWordsTest, AServicesReasonIsToldWithoutMethodNamesAsASentence) {
    const struct {
        const char* service;
        const wchar_t* sentence;
        const wchar_t* afterColon;
    } rows[] = {
        {"IRpcScanner::AddScanPaths: the service's data disk is nearly full",
         L"The service's data disk is nearly full.", L"the service's data disk is nearly full"},
        {"IRpcScanner: no scanner module", L"No scanner module.", L"no scanner module"},
        {"the exclusions could not be stored: the service's data disk is full",
         L"The exclusions could not be stored: the service's data disk is full.",
         L"the exclusions could not be stored: the service's data disk is full"},
        {"Couldn't write file /x/a: b: No such file", L"Couldn't write file /x/a: b: No such file.",
         L"Couldn't write file /x/a: b: No such file"},
        {"Already a sentence.", L"Already a sentence.", L"Already a sentence."},
        {"path: /srv/a: gone", L"Path: /srv/a: gone.", L"path: /srv/a: gone"},
        {"", L"", L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.service);
        EXPECT_EQ(CorvaneCommon::ReasonInWords(row.service), row.sentence);
        EXPECT_EQ(CorvaneCommon::ReasonWithoutNames(row.service), row.afterColon);
        EXPECT_EQ(CorvaneCommon::FailureReason(RCF::RemoteException(RCF::RcfError_UserException, row.service)),
                  row.sentence);
        // A reason a callback brings reads the same after the change that was not made, worded once only.
        const std::wstring notMade = L"The change was not made.";
        const std::wstring told = *row.sentence ? notMade + L" " + row.sentence : notMade;
        EXPECT_EQ(CorvaneCommon::FailedChangeText(StringHelper::ToWide(row.service)), told);
        EXPECT_EQ(CorvaneCommon::FailedChangeText(CorvaneCommon::ReasonInWords(row.service)), told);
    }
}

// A start that waits its turn is told apart by its sub-system error alone, never by its text: the same text with
// another error, or another sub-system error, is no waiting start. Its words are the service's as a sentence.
TEST(RemoteCallWordsTest, AStartThatWaitsItsTurnIsKnownByItsSubSystemErrorAndToldInWords) {
    const std::string waits = "another scan has the scanner: yours waits its turn and starts by itself when it comes";
    const struct {
        const char* name;
        int errorId;
        int subSystemError;
        bool waiting;
    } rows[] = {
        {"the scanner's waiting start", RCF::RcfError_UserException, CorvaneServiceKernel::ScanWaitsItsTurnError, true},
        {"a refusal with the same words", RCF::RcfError_UserException, 0, false},
        {"a value out of bounds", RCF::RcfError_UserException, CorvaneServiceKernel::MethodRules::ValueOutOfBoundsError,
         false},
        {"another error id", RCF::RcfError_FeatureNotAvailable, CorvaneServiceKernel::ScanWaitsItsTurnError, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CorvaneCommon::ScanWaitsItsTurn(RCF::RemoteException(row.errorId, waits, row.subSystemError)),
                  row.waiting);
    }
    EXPECT_FALSE(CorvaneCommon::ScanWaitsItsTurn(std::runtime_error(waits))) << "no remote answer";

    EXPECT_EQ(CorvaneCommon::ScanWaitsTitle(), L"The scan waits its turn");
    EXPECT_EQ(CorvaneCommon::ScanWaitsText(waits),
              L"Another scan has the scanner: yours waits its turn and starts by itself when it comes.");
    EXPECT_EQ(CorvaneCommon::ScanWaitsText(waits + " (3 scans wait before it)"),
              L"Another scan has the scanner: yours waits its turn and starts by itself when it comes (3 scans wait "
              L"before it).");
}

}  // namespace
