// The kernel driving the outside modules' stand-ins themselves, as they are installed.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/Thrown.h"
#include "ModuleTestSupport.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordedState/StateFile.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace ModulesTests {
namespace {

// Drives the installed module libraries through CorvaneServiceKernel::Modules: seven of them are
// linked into a temporary folder and the kernel's loader is pointed there before a test body runs.
// A test then builds a Modules object, calls the directors it hands out and listens to their
// signals. Several destroy that object and build a second one to play the service's restart; what
// links the two is the JSON document each module keeps in the data folder. The tests also read or
// write those documents themselves through RecordedState::StateFile, so file names and keys are
// part of what is checked.
class OutsideModulesTest : public ::testing::Test, public ModulesFixture {
  protected:
    OutsideModulesTest() {
        // The tree has to exist before a module stores its document. The full-disk test repeats
        // this call, because it moves the data folder after the fixture has been built.
        CorvaneCommon::CreateDataFolderTree();
        // The install folder holds only the outside libraries so far, but whatever else lands there later must
        // not change this test: the kernel gets a folder with just these.
        boost::filesystem::create_directories(host_.Path());
        // Six of these names reappear without their prefix in the first test's list of present
        // modules; the last file is the one left to match `Wsc` there.
        for (const char* file : {"CorvaneGamingMode", "CorvaneIgnoreList", "CorvaneScannerScheduler",
                                 "CorvaneParentalControl", "CorvaneHalvenet", "CorvaneAvcEngine", "Sentrivo"}) {
            // For example, "CorvaneHalvenet" becomes "libCorvaneHalvenet.so", looked up under the
            // same name in both folders.
            const std::string name = std::string("lib") + file + ".so";
            // A symbolic link can be made even when its target does not exist, so a library absent
            // from the install folder is not noticed here but by the list of present modules in
            // the first test.
            boost::filesystem::create_symlink(boost::filesystem::path(CORVANE_INSTALL_DIR) / name, host_.Path() / name);
        }
        // Has to precede the first Modules object; the test bodies build theirs after this
        // constructor has finished.
        CorvaneServiceKernel::Libraries::SetFolderForTesting(host_.Path());
    }

    // Initialised before the constructor body, which already needs its path, and alive until after
    // the test body, so the links are there for as long as a test's local Modules objects use
    // them.
    CorvaneTestSupport::TemporaryFolder host_;
};

// The component has to match exactly while the text may stand anywhere in the message, so a test
// can look for "gaming mode enable=0" without knowing the rest of the line.
bool Logged(const LoggerTests::RecordingLogger& logger, const std::wstring& component, const std::wstring& text) {
    for (const auto& line : logger.Lines())
        if (line.component == component && line.message.find(text) != std::wstring::npos) return true;
    return false;
}

TEST_F(OutsideModulesTest, TheKernelCreatesTheStandInsAndEverythingItCallsOfThemWorks) {
    CorvaneServiceKernel::Modules modules;
    // The comparison is exact and ordered: a library that fails to load shortens the list, and a
    // module found elsewhere would lengthen it.
    EXPECT_EQ(PresentModules(modules), (std::vector<std::string>{"GamingMode", "IgnoreList", "ScannerScheduler",
                                                                 "ParentalControl", "Halvenet", "AvcEngine", "Wsc"}));

    // The calls of the feature reset, the engine reload and the shut-down.
    modules.GamingMode()->Options()->Enable(false);
    EXPECT_EQ(modules.IgnoreList()->ExcludeExtensions()->Count(), 0u);
    EXPECT_EQ(modules.IgnoreList()->ExcludePaths()->Count(), 0u);
    // The list was just seen to be empty, so this also checks that clearing nothing raises no
    // error.
    modules.IgnoreList()->ExcludePaths()->Clear();
    modules.ScannerScheduler()->Reset();
    modules.Halvenet()->Options()->Enable(true);
    modules.AvcEngine()->Options()->Enable(true);
    // The enumerator's number is what reaches the log: loc2 is the value 1, hence "location=1" in
    // the last expectation.
    modules.AvcEngine()->ReloadEngine(CorvaneCommon::DefinitionsLocationType::loc2);
    modules.ParentalControl()->Reset();
    // Stop comes before Join for each module, since Join waits for work that Stop tells to end. No
    // expectation follows these pairs; what counts is that every Join returns.
    modules.GamingMode()->Stop();
    modules.GamingMode()->Join();
    modules.ScannerScheduler()->Stop();
    modules.ScannerScheduler()->Join();
    modules.ParentalControl()->Stop();
    modules.ParentalControl()->Join();
    modules.Halvenet()->Stop();
    modules.Halvenet()->Join();

    // Each stand-in logs through the logger the kernel handed it.
    EXPECT_TRUE(Logged(Log(), L"CorvaneGamingMode", L"gaming mode enable=0"));
    EXPECT_TRUE(Logged(Log(), L"CorvaneScannerScheduler", L"Reset scan schedule"));
    EXPECT_TRUE(Logged(Log(), L"CorvaneAvcEngine", L"reload engine. location=1"));
}

// Gaming mode's switch: a change is signalled once, an unchanged value not at all, and the value outlives the
// module (the service's restart), read back from its document.
TEST_F(OutsideModulesTest, GamingModeSignalsEachChangeOfItsSwitchAndKeepsItAcrossARestart) {
    // Declared outside the block because the slot writes to it by reference and it is read after
    // the module has gone.
    std::vector<bool> signalled;
    {
        CorvaneServiceKernel::Modules modules;
        const auto gamingMode = modules.GamingMode();
        ASSERT_TRUE(gamingMode);
        // The locals go in reverse order: the connection is cut first, then the director is
        // released, then the Modules object goes.
        const boost::signals2::scoped_connection connection =
            gamingMode->Signals()->Enabled([&](bool enabled) { signalled.push_back(enabled); });
        EXPECT_FALSE(gamingMode->Options()->Enabled());
        gamingMode->Options()->Enable(true);
        // The switch started off, so the first call is the one change and this one repeats the
        // value. The expected record is therefore {true} and not {true, true}.
        gamingMode->Options()->Enable(true);
        EXPECT_TRUE(gamingMode->Options()->Enabled());
        // Another option in the same document: it must not raise the Enabled signal, and the
        // restarted module has to read it back as false.
        gamingMode->Options()->SuppressNotifications(false);
    }
    EXPECT_EQ(signalled, (std::vector<bool>{true}));
    CorvaneServiceKernel::Modules restarted;
    EXPECT_TRUE(restarted.GamingMode()->Options()->Enabled());
    EXPECT_FALSE(restarted.GamingMode()->Options()->SuppressNotifications());
    // Never set in this test, so storing the other options must leave this one reading true.
    EXPECT_TRUE(restarted.GamingMode()->Options()->PostponeScheduledScans());
    restarted.GamingMode()->Options()->Enable(false);
    // Read while the restarted module is still alive, so the value has to be in the file once
    // Enable has returned, not only after the module's destruction.
    EXPECT_EQ(RecordedState::StateFile(L"test", "GamingMode.json").Read()["enabled"], false);
}

// The behaviour-monitoring and threat-sharing switches: both start on, each change is signalled once and an
// unchanged value not at all, and the value outlives the module (the service's restart), read from its document.
template <class Director>
void CheckSwitch(boost::intrusive_ptr<Director> (CorvaneServiceKernel::Modules::*module)() const,
                 const std::string& document) {
    std::vector<bool> signalled;
    {
        CorvaneServiceKernel::Modules modules;
        const auto director = (modules.*module)();
        // Leaves this helper alone, not the calling test, which is enough because the callers do
        // nothing after it. The macro needs a function returning void.
        ASSERT_TRUE(director);
        const boost::signals2::scoped_connection connection =
            director->Signals()->Enabled([&](bool enabled) { signalled.push_back(enabled); });
        EXPECT_TRUE(director->Options()->Enabled()) << "on before anything is stored";
        // The switch is on already, so of the three calls only the first Enable(false) is a
        // change, which gives {false}.
        director->Options()->Enable(true);
        director->Options()->Enable(false);
        director->Options()->Enable(false);
        EXPECT_FALSE(director->Options()->Enabled());
    }
    EXPECT_EQ(signalled, (std::vector<bool>{false}));
    EXPECT_EQ(RecordedState::StateFile(L"test", document).Read()["enabled"], false);

    CorvaneServiceKernel::Modules restarted;
    const auto director = (restarted.*module)();
    // The same vector is used again without clearing, so the final expectation holds both lives of
    // the module: false from the first, true from the second.
    const boost::signals2::scoped_connection connection =
        director->Signals()->Enabled([&](bool enabled) { signalled.push_back(enabled); });
    EXPECT_FALSE(director->Options()->Enabled()) << "kept across the restart";
    director->Options()->Enable(true);
    EXPECT_TRUE(director->Options()->Enabled());
    EXPECT_EQ(signalled, (std::vector<bool>{false, true}));
}

TEST_F(OutsideModulesTest, BehaviourMonitoringSignalsEachChangeOfItsSwitchAndKeepsItAcrossARestart) {
    // The template argument is deduced from the return type of the member function passed, so one
    // helper serves directors with unrelated interfaces.
    CheckSwitch(&CorvaneServiceKernel::Modules::AvcEngine, "AvcEngine.json");
}

TEST_F(OutsideModulesTest, ThreatSharingSignalsEachChangeOfItsSwitchAndKeepsItAcrossARestart) {
    CheckSwitch(&CorvaneServiceKernel::Modules::Halvenet, "Halvenet.json");
}

// The documents earlier versions wrote: each switch under the key `enabled`, beside whatever else the document holds.
// Read back as stored, changed under the same key with the rest kept, and a document without the key reads the
// switch's first value.
TEST_F(OutsideModulesTest, EachRecordedSwitchReadsTheDocumentEarlierVersionsWroteAndKeepsItsKey) {
    // The directors share no base here, so each row wraps its calls in functions taking the
    // Modules object. `initial` is what the switch reads when its document has no `enabled` key.
    struct Case {
        const char* document;
        bool initial;
        std::function<bool(CorvaneServiceKernel::Modules&)> read;
        std::function<void(CorvaneServiceKernel::Modules&, bool)> change;
    };
    const Case cases[] = {
        {"GamingMode.json", false, [](auto& m) { return m.GamingMode()->Options()->Enabled(); },
         [](auto& m, bool on) { m.GamingMode()->Options()->Enable(on); }},
        {"Halvenet.json", true, [](auto& m) { return m.Halvenet()->Options()->Enabled(); },
         [](auto& m, bool on) { m.Halvenet()->Options()->Enable(on); }},
        {"AvcEngine.json", true, [](auto& m) { return m.AvcEngine()->Options()->Enabled(); },
         [](auto& m, bool on) { m.AvcEngine()->Options()->Enable(on); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.document);
        const RecordedState::StateFile file(L"test", test.document);
        // Replacing the whole document first makes the later count of two keys exact. The stored
        // switch is the opposite of the initial value, so a module that ignored the document would
        // be caught. For gaming mode: initial false, stored true, read as true, changed to false,
        // leaving enabled=false and laterKey=7.
        file.Update([&](nlohmann::json& document) {
            document = nlohmann::json::object();
            document["enabled"] = !test.initial;
            document["laterKey"] = 7;
        });
        {
            // Built only after the document is written, and gone before the file is read again
            // below.
            CorvaneServiceKernel::Modules modules;
            EXPECT_EQ(test.read(modules), !test.initial) << "the stored switch";
            test.change(modules, test.initial);
        }
        // Not const on purpose of the lookups: on a mutable object, [] with an absent key yields
        // null and the comparison fails, while on a const one it is undefined.
        nlohmann::json stored = file.Read();
        EXPECT_EQ(stored["enabled"], test.initial) << "stored under the same key";
        EXPECT_EQ(stored["laterKey"], 7) << "the rest of the document kept";
        EXPECT_EQ(stored.size(), 2u) << "no other key written";

        file.Update([](nlohmann::json& document) { document.erase("enabled"); });
        CorvaneServiceKernel::Modules restarted;
        EXPECT_EQ(test.read(restarted), test.initial) << "without the key, the first value";
    }
}

// With the data folder's disk full, the switches of gaming mode, behaviour monitoring and threat sharing throw with
// what happened: nothing is signalled and each reads as it was. Root-only: the data folder lies on a small file
// system of the test's own.
TEST_F(OutsideModulesTest, OnAFullDiskEverySwitchThrowsItsReasonAndSignalsNothing) {
    // Declared before the small file system that is mounted below it, so it is destroyed after it.
    const CorvaneTestSupport::TemporaryFolder folder;
    const CorvaneTestSupport::SmallFileSystem small(folder.Path() / "small", 512 * 1024);
    // Without the rights to mount, the test is reported as skipped with the reason, not as failed.
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        // Has to be set before the folder tree and the modules are made, so that both land on the
        // small file system. It is also declared before the modules and so outlasts them.
        const CorvaneTestSupport::ScopedEnvironment appdata("CORVANE_COMMON_APPDATA", (root / "appdata").string());
        CorvaneCommon::CreateDataFolderTree();
        CorvaneServiceKernel::Modules modules;
        // Puts the three switches in a known state while there is still room. The slots are
        // connected afterwards, so these calls cannot add to the count.
        modules.GamingMode()->Options()->Enable(false);
        modules.Halvenet()->Options()->Enable(true);
        modules.AvcEngine()->Options()->Enable(true);
        int signalled = 0;
        // Gaming mode is watched on two signals because two of its options are tried below. The
        // array keeps the connections open until the lambda ends.
        const boost::signals2::scoped_connection connections[] = {
            modules.GamingMode()->Signals()->Enabled([&](bool) { ++signalled; }),
            modules.GamingMode()->Signals()->OptionsChanged([&] { ++signalled; }),
            modules.Halvenet()->Signals()->Enabled([&](bool) { ++signalled; }),
            modules.AvcEngine()->Signals()->Enabled([&](bool) { ++signalled; }),
        };
        // Comes last in the preparation: the tree and the modules needed space of their own.
        CorvaneTestSupport::SmallFileSystem::FillWholly(root / "filler", root);

        const std::string full = ": the service's data disk is full";
        // Each attempt asks for the opposite of the current value, because an unchanged one might
        // have nothing to store.
        CorvaneTestSupport::ExpectEachRefused({
            {"gaming mode", [&] { modules.GamingMode()->Options()->Enable(true); },
             "gaming mode could not be stored" + full},
            {"gaming mode's notifications", [&] { modules.GamingMode()->Options()->SuppressNotifications(false); },
             "gaming mode could not be stored" + full},
            {"threat sharing", [&] { modules.Halvenet()->Options()->Enable(false); },
             "the switch could not be stored" + full},
            {"behaviour monitoring", [&] { modules.AvcEngine()->Options()->Enable(false); },
             "the switch could not be stored" + full},
        });
        // A failed store must leave no trace: no signal, and in memory the values from before,
        // namely off, true, on and on.
        EXPECT_EQ(signalled, 0);
        EXPECT_FALSE(modules.GamingMode()->Options()->Enabled());
        EXPECT_TRUE(modules.GamingMode()->Options()->SuppressNotifications());
        EXPECT_TRUE(modules.Halvenet()->Options()->Enabled());
        EXPECT_TRUE(modules.AvcEngine()->Options()->Enabled());
    });
}

TEST_F(OutsideModulesTest, TheBridgeRecordsTheStateTheKernelReportsUnderTheNamesItGave) {
    CorvaneServiceKernel::Modules modules;
    const auto bridge = modules.Wsc();
    ASSERT_TRUE(bridge);

    // The argument tells whether the product is up to date: false here and true for the antivirus
    // come back as the `UpToDate` values below.
    EXPECT_TRUE(bridge->Antispyware()->SwitchOn(false));
    EXPECT_TRUE(bridge->Antivirus()->SwitchOn(true));
    EXPECT_TRUE(bridge->Firewall()->SwitchOff());

    const nlohmann::json state = RecordedState::StateFile(L"test", "SecurityCenter.json").Read();
    EXPECT_EQ(state["Firewall"]["DisplayName"], "Corvane Firewall");
    EXPECT_EQ(state["Firewall"]["State"], "off");
    EXPECT_EQ(state["Antivirus"]["DisplayName"], "Corvane Antivirus");
    EXPECT_EQ(state["Antivirus"]["State"], "on");
    EXPECT_EQ(state["Antivirus"]["UpToDate"], true);
    // Antispyware and antivirus carry the same display name, so only the key in the document tells
    // them apart.
    EXPECT_EQ(state["Antispyware"]["DisplayName"], "Corvane Antivirus");
    EXPECT_EQ(state["Antispyware"]["UpToDate"], false);
}

}  // namespace
}  // namespace ModulesTests
