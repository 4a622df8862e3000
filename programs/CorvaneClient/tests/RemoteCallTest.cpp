// How the programs say a service's reason to the user.

#include "CorvaneClient/CorvaneCommon/RemoteCall.h"

#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

namespace {

// The kernel's texts name what they refused for the log; the user reads the reason alone, as a sentence of its
// own; after a colon (ReasonWithoutNames) the reason keeps its case and end.
TEST(RemoteCallWordsTest, AServicesReasonIsToldWithoutMethodNamesAsASentence) {
    const struct {
        const char* service;
        const wchar_t* sentence;
        const wchar_t* afterColon;
    } rows[] = {
        {"IRpcScanner::AddScanPaths: the service's data disk is nearly full", L"The service's data disk is nearly full.",
         L"the service's data disk is nearly full"},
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
    }
}

}  // namespace
