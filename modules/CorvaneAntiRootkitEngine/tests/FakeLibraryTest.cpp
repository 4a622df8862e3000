// The module over a fake rootkit library: the calls and values it sends, its polling and progress, and how it
// walks hidden lists that a library damaged or never ends.

#include "DirectorImpl.h"
#include "DllHelper/Dll.h"
#include "DllHelper/DllObject.h"
#include "FakeRootkitScannerControl.h"
#include "OptionsImpl.h"
#include "ProgressImpl.h"
#include "RootkitTestSupport.h"
#include "ScannerImpl.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <sstream>

namespace RootkitTests {

namespace {

using CorvaneAntiRootkitEngine::IDirector;
using CorvaneAntiRootkitEngine::IScanner;
using FakeRootkitScanner::Behaviour;
using FakeRootkitScanner::Entry;
using FakeRootkitScanner::TheControl;
// Gives the tests the scanner's own limits, MostTextBytes and MostHiddenEntries, so checks that
// name them follow a changed limit. The expected log texts spell out 1000 and 100000 and must be
// changed by hand.
typedef CorvaneAntiRootkitEngine::Detail::ScannerImpl<IScanner> Scanner;

// Start of the function name that the scanner's log lines carry; a test appends the method, such
// as ListHiddenFiles. The comparison is exact, so the word struct and the spacing count.
const char* const ScannerFunction =
    "CorvaneAntiRootkitEngine::Detail::ScannerImpl<struct CorvaneAntiRootkitEngine::IScanner>::";

std::string What(const std::exception& error) { return error.what(); }

// Each test starts with a reset control and the fake library chosen. The library is unloaded when
// its director goes, so the scope of a director decides when "unload" enters the journal.
class FakeLibraryTest : public RootkitTest {
  protected:
    void SetUp() override {
        RootkitTest::SetUp();
        FakeRootkitScanner::Reset();
        UseRootkitLibrary(boost::filesystem::path(FAKE_ROOTKIT_SCANNER_LIBRARY));
        // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the
        // process.
        void* loaded = ::dlopen(
            DllHelper::LibraryFileName(CorvaneAntiRootkitEngine::Detail::DirectorImpl<IDirector>::LibraryPath())
                .c_str(),
            RTLD_NOW | RTLD_NOLOAD);
        // The query itself took a reference, which dlclose gives back. The test is skipped because
        // a library that stays loaded would not journal the "unload" that tests here expect.
        if (loaded) {
            ::dlclose(loaded);
            GTEST_SKIP() << "a rootkit library is still loaded in this process";
        }
    }

    // Runs a scan of both kinds over no path; the exception's text, or empty when it ran.
    static std::string RunFailure(const boost::intrusive_ptr<IScanner>& scanner) {
        // An empty result means success, so the callers compare whole messages. Only what Run
        // throws is caught; building the scanner in the argument happens outside this try.
        try {
            scanner->Run();
            return std::string();
        } catch (const std::exception& error) {
            return error.what();
        }
    }
};

// The inner block ends before the journal is read. Locals are destroyed in reverse order, so
// context 2 ends before context 1, and the director, which goes last, ends the API and unloads the
// library.
TEST_F(FakeLibraryTest, StartsAndEndsTheLibraryAndEveryScanContext) {
    {
        const boost::intrusive_ptr<IDirector> director = NewDirector();
        const boost::intrusive_ptr<IScanner> first = director->Scanner();
        const boost::intrusive_ptr<IScanner> second = director->Scanner();
        EXPECT_NE(first, second);
    }
    EXPECT_EQ(FakeRootkitScanner::JournalEntries(),
              (std::vector<std::string>{"rkAPI_InitAPI", "rkAPI_InitScanEngines 1", "rkAPI_InitScanEngines 2",
                                        "rkAPI_UninitScanEngines 2", "rkAPI_UninitScanEngines 1", "rkAPI_UninitAPI",
                                        "unload"}));
}

TEST_F(FakeLibraryTest, ALibraryThatCannotStartLeavesNoDirector) {
    // 0 is the answer of a library that is not ready.
    TheControl().initApiResult = 0;
    try {
        NewDirector();
        FAIL() << "a director over a library that is not ready";
    } catch (const ExceptionHelper::Exception& error) {
        EXPECT_NE(What(error).find("Couldn't init rootkit engine"), std::string::npos) << What(error);
    }
    // A failed start must not be paired with rkAPI_UninitAPI, yet the library still has to be
    // unloaded.
    EXPECT_EQ(FakeRootkitScanner::JournalEntries(), (std::vector<std::string>{"rkAPI_InitAPI", "unload"}));

    // With no library in place the failure comes from loading, and the message has to name the
    // file that was looked for.
    UseRootkitLibrary(boost::none);
    try {
        NewDirector();
        FAIL() << "a director without its library";
    } catch (const ExceptionHelper::Exception& error) {
        EXPECT_NE(What(error).find("Antimalware Engine/3.0.129.0/libbdardrv.so"), std::string::npos) << What(error);
    }
}

// Two failures of Scanner() are kept apart: an entry point that is not exported gives a Windows
// exception whose text is the function's name, while an entry point that returns null gives an
// ordinary exception with a message.
TEST_F(FakeLibraryTest, MissingEntryPointsAndContextsAreTheCallersToHandle) {
    UseRootkitLibrary(boost::filesystem::path(FAKE_ROOTKIT_SCANNER_INCOMPLETE_LIBRARY));
    {
        // The incomplete library still exports rkAPI_InitAPI, so the director itself can be made
        // and the failure waits until a scanner is asked for.
        const boost::intrusive_ptr<IDirector> director = NewDirector();
        try {
            director->Scanner();
            FAIL() << "a scanner without rkAPI_InitScanEngines";
        } catch (const ExceptionHelper::Windows& error) {
            EXPECT_EQ(What(error), "rkAPI_InitScanEngines");
        }
    }
    // The director ended with the block above, where the absent rkAPI_UninitAPI could not be
    // called. That is expected as one error line and not as an exception, since it happens during
    // destruction.
    const auto ended = logger_->Find(Logger::LevelError, L"rkAPI_UninitAPI");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].function,
              "CorvaneAntiRootkitEngine::Detail::DirectorImpl<struct CorvaneAntiRootkitEngine::IDirector>::DeInit");
    EXPECT_EQ(ended[0].component, L"CorvaneAntiRootkitEngine");

    UseRootkitLibrary(boost::filesystem::path(FAKE_ROOTKIT_SCANNER_LIBRARY));
    // Makes rkAPI_InitScanEngines return null although the function exists.
    TheControl().noScanContext = true;
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    try {
        director->Scanner();
        FAIL() << "a scanner without a scan context";
    } catch (const ExceptionHelper::Exception& error) {
        EXPECT_EQ(What(error), "Couldn't init bd rootkit scanner");
    }
}

// 0x20 is in each mask; files add 0x01 and processes add 0x02, so both together give 0x20 + 0x01 +
// 0x02 = 0x23.
TEST_F(FakeLibraryTest, SendsTheOptionsAsAMaskAndThePathsInOrder) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    struct Case {
        bool files;
        bool processes;
        const char* mask;
    };
    for (const Case& example :
         {Case{false, false, "rkAPI_SetScanOptions 0x20"}, Case{true, false, "rkAPI_SetScanOptions 0x21"},
          Case{false, true, "rkAPI_SetScanOptions 0x22"}, Case{true, true, "rkAPI_SetScanOptions 0x23"}}) {
        // Drops what earlier rounds left, including the end of the previous scanner's context, so
        // that positions in the journal count from this round's scanner.
        FakeRootkitScanner::Reset();
        Configured(director, example.files, example.processes, {L"/a", L"/b/c"})->Run();
        const std::vector<std::string> journal = FakeRootkitScanner::JournalEntries();
        // Keeps the iterator arithmetic below in range. Entry 0 comes from making the scanner;
        // entries 1 to 4 are the run: mask, first path, second path, start.
        ASSERT_GE(journal.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(journal.begin() + 1, journal.begin() + 5),
                  (std::vector<std::string>{example.mask, "rkAPI_AddFileScanPath /a", "rkAPI_AddFileScanPath /b/c",
                                            "rkAPI_StartScan"}));
    }

    // No path: nothing added, and the scan still starts.
    FakeRootkitScanner::Reset();
    Configured(director, true, true, {})->Run();
    EXPECT_EQ(FakeRootkitScanner::Count("rkAPI_AddFileScanPath"), 0u);
    EXPECT_EQ(FakeRootkitScanner::Count("rkAPI_StartScan"), 1u);
}

TEST_F(FakeLibraryTest, ARunThatCannotStartSaysWhy) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    {
        // Unset options fail before anything reaches the library; the files come first.
        const boost::intrusive_ptr<IScanner> scanner = director->Scanner();
        EXPECT_EQ(RunFailure(scanner), "No scan files");
        // Setting the processes alone does not change the message, because the files are checked
        // first.
        scanner->Options()->ScanProcesses(true);
        EXPECT_EQ(RunFailure(scanner), "No scan files");
        scanner->Options()->ScanFiles(true);
        EXPECT_EQ(RunFailure(scanner), "");
        const boost::intrusive_ptr<IScanner> other = director->Scanner();
        // False counts as set, so the check of the files passes and the complaint moves on to the
        // processes.
        other->Options()->ScanFiles(false);
        EXPECT_EQ(RunFailure(other), "No scan processes");
    }
    // Of the four runs above only the one with both options set got as far as the library.
    EXPECT_EQ(FakeRootkitScanner::Count("rkAPI_SetScanOptions"), 1u);

    struct Case {
        const char* name;
        std::int32_t setOptionsResult;
        std::vector<std::int32_t> addPathResults;
        std::int32_t startResult;
        std::string message;
        std::size_t pathsAdded;
        std::size_t starts;
    };
    // Each case stops the run one step later. With path results 0, -1, 0 the first path is
    // accepted, the second refused and the third not sent, which makes two adds and no start. A
    // refused start comes after all three paths, which makes three adds and one start.
    for (const Case& example : {
             Case{"options refused", -1, {}, 0, "Couldn't set rootkit scan options", 0, 0},
             Case{"second path refused", 0, {0, -1, 0}, 0, "Couldn't add rootkit scan path. Path:/second", 2, 0},
             Case{"start refused", 0, {}, -2, "Couldn't start rootkit scan", 3, 1},
         }) {
        SCOPED_TRACE(example.name);
        FakeRootkitScanner::Reset();
        TheControl().setOptionsResult = example.setOptionsResult;
        TheControl().addPathResults = example.addPathResults;
        TheControl().startResult = example.startResult;
        EXPECT_EQ(RunFailure(Configured(director, true, true, {L"/first", L"/second", L"/third"})), example.message);
        EXPECT_EQ(FakeRootkitScanner::Count("rkAPI_AddFileScanPath"), example.pathsAdded);
        EXPECT_EQ(FakeRootkitScanner::Count("rkAPI_StartScan"), example.starts);
        // A run that failed must not go on to open a hidden list.
        EXPECT_EQ(FakeRootkitScanner::Count("rkAPI_GetHandleToHidden"), 0u);
    }
}

TEST_F(FakeLibraryTest, ReportsProgressAtEachPollWhileACheckIsAtWork) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    TheControl().runningPolls = 5;
    // One pair for each unfinished poll, the file status first. A report is due when either side
    // is scanning, so polls two, three and four report; waiting, not started, finished and not
    // selected do not count as work.
    TheControl().statuses = {{RKAPI_STATUS_WAITING, RKAPI_STATUS_NOT_STARTED},
                             {RKAPI_STATUS_WAITING, RKAPI_STATUS_SCANNING_PROCESSES},
                             {RKAPI_STATUS_SCANNING_FILES, RKAPI_STATUS_FINISHED},
                             {RKAPI_STATUS_SCANNING_FILES, RKAPI_STATUS_SCANNING_PROCESSES},
                             {RKAPI_STATUS_NOT_SELECTED, RKAPI_STATUS_NOT_SELECTED}};
    TheControl().currentObject = u"/proc/1234";
    const boost::intrusive_ptr<IScanner> scanner = Configured(director, true, true, {L"/"});
    Findings findings(scanner);
    // Holds the progress object past the signal, to show that it owns its path and does not point
    // into a buffer that the next poll reuses.
    boost::intrusive_ptr<CorvaneAntiRootkitEngine::IProgress> kept;
    findings.onProgress = [&](const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IProgress>& progress) {
        kept = progress;
    };
    std::vector<std::size_t> progressAtPoll;
    // The hook runs after the poll's own report, so its count includes that report: none after the
    // first poll, then 1, 2 and 3, and still 3 after the fifth, where neither check is at work.
    onPoll_ = [&](int) { progressAtPoll.push_back(findings.progress.size()); };

    scanner->Run();

    EXPECT_EQ(progressAtPoll, (std::vector<std::size_t>{0, 1, 2, 3, 3}));
    // Statistics are fetched only for polls that report, so three reports mean three calls.
    EXPECT_EQ(FakeRootkitScanner::Count("rkAPI_GetStatistics"), 3u);
    EXPECT_EQ(findings.progress, std::vector<boost::filesystem::path>(3, "/proc/1234"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Path(), "/proc/1234") << "a progress object keeps its path after the signal";

    // A current object that fills the whole field without a NUL ends at the field's end.
    FakeRootkitScanner::Reset();
    // The scanner and its findings carry on after the reset, so this single report becomes the
    // fourth in the list.
    TheControl().runningPolls = 1;
    TheControl().statuses = {{RKAPI_STATUS_SCANNING_FILES, RKAPI_STATUS_FINISHED}};
    TheControl().currentObjectWithoutNul = true;
    scanner->Run();
    ASSERT_EQ(findings.progress.size(), 4u);
    // The field holds 2048 units. Reading on for a NUL would run past the field, and dropping the
    // last unit would give 2047.
    EXPECT_EQ(findings.progress.back(), std::string(2048, 'o'));
}

// The number of running polls is left as the reset made it, so the first question already answers
// that the scan is finished. The lists must be read even though the polling loop was never
// entered.
TEST_F(FakeLibraryTest, AScanThatEndedAtOnceIsStillListed) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    TheControl().files.entries = {{u"/shown/a", u"/open/a"}, {u"/shown/b", u"/open/b"}};
    TheControl().processes.entries = {{u"/usr/bin/hidden", u"/proc/77/exe"}};
    const boost::intrusive_ptr<IScanner> scanner = Configured(director, true, true, {L"/"});
    Findings findings(scanner);

    scanner->Run();

    // No wait and no status query took place, so the findings below come from the lists alone.
    EXPECT_EQ(polls_, 0);
    EXPECT_EQ(FakeRootkitScanner::Count("rkAPI_GetFileScanStatus"), 0u);
    EXPECT_TRUE(findings.progress.empty());
    // The two texts reach the slot in record order: name and path for a file, image path and image
    // link for a process.
    EXPECT_EQ(findings.files, (std::vector<Findings::Texts>{{L"/shown/a", L"/open/a"}, {L"/shown/b", L"/open/b"}}));
    EXPECT_EQ(findings.processes, (std::vector<Findings::Texts>{{L"/usr/bin/hidden", L"/proc/77/exe"}}));
}

TEST_F(FakeLibraryTest, AStopFlagEndsOnlyItsOwnList) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    TheControl().files.entries = {{u"/a", u"/a"}, {u"/b", u"/b"}, {u"/c", u"/c"}};
    TheControl().processes.entries = {{u"/p", u"/proc/1/exe"}, {u"/q", u"/proc/2/exe"}};
    const boost::intrusive_ptr<IScanner> scanner = Configured(director, true, true, {L"/"});
    Findings findings(scanner);
    // The first file sets the flag, so /b and /c are not reported. The process list must start
    // with a clear flag of its own, or /p and /q would be lost too.
    findings.onFile = [](const Findings::Texts&, bool* stop) { *stop = true; };

    scanner->Run();
    EXPECT_EQ(findings.files.size(), 1u);
    EXPECT_EQ(findings.processes.size(), 2u);

    // Without a process list there is nothing to walk, and the run ends as usual.
    TheControl().processes.exists = false;
    findings.onFile = nullptr;
    scanner->Run();
    // Findings add up over both runs: 1 file from the stopped walk and 3 from the full one make 4,
    // while the processes stay at 2. The second run gets a new list handle and so begins at the
    // first file again.
    EXPECT_EQ(findings.files.size(), 4u);
    EXPECT_EQ(findings.processes.size(), 2u);
}

TEST_F(FakeLibraryTest, ADamagedListNeitherOverrunsNorHangsTheScan) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    const Entry good{u"/good", u"/good"};
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        Behaviour behaviour;
        std::vector<Findings::Texts> files;
        // Text of the one error line expected, or null where no line is looked for.
        const wchar_t* logged;
    };
    Entry negative{u"/negative", u"/negative"};
    // The entry claims -8 bytes for its first text; the second keeps its real size, (9 + 1) * 2 =
    // 20, which the log line shows.
    negative.firstSize = -8;
    Entry huge{u"/huge", u"/huge"};
    huge.secondSize = INT32_MAX;
    Entry odd{u"/odd", u"/odd"};
    // Five bytes hold two whole UTF-16 units, so the fake writes "/" and a NUL, and the text
    // arrives cut to "/".
    odd.firstSize = 5;
    Entry unterminated{u"/unterminated", u"/unterminated"};
    // 8 bytes take the four units of "/unt" and 26 bytes the thirteen units of "/unterminated".
    // Neither leaves room for a NUL, so the size alone must end the text.
    unterminated.firstSize = 8;
    unterminated.secondSize = 26;
    unterminated.withoutNul = true;
    Entry refusedOnce{u"/retried", u"/retried"};
    // The first fill is answered with RKAPI_MORE_DATA and the list does not move on; the scanner
    // has to ask again and report the entry once.
    refusedOnce.refuseFillOnce = true;
    // A good entry after a bad one shows that the walk goes on. The fake advances only in a
    // successful call that offers a buffer, so even an entry that is skipped needs such a call,
    // with sizes in range. In the last two cases no entry ever comes, and the walk must give up by
    // itself.
    for (const Case& example : {
             Case{"negative size",
                  {negative, good},
                  Behaviour::Normal,
                  {{L"/good", L"/good"}},
                  L"Skipped a hidden entry whose text sizes are out of range. first=-8 second=20"},
             Case{"huge size",
                  {huge, good},
                  Behaviour::Normal,
                  {{L"/good", L"/good"}},
                  L"Skipped a hidden entry whose text sizes are out of range. first=12 second=2147483647"},
             Case{"odd size", {odd}, Behaviour::Normal, {{L"/", L"/odd"}}, nullptr},
             Case{"text without NUL", {unterminated}, Behaviour::Normal, {{L"/unt", L"/unterminated"}}, nullptr},
             Case{"fill refused once",
                  {refusedOnce, good},
                  Behaviour::Normal,
                  {{L"/retried", L"/retried"}, {L"/good", L"/good"}},
                  nullptr},
             Case{"answers 0 for ever",
                  {},
                  Behaviour::AnswersSuccessForever,
                  {},
                  L"Hidden list ended: no entry in 1000"},
             Case{"answers 1 for ever", {}, Behaviour::AnswersMoreForever, {}, L"Hidden list ended: no entry in 1000"},
         }) {
        SCOPED_TRACE(example.name);
        FakeRootkitScanner::Reset();
        // The log is emptied for each case, because exactly one matching line is expected below.
        logger_->Clear();
        TheControl().files.entries = example.entries;
        TheControl().files.behaviour = example.behaviour;
        TheControl().processes.entries = {{u"/p", u"/proc/1/exe"}};
        const boost::intrusive_ptr<IScanner> scanner = Configured(director, true, true, {L"/"});
        Findings findings(scanner);
        scanner->Run();
        EXPECT_EQ(findings.files, example.files);
        EXPECT_EQ(findings.processes.size(), 1u) << "the process list is walked all the same";
        if (example.logged) {
            const auto lines = logger_->Find(Logger::LevelError, example.logged);
            ASSERT_EQ(lines.size(), 1u) << Narrow(example.logged);
            EXPECT_EQ(lines[0].function, std::string(ScannerFunction) + "ListHiddenFiles");
        }
        // Buffers were offered for sizes in range only, never a negative or oversized one.
        for (const std::string& entry : FakeRootkitScanner::JournalEntries()) {
            // Searching backwards from position 0 matches only at the start of the entry. The five
            // characters of "fill " are then cut off, so "fill 12 12" is read as 12 and 12.
            if (entry.rfind("fill ", 0) != 0) continue;
            std::istringstream sizes(entry.substr(5));
            long long first = 0;
            long long second = 0;
            sizes >> first >> second;
            EXPECT_TRUE(first >= 0 && first <= Scanner::MostTextBytes && second >= 0 &&
                        second <= Scanner::MostTextBytes)
                << entry;
        }
    }
}

TEST_F(FakeLibraryTest, AListThatNeverEndsIsCut) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    TheControl().files.entries = {{u"/again", u"/again"}};
    // The fake wraps the position round, so its single entry is handed out again at each step and
    // the end is never announced.
    TheControl().files.behaviour = Behaviour::Endless;
    const boost::intrusive_ptr<IScanner> scanner = Configured(director, true, true, {L"/"});
    std::size_t files = 0;
    // A bare counter avoids keeping 100000 pairs of texts. The connection is declared after the
    // counter it refers to and is therefore cut before the counter goes.
    const boost::signals2::scoped_connection counting =
        scanner->Signals()->HiddenFileFound([&](const std::wstring&, const std::wstring&, bool*) { ++files; });

    scanner->Run();

    EXPECT_EQ(files, Scanner::MostHiddenEntries);
    // The cut is logged once for the list, not once for each entry beyond the limit.
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Hidden list ended after 100000 entries").size(), 1u);
}

TEST_F(FakeLibraryTest, ASlotThatThrowsEndsOnlyItsList) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    TheControl().files.entries = {{u"/a", u"/a"}, {u"/b", u"/b"}};
    TheControl().processes.entries = {{u"/p", u"/proc/1/exe"}};
    const boost::intrusive_ptr<IScanner> scanner = Configured(director, true, true, {L"/"});
    Findings findings(scanner);
    findings.onFile = [](const Findings::Texts&, bool*) { throw std::runtime_error("slot failed"); };

    // The exception has to be caught in the walk of the files: let through, it would leave Run
    // before the processes are listed.
    EXPECT_NO_THROW(scanner->Run());

    // The slot was called for /a only; its exception ended the list before /b.
    EXPECT_EQ(findings.files.size(), 1u);
    EXPECT_EQ(findings.processes.size(), 1u);
    const auto lines = logger_->Find(Logger::LevelError, L"slot failed");
    ASSERT_EQ(lines.size(), 1u);
    // The line names the method whose list was cut short, which tells a maintainer what kind of
    // finding is incomplete.
    EXPECT_EQ(lines[0].function, std::string(ScannerFunction) + "ListHiddenFiles");
}

TEST_F(FakeLibraryTest, StopPauseAndResumeReachTheRunningScan) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    // Far more polls than the test needs, so a stop that had no effect would show as about a
    // hundred reports in place of two.
    TheControl().runningPolls = 100;
    TheControl().statuses.assign(100, {RKAPI_STATUS_SCANNING_FILES, RKAPI_STATUS_FINISHED});
    TheControl().files.entries = {{u"/a", u"/a"}};
    const boost::intrusive_ptr<IScanner> scanner = Configured(director, true, true, {L"/"});
    Findings findings(scanner);
    // The scanner module stops from inside its progress slot, on the scanning thread.
    findings.onProgress = [&](const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IProgress>&) {
        // Stop is called while Run is still on the same thread's stack, so Run may not hold a
        // plain mutex that Stop also takes while it raises a signal. The fake answers the next
        // question with finished.
        if (findings.progress.size() == 2) scanner->Stop();
    };

    scanner->Run();
    // The scan context outlives the run, so both calls still reach the library after Run has
    // returned, with 1 for pause and 0 for resume.
    scanner->Pause();
    scanner->Resume();

    EXPECT_EQ(findings.progress.size(), 2u);
    EXPECT_EQ(findings.files.size(), 1u) << "a stopped scan is still listed";
    const std::vector<std::string> journal = FakeRootkitScanner::JournalEntries();
    // Reading from the end skips however many poll and list entries the run wrote before.
    EXPECT_EQ(std::vector<std::string>(journal.end() - 2, journal.end()),
              (std::vector<std::string>{"rkAPI_PauseScan 1", "rkAPI_PauseScan 0"}));
    EXPECT_EQ(FakeRootkitScanner::Count("rkAPI_StopScan"), 1u);
}

TEST_F(FakeLibraryTest, AScannerOutlivingItsDirectorFailsCleanly) {
    boost::intrusive_ptr<IDirector> director = NewDirector();
    boost::intrusive_ptr<IScanner> scanner = Configured(director, true, true, {});
    // The scanner holds the library only weakly, so releasing the director unloads it although the
    // scanner still exists.
    director.reset();
    EXPECT_EQ(FakeRootkitScanner::JournalEntries().back(), "unload");

    // Options is in the list because it too needs the library to be alive, though it only hands
    // out settings.
    for (const auto& operation :
         std::vector<std::function<void()>>{[&] { scanner->Run(); }, [&] { scanner->Stop(); },
                                            [&] { scanner->Pause(); }, [&] { scanner->Options(); }}) {
        try {
            operation();
            ADD_FAILURE() << "an operation without its library";
        } catch (const ExceptionHelper::Exception& error) {
            EXPECT_EQ(What(error), "Couldn't create dll shared ptr from weak ptr");
        }
    }
    // The context cannot be ended once the library is gone. Destruction must neither call into it
    // nor throw, and leaves one log line.
    scanner.reset();
    EXPECT_EQ(FakeRootkitScanner::Count("rkAPI_UninitScanEngines"), 0u);
    const auto lines = logger_->Find(Logger::LevelError, L"Couldn't create dll shared ptr from weak ptr");
    // One line in all also shows that the four failed operations above threw without logging this
    // text as an error.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].function, std::string(ScannerFunction) + "Init");
}

// Runs without the fixture, since the options object is made directly and needs no library.
TEST(OptionsTest, KeepWhatWasSetAndRefuseWhatWasNot) {
    const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IOptions> made =
        DllHelper::Create<CorvaneAntiRootkitEngine::Detail::OptionsImpl<CorvaneAntiRootkitEngine::IOptions>>();
    CorvaneAntiRootkitEngine::IOptions& options = *made;
    options.ScanProcesses(false);
    // Each option keeps its own unset state, and reading an unset one throws rather than passing
    // for false.
    EXPECT_THROW(options.ScanFiles(), ExceptionHelper::Exception) << "even with the other one set";
    options.ScanFiles(true);
    EXPECT_TRUE(options.ScanFiles());
    EXPECT_FALSE(options.ScanProcesses());

    EXPECT_TRUE(options.ScanPaths().empty());
    options.ScanPaths({L"/a", L"/b"});
    // A new list replaces the old one and is not added to it; an empty list therefore clears the
    // paths.
    options.ScanPaths({L"/c"});
    EXPECT_EQ(options.ScanPaths(), std::vector<std::wstring>{L"/c"});
    options.ScanPaths({});
    EXPECT_TRUE(options.ScanPaths().empty());
}

}  // namespace

}  // namespace RootkitTests
