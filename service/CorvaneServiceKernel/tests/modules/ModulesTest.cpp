/*
 * Checks how the kernel loads its module libraries, creates the modules, hands them to one another
 * and releases them, with fake libraries in place of the real ones. A test first sets up failures
 * through CORVANE_FAKE_FAIL_ variables or a changed library folder, then constructs Modules, whose
 * constructor does the loading and creating. The outcome is read from three sides: the fakes'
 * journal, the recorded log lines of a named kernel function, and the getters that still give a
 * director. Tests of the release order let the object go out of scope before they read the
 * journal.
 */
#include "ModuleTestSupport.h"

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"

#include <gtest/gtest.h>

#include <boost/optional/optional.hpp>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace ModulesTests {
namespace {

using CorvaneServiceKernel::Modules;

// Prefix of the function names in the log; with "Create" and a slot it gives, for example,
// CorvaneServiceKernel::Modules::CreateScanner.
const std::string ModuleFunction = "CorvaneServiceKernel::Modules::";
// The function that logs a library that could not be loaded, apart from the module's own creation
// lines.
const std::string LoadFunction = "CorvaneServiceKernel::Libraries::LoadLibraryW";

// What each module receives after its logger, by slot, in call order.
const std::map<std::string, std::vector<std::string>>& Collaborators() {
    // Modules without an entry receive no other module. The order inside a list counts, as the
    // journal is compared line by line; the order of the map's keys does not. The engine's
    // quarantine handle is absent here because ExpectedCreation adds it by itself.
    static const std::map<std::string, std::vector<std::string>> collaborators = {
        {"DefinitionsUpdaterScheduler", {"DefinitionsUpdater"}},
        {"Scanner",
         {"AntiMalwareEngine", "AntiRootkitEngine", "IgnoreList", "ScannerHistory", "Halvenet", "Quarantine"}},
        {"ScannerScheduler", {"Scanner"}},
        {"WebProtection", {"AntiMalwareEngine", "AntiPhishing", "ParentalControl"}},
        {"EmailProtection", {"AntiSpam", "AntiMalwareEngine"}},
        {"AvcEngine", {"IgnoreList", "RealTimeProtectionHistory"}},
        {"RealTimeProtection", {"AntiMalwareEngine", "IgnoreList", "RealTimeProtectionHistory"}},
    };
    return collaborators;
}

// The journal of a start-up in which every module is created, without the library loads.
std::vector<std::string> ExpectedCreation() {
    std::vector<std::string> expected;
    for (const std::string& slot : CreationOrder()) {
        const std::string module = slot + ": ";
        // Wsc has its own entry points, GetParameters and GetDirector, and receives three display
        // names instead of collaborators, so its lines are written out whole.
        if (slot == "Wsc") {
            expected.insert(expected.end(), {"Wsc: GetParameters", "Wsc: Logger <- logger",
                                             "Wsc: FirewallParameters.DisplayName <- Corvane Firewall",
                                             "Wsc: AntispywareParameters.DisplayName <- Corvane Antivirus",
                                             "Wsc: AntivirusParameters.DisplayName <- Corvane Antivirus",
                                             "Wsc: GetDirector", "Wsc: Director"});
            continue;
        }
        // For DefinitionsUpdaterScheduler the steps below give five lines: CreateParameters,
        // Logger <- logger, DefinitionsUpdater <- DefinitionsUpdater, CreateDirector and Director.
        expected.push_back(module + "CreateParameters");
        expected.push_back(module + "Logger <- logger");
        if (slot == "AntiMalwareEngine") {
            // This line carries the quarantine's prefix although it falls within the engine's
            // creation: the kernel asks the quarantine for its handle and then passes that to the
            // engine. It needs the quarantine to be created first.
            expected.push_back("Quarantine: Handle");
            expected.push_back("AntiMalwareEngine: QuarantineHandle <- Quarantine store");
        }
        // A collaborator that exists is journalled under its own name on both sides of the arrow;
        // one that is missing would read "<- empty".
        const auto collaborators = Collaborators().find(slot);
        if (collaborators != Collaborators().end())
            for (const std::string& collaborator : collaborators->second)
                expected.push_back(module + collaborator + " <- " + collaborator);
        expected.push_back(module + "CreateDirector");
        expected.push_back(module + "Director");
    }
    return expected;
}

// Drops lines that contain the part anywhere, not just at the start. Callers therefore include the
// punctuation, as in ": load ", to avoid matching a name or a path by accident.
std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.find(part) == std::string::npos) kept.push_back(line);
    return kept;
}

// The counterpart of Without, which keeps the journal order. Asking for "Scanner: " does not
// return lines of ScannerScheduler, because the colon must follow the name directly.
std::vector<std::string> With(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) kept.push_back(line);
    return kept;
}

// Compares whole lines and gives the first position, or -1 when the line is absent, so a result of
// at least 0 means the line was journalled.
std::ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : found - lines.begin();
}

// Converts character by character without an encoding, which is faithful for plain ASCII text such
// as the fragments searched for here.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// GoogleTest constructs a new object for each test, so each one starts with its own journal,
// logger and log mark.
class ModulesTest : public ::testing::Test, public ModulesFixture {};

TEST_F(ModulesTest, LoadsEveryLibraryInTableOrderFromTheHostProgramsFolderAndCreatesEveryModule) {
    Modules modules;

    std::vector<std::string> expectedLoads;
    for (const ModuleLibrary& library : LibrariesInLoadOrder())
        expectedLoads.push_back(library.slot + ": load " + (HostFolder() / ("lib" + library.file + ".so")).string());
    // Comparing whole vectors checks the paths, the order and that no library is loaded twice.
    EXPECT_EQ(With(Journal(), ": load "), expectedLoads);

    EXPECT_EQ(PresentModules(modules), AllSlotsBut({}));
    // Asking twice must give the same director, not a newly made one.
    EXPECT_EQ(modules.Scanner(), modules.Scanner());

    std::vector<std::string> logged;
    for (const auto& line : Log().Lines()) {
        EXPECT_EQ(line.component, L"CorvaneServiceKernel");
        // On a start without failures even modules whose failure level is 4000 log at 2000.
        EXPECT_EQ(line.level, 2000u) << Narrow(line.message);
        logged.push_back(line.function + " " + Narrow(line.message));
    }
    // Function and message are joined by a space, so this entry stands for the function
    // CorvaneServiceKernel::Modules::Modules with the message "LoadLibraries". Thirty Create lines
    // follow, 31 in all.
    std::vector<std::string> expectedLog = {ModuleFunction + "Modules LoadLibraries"};
    for (const std::string& slot : CreationOrder())
        expectedLog.push_back(ModuleFunction + "Create" + slot + " Create" + slot);
    EXPECT_EQ(logged, expectedLog);
}

TEST_F(ModulesTest, HandsEveryModuleItsLoggerAndCollaboratorsInCreationOrder) {
    Modules modules;
    // The load lines are left out because they hold paths and have their own test; the rest must
    // match exactly, so an extra line or two swapped steps fail.
    EXPECT_EQ(Without(Journal(), ": load "), ExpectedCreation());
}

// The lists above and in ModuleTestSupport.h are kept by hand on purpose: they state what the module table must
// give (the load and creation orders, each library's file and failure level, what each module receives) rather than
// repeat it. A row of the table one of them lacks is named here.
TEST_F(ModulesTest, EveryRowOfTheModuleTableIsInEachListHere) {
// Turns the first column of a table row into a string followed by a comma, so the expanded table
// becomes an initialiser list of slot names. The parameter count must follow the table's columns.
#define CORVANE_TABLE_ROW_NAME(Name, slot, Namespace, library, level, location, parameters, director) #Name,
    const std::vector<std::string> rows = {CORVANE_KERNEL_MODULES(CORVANE_TABLE_ROW_NAME)};
#undef CORVANE_TABLE_ROW_NAME
    Modules modules;
    const std::vector<std::string> present = PresentModules(modules);
    // This loop finds rows that a list lacks. The reverse, a surplus or doubled entry in a list,
    // shows in the size comparisons at the end.
    for (const std::string& name : rows) {
        EXPECT_TRUE(std::any_of(LibrariesInLoadOrder().begin(), LibrariesInLoadOrder().end(),
                                [&name](const ModuleLibrary& library) { return library.slot == name; }))
            << name << " is in the module table but not in LibrariesInLoadOrder()";
        EXPECT_NE(std::find(CreationOrder().begin(), CreationOrder().end(), name), CreationOrder().end())
            << name << " is in the module table but not in CreationOrder()";
        EXPECT_NE(std::find(present.begin(), present.end(), name), present.end())
            << name << " is in the module table but not among PresentModules()' slots";
    }
    // Checks the receiving modules alone; the names of what they receive are checked through the
    // journal in the creation test.
    for (const auto& receiver : Collaborators())
        EXPECT_NE(std::find(rows.begin(), rows.end(), receiver.first), rows.end())
            << receiver.first << " receives collaborators in Collaborators() but is no row of the module table";
    EXPECT_EQ(LibrariesInLoadOrder().size(), rows.size());
    EXPECT_EQ(CreationOrder().size(), rows.size());
    EXPECT_EQ(present.size(), rows.size());
}

TEST_F(ModulesTest, WithoutAHostLoggerEveryModuleReceivesAnEmptyLogger) {
    // The fixture has already installed its recording logger, so it must be taken away before
    // Modules is constructed.
    Logger::LoggerHolder::Instance().Set(nullptr);
    Modules modules;
    // The logger is still passed to all 30 modules, just without a value; the next check makes
    // sure that none of them got a real one.
    EXPECT_EQ(With(Journal(), "Logger <- ").size(), LibrariesInLoadOrder().size());
    EXPECT_TRUE(With(Journal(), "Logger <- logger").empty());
    EXPECT_EQ(PresentModules(modules).size(), LibrariesInLoadOrder().size());
}

TEST_F(ModulesTest, ModulesThatNeedTheMissingEngineRefuseAndTheOthersReceiveItEmpty) {
    // With the value "boost" the fake fails with an exception that the kernel logs and survives;
    // "standard", used further down, ends the whole construction instead.
    CorvaneTestSupport::ScopedEnvironment failing("CORVANE_FAKE_FAIL_AntiMalwareEngine", "boost");
    Modules modules;

    // Three modules refuse to run without the engine and are missing along with it. WebProtection
    // accepts an empty engine and ScannerScheduler an empty scanner, so both are present and the
    // failure spreads no further.
    EXPECT_EQ(PresentModules(modules),
              AllSlotsBut({"AntiMalwareEngine", "Scanner", "RealTimeProtection", "EmailProtection"}));
    const std::vector<std::string> journal = Journal();
    for (const char* line :
         {"Scanner: AntiMalwareEngine <- empty", "Scanner: refused: No antimalware engine", "Scanner: ~Parameters",
          "ScannerScheduler: Scanner <- empty", "WebProtection: AntiMalwareEngine <- empty",
          "EmailProtection: refused: Antimalware unavailable", "RealTimeProtection: AntiMalwareEngine <- empty",
          "RealTimeProtection: refused: No antimalware engine"})
        EXPECT_GE(IndexOf(journal, line), 0) << line;

    // Each refusal is one line at the module's own level from its own creation operation.
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {"CreateAntiMalwareEngine", "AntiMalwareEngine refused to start"},
        {"CreateScanner", "No antimalware engine"},
        {"CreateEmailProtection", "Antimalware unavailable"},
        {"CreateRealTimeProtection", "No antimalware engine"}};
    // The first line of a creation is its entry line and the second the failure. The four modules
    // share the failure level 2000, which is why it can be a constant here.
    for (const auto& refusal : refusals) {
        const auto lines = LinesOf(ModuleFunction + refusal.first);
        ASSERT_EQ(lines.size(), 2u) << refusal.first;
        EXPECT_EQ(lines[1].level, 2000u);
        EXPECT_NE(Narrow(lines[1].message).find(refusal.second), std::string::npos) << Narrow(lines[1].message);
    }
}

TEST_F(ModulesTest, EveryModuleLogsItsCreationFailureAtItsOwnLevelAndTheStartGoesOn) {
    for (const ModuleLibrary& library : LibrariesInLoadOrder()) {
        SCOPED_TRACE(library.slot);
        // Earlier turns also logged this module's creation. Without the mark, the second turn
        // would find GamingMode's entry line from the first turn as well, three lines instead of
        // two.
        ForgetLog();
        // Declared before Modules, so the failure is set up when the constructor runs and the
        // object is destroyed first at the end of the turn.
        CorvaneTestSupport::ScopedEnvironment failing("CORVANE_FAKE_FAIL_" + library.slot, std::string("boost"));
        Modules modules;

        const auto lines = LinesOf(ModuleFunction + "Create" + library.slot);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].level, 2000u);
        EXPECT_EQ(lines[1].level, library.failureLevel);
        EXPECT_NE(Narrow(lines[1].message).find(library.slot + " refused to start"), std::string::npos);
        EXPECT_NE(Narrow(lines[1].message).find("ExceptionHelper::Exception"), std::string::npos);

        const auto present = PresentModules(modules);
        EXPECT_EQ(std::count(present.begin(), present.end(), library.slot), 0);
        // RealTimeProtection is created last, so its entry line shows that the start ran to the
        // end. It also holds in the turn where that module fails, since the entry line comes
        // before the failure.
        EXPECT_EQ(LinesOf(ModuleFunction + "CreateRealTimeProtection").front().message, L"CreateRealTimeProtection");
    }
}

struct MissingLibraryCase {
    std::string slot;
    // Name of the library function that the creation failure must mention: the first one the
    // kernel needs, which for Wsc is GetParameters.
    std::string entryPoint;
};

class MissingLibraryTest : public ModulesTest, public ::testing::WithParamInterface<MissingLibraryCase> {};

TEST_P(MissingLibraryTest, OneErrorLineNamesThePathAndTheModuleIsLeftOutAtItsLevel) {
    const ModuleLibrary& missing = Library(GetParam().slot);
    // The folder must be switched before Modules is constructed, since the constructor is what
    // loads the libraries.
    LoadFromFolderWithout({missing.file});
    Modules modules;

    const auto loadLines = LinesOf(LoadFunction);
    // Exactly one line: the other 29 libraries load through their links, and the missing one is
    // not reported twice.
    ASSERT_EQ(loadLines.size(), 1u);
    EXPECT_EQ(loadLines[0].level, 4000u);
    const std::string message = Narrow(loadLines[0].message);
    EXPECT_NE(message.find((FolderInUse() / ("lib" + missing.file + ".so")).string()), std::string::npos) << message;
    EXPECT_NE(message.find("ExceptionHelper::Windows"), std::string::npos) << message;
    EXPECT_NE(message.find("[ExceptionHelper::TagError*] = 2"), std::string::npos) << "ENOENT: " << message;

    // A failed load does not skip the creation step. It still logs its entry and then its own
    // failure, so a missing library leaves one line from the loader and two from the creation.
    const auto createLines = LinesOf(ModuleFunction + "Create" + missing.slot);
    ASSERT_EQ(createLines.size(), 2u);
    EXPECT_EQ(createLines[1].level, missing.failureLevel);
    EXPECT_NE(Narrow(createLines[1].message).find(GetParam().entryPoint), std::string::npos);
    // The library never ran, so nothing is journalled under its name. The colon matters: without
    // the quarantine the journal still has "Scanner: Quarantine <- empty", which must not count.
    EXPECT_TRUE(With(Journal(), missing.slot + ": ").empty());

    // Modules that would have received the missing one are still created, as the Scanner is
    // without the Quarantine.
    EXPECT_EQ(PresentModules(modules), AllSlotsBut({missing.slot}));
}

// The cases cover a failure level of 4000, one of 2000, the differing entry point of Wsc, and a
// module that others receive. The slot becomes part of the test's name, so it must be unique among
// the cases.
INSTANTIATE_TEST_SUITE_P(Libraries, MissingLibraryTest,
                         ::testing::Values(MissingLibraryCase{"Notice", "CreateParameters"},
                                           MissingLibraryCase{"Incompatibles", "CreateParameters"},
                                           MissingLibraryCase{"Wsc", "GetParameters"},
                                           MissingLibraryCase{"Quarantine", "CreateParameters"}),
                         [](const auto& info) { return info.param.slot; });

TEST_F(ModulesTest, WithoutTheQuarantineTheEngineReceivesANullStoreHandle) {
    LoadFromFolderWithout({"CorvaneQuarantine"});
    Modules modules;
    // The handle is still passed, as null, rather than left unset. With the quarantine present the
    // same line ends in "Quarantine store".
    EXPECT_GE(IndexOf(Journal(), "AntiMalwareEngine: QuarantineHandle <- null"), 0);
    EXPECT_GE(IndexOf(Journal(), "Scanner: Quarantine <- empty"), 0);
    EXPECT_TRUE(modules.AntiMalwareEngine());
    EXPECT_TRUE(modules.Scanner());
}

TEST_F(ModulesTest, WithEveryLibraryMissingTheSetIsStillMadeEmpty) {
    std::set<std::string> files;
    for (const ModuleLibrary& library : LibrariesInLoadOrder()) files.insert(library.file);
    LoadFromFolderWithout(files);
    Modules modules;
    // Each library that cannot be loaded gives its own line, so one failure does not stop the
    // attempts that follow it.
    EXPECT_EQ(LinesOf(LoadFunction).size(), LibrariesInLoadOrder().size());
    EXPECT_TRUE(PresentModules(modules).empty());
}

TEST_F(ModulesTest, ALibraryWithoutCreateDirectorHasItsFilledParametersReleased) {
    // The key is the bare file name from the load table, while the value is the full path of the
    // library to link to. The other 29 libraries stay in place.
    LoadFromFolderWithout({}, {{"CorvanePromo", HostFolder() / "without-create-director" / "libCorvanePromo.so"}});
    Modules modules;

    // The load line is filtered out first because it starts with "Promo: " too. What remains shows
    // parameters that were made, filled and then destroyed, with no director in between.
    EXPECT_EQ(With(Without(Journal(), ": load "), "Promo: "),
              (std::vector<std::string>{"Promo: CreateParameters", "Promo: Logger <- logger", "Promo: ~Parameters"}));
    const auto lines = LinesOf(ModuleFunction + "CreatePromo");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].level, 4000u);
    EXPECT_NE(Narrow(lines[1].message).find("CreateDirector"), std::string::npos);
    EXPECT_FALSE(modules.Promo());
}

struct EmptyObjectCase {
    std::string slot;
    // The value given to the fake's failure variable; it selects which object comes back empty.
    std::string failure;
    std::string text;
};

class EmptyObjectTest : public ModulesTest, public ::testing::WithParamInterface<EmptyObjectCase> {};

TEST_P(EmptyObjectTest, AnEmptyObjectFromAModuleIsThatModulesFailure) {
    const ModuleLibrary& library = Library(GetParam().slot);
    CorvaneTestSupport::ScopedEnvironment failing("CORVANE_FAKE_FAIL_" + library.slot, GetParam().failure);
    Modules modules;

    // An empty object is treated like an exception from the module: an entry line, then one
    // failure line at the module's own level, and the start goes on.
    const auto lines = LinesOf(ModuleFunction + "Create" + library.slot);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].level, library.failureLevel);
    EXPECT_NE(Narrow(lines[1].message).find(GetParam().text), std::string::npos) << Narrow(lines[1].message);
    EXPECT_EQ(PresentModules(modules), AllSlotsBut({library.slot}));
}

// One case for each kind of object a module hands back. An empty director from the Scanner leaves
// ScannerScheduler in place, because it accepts an empty scanner.
INSTANTIATE_TEST_SUITE_P(
    Modules, EmptyObjectTest,
    ::testing::Values(EmptyObjectCase{"Notice", "empty-parameters", "CreateParameters returned no parameters"},
                      EmptyObjectCase{"Scanner", "empty-director", "CreateDirector returned no director"},
                      EmptyObjectCase{"Wsc", "empty-product", "FirewallParameters returned no product"}),
    [](const auto& info) { return info.param.slot; });

// The unload order of the libraries: reverse load order, except that the PIN lock's library goes first.
std::vector<std::string> ExpectedUnloads() {
    // PinCode is put in front here and skipped in the loop, so it appears once: PinCode, Wsc,
    // Statistics and so on down to ApplicationUpdater, 30 lines.
    std::vector<std::string> unloads = {"PinCode: unload"};
    const auto& libraries = LibrariesInLoadOrder();
    for (auto library = libraries.rbegin(); library != libraries.rend(); ++library)
        if (library->slot != "PinCode") unloads.push_back(library->slot + ": unload");
    return unloads;
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper but not the
// test that called it.
void ExpectReleasedBeforeUnloaded(const std::vector<std::string>& journal) {
    const auto destroyed = With(journal, ": ~Director");
    ASSERT_FALSE(destroyed.empty());
    // If the last director is destroyed before the first library unloads, the others are too. This
    // order matters because a director's code lives in its library and must not be unloaded while
    // the director still exists.
    const std::ptrdiff_t lastDestroyed = IndexOf(journal, destroyed.back());
    const std::ptrdiff_t firstUnload = IndexOf(journal, With(journal, ": unload").front());
    EXPECT_LT(lastDestroyed, firstUnload);
    EXPECT_EQ(With(journal, ": unload"), ExpectedUnloads());
}

TEST_F(ModulesTest, ReleasesEveryDirectorThenUnloadsTheLibrariesPinCodeFirstApplicationUpdaterLast) {
    { Modules modules; }
    // The braces above have already destroyed the object, so the journal now includes the release
    // and the unloading.
    const std::vector<std::string> journal = Journal();
    EXPECT_EQ(With(journal, ": ~Director").size(), LibrariesInLoadOrder().size());
    ExpectReleasedBeforeUnloaded(journal);
}

// The engine keeps a raw handle to the quarantine's store: the quarantine must outlive the engine, however
// many modules hold the engine.
TEST_F(ModulesTest, TheEngineAndEveryModuleHoldingItGoBeforeTheQuarantine) {
    { Modules modules; }
    const std::vector<std::string> journal = Journal();
    const std::ptrdiff_t quarantine = IndexOf(journal, "Quarantine: ~Director");
    ASSERT_GE(quarantine, 0);
    // The engine is shared: Scanner, RealTimeProtection, WebProtection and EmailProtection receive
    // it directly, and ScannerScheduler reaches it through the Scanner. One late holder would be
    // enough to keep it alive past the quarantine.
    for (const std::string holder :
         {"AntiMalwareEngine", "Scanner", "ScannerScheduler", "RealTimeProtection", "WebProtection", "EmailProtection"})
        EXPECT_LT(IndexOf(journal, holder + ": ~Director"), quarantine) << holder;
}

TEST_F(ModulesTest, AStandardExceptionEndsTheConstructionAndReleasesWhatWasMade) {
    CorvaneTestSupport::ScopedEnvironment failing("CORVANE_FAKE_FAIL_Notice", std::string("standard"));
    // The exception leaves the constructor, so no object exists whose destructor could clean up;
    // the journal shows that the parts already made are released all the same.
    EXPECT_THROW(Modules(), std::runtime_error);

    const std::vector<std::string> journal = Journal();
    // RealTimeProtectionHistory is next after Notice in the creation order, so its absence shows
    // that creation stopped there.
    EXPECT_TRUE(With(journal, "RealTimeProtectionHistory: CreateParameters").empty());
    EXPECT_TRUE(LinesOf(ModuleFunction + "CreateNotice").size() == 1u) << "nothing logged the failure";
    // The 23 modules created before the failing one are released, the engine before the quarantine, and only
    // then do the libraries unload.
    EXPECT_EQ(With(journal, ": ~Director").size(), 23u);
    EXPECT_LT(IndexOf(journal, "AntiMalwareEngine: ~Director"), IndexOf(journal, "Quarantine: ~Director"));
    // Loading was complete before the first creation, so all 30 libraries are expected to unload
    // even though just 23 directors were made.
    ExpectReleasedBeforeUnloaded(journal);
}

TEST_F(ModulesTest, AMissingEngineIsCreatedLaterWithALocationFromTheLibraryLoadedAtStartUp) {
    // The optional lets the object be constructed in place inside the block below and outlive the
    // two failure variables, so that the later creations can succeed.
    boost::optional<Modules> modules;
    {
        CorvaneTestSupport::ScopedEnvironment engine("CORVANE_FAKE_FAIL_AntiMalwareEngine", std::string("boost"));
        CorvaneTestSupport::ScopedEnvironment phishing("CORVANE_FAKE_FAIL_AntiPhishing", std::string("boost"));
        modules.emplace();
    }
    ASSERT_FALSE(modules->AntiMalwareEngine());
    // The journal has no mark of its own like the log, so its length is noted to cut off the
    // start-up lines later.
    const std::size_t journalAtStart = Journal().size();
    ForgetLog();

    modules->CreateAntiMalwareEngine(CorvaneCommon::DefinitionsLocationType::loc2);
    const auto engineLines = LinesOf(ModuleFunction + "CreateAntiMalwareEngine");
    ASSERT_EQ(engineLines.size(), 2u);
    EXPECT_EQ(engineLines[0].message, L"CreateAntiMalwareEngine");
    // The location is logged as its number, counted from 0: loc1 is 0, loc2 is 1 and loc3 is 2.
    EXPECT_EQ(engineLines[1].message, L"definitions location=1");
    EXPECT_EQ(engineLines[1].level, 2000u);
    EXPECT_TRUE(modules->AntiMalwareEngine());

    // The anti-phishing engine takes its location without logging it.
    modules->CreateAntiPhishing(CorvaneCommon::DefinitionsLocationType::loc3);
    EXPECT_EQ(LinesOf(ModuleFunction + "CreateAntiPhishing").size(), 1u);
    EXPECT_TRUE(modules->AntiPhishing());

    // The scanner, created after the engine, now receives it.
    modules->CreateScanner();
    EXPECT_TRUE(modules->Scanner());

    const std::vector<std::string> journal = Journal();
    const std::vector<std::string> later(journal.begin() + static_cast<std::ptrdiff_t>(journalAtStart), journal.end());
    // The location is passed between the quarantine handle and CreateDirector. A creation at start
    // has no such line, as ExpectedCreation shows.
    EXPECT_EQ(With(later, "AntiMalwareEngine: "),
              (std::vector<std::string>{"AntiMalwareEngine: CreateParameters", "AntiMalwareEngine: Logger <- logger",
                                        "AntiMalwareEngine: QuarantineHandle <- Quarantine store",
                                        "AntiMalwareEngine: DefinitionsLocation <- 1",
                                        "AntiMalwareEngine: CreateDirector", "AntiMalwareEngine: Director"}));
    EXPECT_GE(IndexOf(later, "AntiPhishing: DefinitionsLocation <- 2"), 0);
    EXPECT_GE(IndexOf(later, "Scanner: AntiMalwareEngine <- AntiMalwareEngine"), 0);
    EXPECT_TRUE(With(later, ": load ").empty()) << "nothing is loaded again";
    EXPECT_TRUE(LinesOf(LoadFunction).empty());
}

TEST_F(ModulesTest, AnEngineWhoseLibraryFailedToLoadFailsAgainLaterWithoutAnotherLoad) {
    LoadFromFolderWithout({"CorvaneAntiMalwareEngine"});
    Modules modules;
    // Also drops the load failure logged at start, so that the empty list checked below proves
    // there was no second attempt.
    ForgetLog();

    modules.CreateAntiMalwareEngine(CorvaneCommon::DefinitionsLocationType::loc1);
    const auto lines = LinesOf(ModuleFunction + "CreateAntiMalwareEngine");
    // Entry, location and failure: the location is logged before the library turns out to be
    // unusable.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].message, L"definitions location=0");
    EXPECT_EQ(lines[2].level, 2000u);
    EXPECT_NE(Narrow(lines[2].message).find("CreateParameters"), std::string::npos);
    EXPECT_TRUE(LinesOf(LoadFunction).empty());
    EXPECT_FALSE(modules.AntiMalwareEngine());
}

// The folders of the engine's definitions are below "engine" in the working folder (a link of the test layout),
// which this test makes in a folder of its own.
TEST_F(ModulesTest, AnEngineThatCannotStartFromTheUpdatersFolderStartsFromTheFolderItLastStartedFrom) {
    namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
    const auto component = CorvaneDefinitionsUpdater::ComponentType::AntiMalware;
    CorvaneTestSupport::TemporaryFolder folder;
    // The working folder belongs to the whole process, so the old one is kept and put back at the
    // end for the tests that follow.
    const boost::filesystem::path previous = boost::filesystem::current_path();
    boost::filesystem::current_path(folder.Path());
    boost::filesystem::create_directories(folder.Path() / "engine" / "definitions" / "loc1");
    // The two records differ on purpose: the updater points to loc2, the engine's last start to
    // loc1, and loc1 is the folder that exists. The fallback can thus be told apart from the first
    // attempt.
    Locations::SaveDefsUpdaterDefsLocation(component, CorvaneCommon::DefinitionsLocationType::loc2);
    Locations::SaveBdEngineDefsLocation(component, CorvaneCommon::DefinitionsLocationType::loc1);
    // With this value the fake fails until it is given a location, so the first attempt fails and
    // the second, which passes one, succeeds.
    CorvaneTestSupport::ScopedEnvironment engine("CORVANE_FAKE_FAIL_AntiMalwareEngine",
                                                 std::string("boost-without-location"));
    const std::string function = ModuleFunction + "CreateAntiMalwareEngineAtStart";
    {
        Modules modules;
        EXPECT_TRUE(modules.AntiMalwareEngine());
        // The 0 is loc1, the engine's own last location, and not the updater's loc2, which would
        // be 1.
        EXPECT_GE(IndexOf(Journal(), "AntiMalwareEngine: DefinitionsLocation <- 0"), 0);
        const auto lines = LinesOf(function);
        ASSERT_EQ(lines.size(), 2u);
        // The switch to the fallback is logged at 3000, a level of its own between the usual 2000
        // and 4000.
        EXPECT_EQ(lines[0].level, 3000u);
        EXPECT_EQ(lines[0].message,
                  L"couldn't create the antimalware engine from the definitions updater's location (1); trying the "
                  L"engine's last location=0");
        EXPECT_EQ(lines[1].message, L"antimalware engine created from its last location=0");
    }

    // Without the folder there is nothing to fall back to.
    ForgetLog();
    // The saved locations are left as they were; just the folder goes, which shows that the
    // fallback depends on the folder being there and not on the record alone.
    boost::filesystem::remove_all(folder.Path() / "engine" / "definitions" / "loc1");
    {
        Modules modules;
        EXPECT_FALSE(modules.AntiMalwareEngine());
        // Without a fallback this function logs nothing at all, neither an attempt nor a success.
        EXPECT_TRUE(LinesOf(function).empty());
    }
    boost::filesystem::current_path(previous);
}

}  // namespace
}  // namespace ModulesTests
