// Starts, reloads, settings and the engine's answers to calls it cannot serve.

#include "AntispamEngineTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace AntispamEngineTests {
namespace {

// Scores 0 points under the fixture rules and 9 under SecondRules, so its result tells which of
// the two lists is in force.
const std::string SpamOnlyInSecond = "Subject: x\r\n\r\nbuy gold coins now\r\n";
// Scores 2 + 5 = 7 points under either list, so it is spam whichever one is loaded.
const std::string SpamInBoth = "Subject: winner\r\n\r\ncheap watches\r\n";
const char* const SecondRules = "body 9 gold coins\nheader Subject 2 winner\nbody 5 cheap watches\n";

// After each refused list the message must still be spam. A flag of 0 would mean that the engine
// had dropped the second list or gone back to the first.
TEST_F(AntispamEngineTest, AListThatCannotBeReadLeavesThePreviousOneInForce) {
    ASSERT_EQ(Initialize(WriteRules("loc2", SecondRules)), 0);
    ASSERT_EQ(ScanBuffer(SpamOnlyInSecond).flags, 1);

    boost::filesystem::create_directories(folder_.Path() / "empty");
    boost::filesystem::create_directories(folder_.Path() / "linked");
    // The link leads to the valid list in loc2, so a refusal can come only from the link, not from
    // the contents.
    boost::filesystem::create_symlink(folder_.Path() / "loc2" / "antispam.rules",
                                      folder_.Path() / "linked" / "antispam.rules");
    // "bad3" begins with a valid rule: one bad line has to refuse the whole list, not load the
    // lines before it. The "missing" folder is never created.
    const struct {
        const char* name;
        boost::filesystem::path folder;
    } unreadable[] = {
        {"no rule list", folder_.Path() / "empty"},
        {"no folder", folder_.Path() / "missing"},
        {"a link in place of the list", folder_.Path() / "linked"},
        {"a word for the points", WriteRules("bad1", "body five cheap watches\n")},
        {"a header rule without text", WriteRules("bad2", "header Subject 2\n")},
        {"an unknown keyword", WriteRules("bad3", "body 1 fine\nfrobnicate 3 x\n")},
        {"a host rule without host", WriteRules("bad4", "url-host 3\n")},
        {"two hosts", WriteRules("bad5", "phishing-host a.example b.example\n")},
        {"points out of range", WriteRules("bad6", "body 99999999999 x\n")},
        {"a marker without text", WriteRules("bad7", "malware-text\n")},
    };
    // The lists are tried one after another on the same running engine, so each refusal must also
    // leave the engine able to take the next call.
    for (const auto& list : unreadable) {
        SCOPED_TRACE(list.name);
        EXPECT_EQ(Initialize(list.folder), BDANTISPAM_ERROR_INVALIDSIGPATH);
        EXPECT_EQ(ScanBuffer(SpamOnlyInSecond).flags, 1);
    }
}

TEST_F(AntispamEngineTest, RefusesCallsItCannotServe) {
    std::int32_t flags = 0;
    _ScanParams params{};
    params.size = sizeof(params);
    // The length of "text". Each call below spoils one argument and keeps the others valid, so the
    // error can be put down to that argument.
    std::uint32_t size = 4;
    EXPECT_EQ(ScanBuffer_(nullptr, &size, &flags, &params), BDANTISPAM_ERROR_INVALIDPARAMETER);
    EXPECT_EQ(ScanBuffer_("text", nullptr, &flags, &params), BDANTISPAM_ERROR_INVALIDPARAMETER);
    EXPECT_EQ(ScanBuffer_("text", &size, nullptr, &params), BDANTISPAM_ERROR_INVALIDPARAMETER);
    // A parameter block that gives a size smaller than the structure is refused. The wrong size
    // stays in `params`, so a further scan check added below must first set it back.
    params.size = sizeof(params) - 8;
    EXPECT_EQ(ScanBuffer_("text", &size, &flags, &params), BDANTISPAM_ERROR_INVALIDPARAMETER);
    EXPECT_EQ(Initialize_(nullptr), BDANTISPAM_ERROR_INVALIDPARAMETER);

    EXPECT_EQ(SetSettings_(u"/eml/global/Unknown", u"4"), BDANTISPAM_ERROR_INVALIDPARAMETER);
    EXPECT_EQ(SetLevel(u"5"), BDANTISPAM_ERROR_INVALIDPARAMETER);
    EXPECT_EQ(SetLevel(u""), BDANTISPAM_ERROR_INVALIDPARAMETER);
    // An unknown kind of block yields null. Freeing null on the next line has no result to check:
    // the test only needs it to return.
    EXPECT_EQ(Alloc_(2), nullptr);
    Free_(nullptr, BDANTISPAM_ALLOC_EXTR_URLS_INFO);

    ASSERT_EQ(Uninitialize_(), 0);
    // The ScanBuffer helper takes a link block from Alloc_ before it scans, so this line also
    // needs the allocator to work while the engine is shut down.
    EXPECT_EQ(ScanBuffer(SpamInBoth).result, BDANTISPAM_ERROR_INIT_REQUIRED);
    EXPECT_EQ(Uninitialize_(), BDANTISPAM_ERROR_INIT_REQUIRED);
    // SetUp wrote the loc1 folder, so the engine can start from it again without a new file.
    ASSERT_EQ(Initialize(folder_.Path() / "loc1"), 0);
    EXPECT_EQ(ScanBuffer(SpamInBoth).flags, 1);
}

// Scans run on while the list is replaced again and again: each sees one whole list, never a mix and never none.
TEST_F(AntispamEngineTest, ScansDuringReloadsSeeOneWholeList) {
    const boost::filesystem::path first = folder_.Path() / "loc1";
    // SetUp has already loaded loc1, so the reload loop begins with this list: even rounds load
    // the second, odd rounds the first.
    const boost::filesystem::path second = WriteRules("loc2", SecondRules);
    std::atomic<bool> stop{false};
    // Atomic because eight threads count in them while the main thread reads the two seen counters
    // to decide when to end the loop.
    std::atomic<int> failures{0}, firstSeen{0}, secondSeen{0};
    std::vector<std::thread> scanners;
    for (int i = 0; i < 8; ++i)
        scanners.emplace_back([&] {
            while (!stop) {
                // The flag must be 1 exactly when the score is 9. Another score, or a flag that
                // disagrees with it, means that a scan mixed two lists; a result other than 0
                // means that it found none.
                const Scanned scanned = ScanBuffer(SpamOnlyInSecond);
                // The first list gives 0 points, the second 9.
                if (scanned.result != 0 || (scanned.threatLevel != 0 && scanned.threatLevel != 9) ||
                    (scanned.flags == 1) != (scanned.threatLevel == 9))
                    ++failures;
                // Counts each scan once, failed ones included, so the sum of the two counters is
                // the number of scans done.
                ++(scanned.threatLevel == 9 ? secondSeen : firstSeen);
            }
        });
    // The reloads go on until the scanners have scanned beside them: on a busy machine 400 reloads were over
    // before any scanner thread first ran.
    for (int reload = 0; reload < 400 || firstSeen + secondSeen < 200; ++reload)
        ASSERT_EQ(Initialize(reload % 2 ? first : second), 0);
    // Must come before the joins, as the scanners loop until they see it. The counts are final
    // only after the joins, so they are checked below them.
    stop = true;
    for (std::thread& scanner : scanners) scanner.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(firstSeen + secondSeen, 0);
}

}  // namespace
}  // namespace AntispamEngineTests
