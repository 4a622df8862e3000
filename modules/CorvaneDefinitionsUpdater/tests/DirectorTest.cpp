// The updater's runs over the real update library and the loopback definitions server in this process. The test
// program runs from <root>/Corvane/11, whose engine folders are links into the working folder; each test moves
// into a fresh folder of its own and builds the engine folders there.

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "DefinitionsServer.h"
#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordingLogger.h"
#include "SigningAuthority.h"
#include "VendorSdk/UpdateService.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = boost::filesystem;
namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
using CorvaneCommon::DefinitionsLocationType;
using CorvaneDefinitionsUpdater::ComponentType;
using CorvaneDefinitionsUpdater::DirectorImpl;
using CorvaneDefinitionsUpdater::IDirector;
using CorvaneDefinitionsUpdater::IProgress;
using CorvaneDefinitionsUpdater::Mode;
using CorvaneDefinitionsUpdater::State;

typedef DefinitionsLocationType::Enum Location;

const char* const EngineFolders[] = {"am", "as", "ot", "avc"};
// Indexed by ComponentType::Enum in Install, so the order must follow that enum.
const wchar_t* const ProductNames[] = {L"AntimalwareEngine", L"AntispamEngine", L"OnlineThreatsEngine", L"AvcEngine"};

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// proves that the file exists.
std::string Read(const fs::path& file) {
    std::ifstream input(file.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(input), {});
}

// The stream is a temporary that closes at the end of the statement, so the whole file is on disk
// when the function returns.
void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file.string(), std::ios::binary | std::ios::trunc) << bytes;
}

// Gives each test a working folder with engine folders, signing files, a product list and a
// running definitions server. A test publishes sets, calls Run and compares the recorded events,
// the stored location rows, the folders on disk and the requests the server saw.
class UpdaterTest : public ::testing::Test {
  protected:
    // previous_ is read in the initialiser list, before the body changes the working folder, so
    // the destructor can go back to it.
    UpdaterTest()
        : previous_(fs::current_path()),
          appdata_("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string()),
          anchor_("CORVANE_DEFINITIONS_TRUST_ANCHOR", (folder_.Path() / "anchor.pem").string()),
          products_("CORVANE_INSTALLED_PRODUCTS", (folder_.Path() / "products.json").string()),
          signer_(authority_.Issue("Tallomir")) {
        fs::current_path(folder_.Path());
        for (const char* engine : EngineFolders) fs::create_directories(folder_.Path() / "engines" / engine);
        // The director loads the update library from this place; the last test removes the link to
        // make creation fail.
        fs::create_symlink(UPDATE_LIBRARY, folder_.Path() / "engines" / "am" / "libBDUpdateServiceCom.so");
        // The anchor goes to the path its environment variable already names. The key and the
        // certificate are the ones Publish signs with.
        authority_.WriteAnchor(folder_.Path() / "anchor.pem");
        signer_.WriteKey(folder_.Path() / "key.pem");
        signer_.WriteCertificate(folder_.Path() / "certificate.pem");
        fs::create_directories(folder_.Path() / "served");
        // The address is known once the server exists, so its environment variable is set here and
        // not in the initialiser list like the others.
        server_ = std::make_unique<CorvaneDefinitionsServer::Server>(folder_.Path() / "served");
        server_setting_ =
            std::make_unique<CorvaneTestSupport::ScopedEnvironment>("CORVANE_DEFINITIONS_SERVER", server_->Url());
        // The holder is shared by the whole process, which is why the destructor empties it again.
        Logger::LoggerHolder::Instance().Set(logger_);
        Install({ComponentType::AntiMalware});
    }

    // The director goes first: its destructor stops and joins the worker, so no handler touches
    // the fixture's members afterwards and no download is under way when the server goes. The
    // working folder is left before folder_, a member, is destroyed.
    ~UpdaterTest() override {
        director_.reset();
        server_.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
        fs::current_path(previous_);
    }

    // The installed-product data: the engines of these components.
    void Install(const std::vector<ComponentType::Enum>& components) {
        std::string products = "{\"products\": [";
        for (const ComponentType::Enum component : components) {
            const std::wstring name = ProductNames[component];
            // The text ends in '[' before the first product and in '}' after each one, so a comma
            // is put before every product but the first. An empty list leaves a valid empty array.
            // The component number fills the last digit of the code, so it has to stay below ten.
            products += std::string(products.back() == '[' ? "" : ",") +
                        "{\"ProductCode\": \"{00000000-0000-0000-0000-00000000000" + std::to_string(component) +
                        "}\", \"ProductName\": \"" + std::string(name.begin(), name.end()) + "\"}";
        }
        Write(folder_.Path() / "products.json", products + "]}");
    }

    // One database on the server: its files, published and signed.
    void Publish(const std::string& database, const std::map<std::string, std::string>& files,
                 std::uint64_t sequence = 1) {
        const fs::path folder = folder_.Path() / "served" / database;
        // Clearing the folder first makes the new set replace the old one whole: a file missing
        // from the new map is no longer served.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& file : files) Write(folder / file.first, file.second);
        // The sequence tells a newer set from an older one, so a test that replaces a set with
        // different content passes a higher number than before.
        CorvaneDefinitionsServer::Publish(folder, folder_.Path() / "key.pem", folder_.Path() / "certificate.pem", "1",
                                          sequence);
    }

    // Records every event; the engine module's part (recording the location it loaded) is played here.
    void Create() {
        // No parameters are needed, because the fixture has already put its logger into the shared
        // holder.
        director_ = DirectorImpl::Create(nullptr);
        const auto signals = director_->Signals();
        // Handlers run on the worker thread while the test thread may be reading the list, hence
        // the lock. Each handler keeps its own copy of this lambda, which outlives the call to
        // Create.
        const auto add = [this](const std::string& event) {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(event);
        };
        connections_.push_back(signals->Started([add](Mode::Enum mode) { add("Started " + std::to_string(mode)); }));
        connections_.push_back(signals->Busy([add] { add("Busy"); }));
        connections_.push_back(signals->Stopped([add] { add("Stopped"); }));
        connections_.push_back(signals->Applying([add] { add("Applying"); }));
        connections_.push_back(signals->Failed([add] { add("Failed"); }));
        connections_.push_back(signals->Done([add] { add("Done"); }));
        // Every position is kept, but a row of consecutive notices becomes one "Downloading"
        // entry, so the expected event lists do not depend on how many steps a download took.
        connections_.push_back(signals->Downloading([this](const boost::intrusive_ptr<IProgress>& progress) {
            std::lock_guard<std::mutex> lock(mutex_);
            positions_.push_back(progress->Position());
            if (events_.empty() || events_.back() != "Downloading") events_.push_back("Downloading");
        }));
        // Connected before any handler a test adds, so the event is recorded and the engine's row
        // saved even when a later handler throws.
        connections_.push_back(signals->ComponentUpdated([this, add](ComponentType::Enum component, Location location) {
            add("ComponentUpdated " + std::to_string(component) + " " + std::to_string(location));
            if (engineFollows_) Locations::SaveBdEngineDefsLocation(component, location);
        }));
        connections_.push_back(signals->NoUpdate([add](ComponentType::Enum component, Location location) {
            add("NoUpdate " + std::to_string(component) + " " + std::to_string(location));
        }));
    }

    // Runs once from start to end; after Join the list is complete. The director is reused by
    // later calls, and just the events are cleared: positions_, the log counts and the server's
    // requests go on adding up across runs.
    std::vector<std::string> Run(Mode::Enum mode = Mode::Manual) {
        if (!director_) Create();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.clear();
        }
        director_->Start(mode);
        director_->Join();
        return Events();
    }

    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    static fs::path Folder(ComponentType::Enum component, Location location) {
        return Locations::Get(component).at(location);
    }

    // Reads the engine's row or the updater's own. Without a row the result is empty, so the loc1
    // the variable starts with is not mistaken for a stored value.
    static std::optional<Location> Stored(bool engine, ComponentType::Enum component = ComponentType::AntiMalware) {
        Location location = DefinitionsLocationType::loc1;
        const bool found = engine ? Locations::LoadBdEngineDefsLocation(component, location)
                                  : Locations::LoadDefsUpdaterDefsLocation(component, location);
        return found ? std::optional<Location>(location) : std::nullopt;
    }

    // Lists the files asked of one database since the requests were last cleared. The prefix is
    // the name with a slash on each side, hence the two extra characters: for "av64bit" nine are
    // compared and cut, and "/av64bit/manifest.json" becomes "manifest.json". The closing slash
    // keeps out a database whose name merely starts the same.
    std::vector<std::string> Requested(const std::string& database) {
        std::vector<std::string> files;
        for (const std::string& request : server_->Requests())
            if (request.compare(0, database.size() + 2, "/" + database + "/") == 0)
                files.push_back(request.substr(database.size() + 2));
        return files;
    }

    // Must stay the first member: the initialisers of the environment settings below take their
    // paths from it, and being first it is also destroyed last.
    CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path previous_;
    // Each test its own data folder, so no location row reaches the next test.
    CorvaneTestSupport::ScopedEnvironment appdata_;
    CorvaneTestSupport::ScopedEnvironment anchor_;
    CorvaneTestSupport::ScopedEnvironment products_;
    SigningTests::SigningAuthority authority_;
    SigningTests::SigningAuthority::Signer signer_;
    std::unique_ptr<CorvaneDefinitionsServer::Server> server_;
    std::unique_ptr<CorvaneTestSupport::ScopedEnvironment> server_setting_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    boost::intrusive_ptr<IDirector> director_;
    std::vector<boost::signals2::scoped_connection> connections_;
    // Guards events_ and positions_ while a run is under way. Tests read positions_ without it
    // once Join has returned, or when they call the callback on their own thread.
    std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<double> positions_;
    // When false, the engine's row keeps its old location after an update, as if the engine had
    // not moved to the new folder.
    bool engineFollows_ = true;
};

// With no row stored and no set on disk, loc1 counts as the current folder, so the download goes
// to loc2. Events carry enum numbers: "ComponentUpdated 0 1" is anti-malware in loc2.
TEST_F(UpdaterTest, AFirstRunDownloadsIntoLoc2RecordsItAndRemovesTheFoldersNothingUses) {
    Publish("av64bit", {{"daily.hdb", std::string(300000, 'a')}, {"Plugins/update.txt", "Version: 3\n"}});
    Create();
    // Checking is also the idle state: it is the value before the first run and again after each
    // run.
    EXPECT_EQ(director_->State(), State::Checking);
    EXPECT_EQ(director_->Progress()->Position(), 0.0);
    // The same object is handed out each time, so a reader may keep it across runs.
    EXPECT_EQ(director_->Progress(), director_->Progress());

    const auto events = Run();

    EXPECT_EQ(events,
              (std::vector<std::string>{"Started 0", "Downloading", "Applying", "ComponentUpdated 0 1", "Done"}));
    EXPECT_EQ(director_->State(), State::Checking);
    EXPECT_EQ(Stored(false), DefinitionsLocationType::loc2);
    EXPECT_EQ(Read(Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc2) / "Plugins" / "update.txt"),
              "Version: 3\n");
    EXPECT_TRUE(fs::exists(Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc2) / "manifest.json"));
    EXPECT_FALSE(fs::exists(Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc1)));
    EXPECT_FALSE(fs::exists(Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc3)));
    ASSERT_FALSE(positions_.empty());
    EXPECT_EQ(positions_.back(), 100.0);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Definitions updater start. Mode: Manual"), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelDebug,
                             L"component=AntiMalware. defs updater current defs location=loc1. defs updater new defs "
                             L"location=loc2"),
              1u);
}

TEST_F(UpdaterTest, TheTargetIsTheLowestFolderNeitherStoredRowNamesAndTheCleanUpSparesTheEnginesFolder) {
    struct Case {
        std::optional<Location> updater, engine;
        bool engineFollows;
        Location target;
        std::vector<Location> remaining;
    };
    using L = DefinitionsLocationType;
    // With rows loc2 and loc3 the one free folder is loc1; with both rows on loc3, loc1 and loc2
    // are free and the lower wins; with loc1 and loc2 the choice is loc3. When the engine follows,
    // both rows then name the target and the other two folders go. In the last case the engine's
    // row still says loc2, so that folder stays beside loc3.
    const Case cases[] = {
        {L::loc2, L::loc3, true, L::loc1, {L::loc1}},
        {L::loc3, L::loc3, true, L::loc1, {L::loc1}},
        {L::loc1, L::loc2, true, L::loc3, {L::loc3}},
        // An engine that does not follow keeps its folder until a later run.
        {L::loc1, L::loc2, false, L::loc3, {L::loc2, L::loc3}},
    };
    Publish("av64bit", {{"daily.hdb", "new"}});
    for (const Case& sample : cases) {
        SCOPED_TRACE(std::to_string(sample.target) + (sample.engineFollows ? "" : ", engine stays"));
        // Drops the rows the previous case stored, and the next line its folders. The director
        // itself is kept, so each run has to read the rows afresh.
        fs::remove_all(CorvaneCommon::DataFolder());
        fs::remove_all(folder_.Path() / "engines" / "am" / "definitions");
        // These folders hold a file but no manifest, so none counts as a whole set and the
        // recorded location stands as the case gives it.
        for (const Location location : {L::loc1, L::loc2, L::loc3})
            Write(Folder(ComponentType::AntiMalware, location) / "old.hdb", "old");
        if (sample.updater) Locations::SaveDefsUpdaterDefsLocation(ComponentType::AntiMalware, *sample.updater);
        if (sample.engine) Locations::SaveBdEngineDefsLocation(ComponentType::AntiMalware, *sample.engine);
        engineFollows_ = sample.engineFollows;

        const auto events = Run();

        EXPECT_EQ(events.back(), "Done");
        EXPECT_EQ(Stored(false), sample.target);
        EXPECT_EQ(Read(Folder(ComponentType::AntiMalware, sample.target) / "daily.hdb"), "new");
        for (const Location location : {L::loc1, L::loc2, L::loc3}) {
            const bool kept =
                std::find(sample.remaining.begin(), sample.remaining.end(), location) != sample.remaining.end();
            EXPECT_EQ(fs::exists(Folder(ComponentType::AntiMalware, location)), kept) << location;
        }
    }
}

TEST_F(UpdaterTest, NothingNewFiresNoUpdateKeepsTheRowAndRemovesThePreparedFolder) {
    Publish("av64bit", {{"daily.hdb", "same"}});
    Run();
    ASSERT_EQ(Stored(false), DefinitionsLocationType::loc2);
    server_->ClearRequests();

    const auto events = Run();

    // The first run left both rows on loc2, so the second prepares loc1 and reports that folder,
    // number 0, although loc2 stays the one in use.
    EXPECT_EQ(events, (std::vector<std::string>{"Started 0", "NoUpdate 0 0", "Done"}));
    EXPECT_EQ(Stored(false), DefinitionsLocationType::loc2);
    // The manifest and its signature are enough to find that nothing changed; no definition file
    // is fetched.
    EXPECT_EQ(Requested("av64bit"), (std::vector<std::string>{"manifest.json", "manifest.json.sig"}));
    EXPECT_FALSE(fs::exists(Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc1)));
    EXPECT_TRUE(fs::exists(Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc2) / "daily.hdb"));
}

// The recorded folder lost its set (emptied, or its manifest gone) while the engine runs from another folder that
// holds the published set whole: that set is the one in use. The run downloads nothing, installs nothing, says there
// is no update and records the engine's folder; a newer set published later is still an update.
TEST_F(UpdaterTest, ARecordedFolderWithoutItsSetIsNotComparedTheSetInUseIs) {
    Publish("av64bit", {{"daily.hdb", "the set"}, {"Plugins/update.txt", "Version: 1\n"}});
    Run();
    ASSERT_EQ(Stored(false), DefinitionsLocationType::loc2);
    const fs::path inUse = Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc3);
    fs::create_directories(inUse / "Plugins");
    // The manifest and its signature are copied too, because a folder without a manifest does not
    // count as holding a whole set.
    for (const char* file : {"daily.hdb", "Plugins/update.txt", "manifest.json", "manifest.json.sig"})
        fs::copy_file(Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc2) / file, inUse / file);
    Locations::SaveBdEngineDefsLocation(ComponentType::AntiMalware, DefinitionsLocationType::loc3);
    for (const bool emptied : {true, false}) {
        SCOPED_TRACE(emptied ? "the recorded folder emptied" : "the recorded folder without its manifest");
        // The run of the previous round moved this row to loc3, so it is set back to the folder
        // that lacks its set.
        Locations::SaveDefsUpdaterDefsLocation(ComponentType::AntiMalware, DefinitionsLocationType::loc2);
        const fs::path recorded = Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc2);
        // After the first round both rows name loc3 and the clean-up has removed loc2, so the
        // folder has to be made again.
        fs::create_directories(recorded);
        if (emptied) {
            fs::remove_all(recorded);
            fs::create_directories(recorded);
        } else {
            Write(recorded / "daily.hdb", "the set");
            fs::remove(recorded / "manifest.json");
        }
        server_->ClearRequests();

        const auto events = Run();

        // The run adopts loc3 from the engine's row, which leaves loc1 as the lowest free folder;
        // that is the 0 reported here.
        EXPECT_EQ(events, (std::vector<std::string>{"Started 0", "NoUpdate 0 0", "Done"}));
        EXPECT_EQ(Requested("av64bit"), (std::vector<std::string>{"manifest.json", "manifest.json.sig"}));
        EXPECT_EQ(Stored(false), DefinitionsLocationType::loc3);
        EXPECT_EQ(Read(inUse / "daily.hdb"), "the set") << "the set in use stays";
        // The recorded lines are not cleared between the rounds, so the second round counts the
        // warning of the first as well.
        EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"the recorded definitions location loc2 holds no whole set"),
                  emptied ? 1u : 2u);
    }

    Publish("av64bit", {{"daily.hdb", "the next set"}, {"Plugins/update.txt", "Version: 1\n"}}, 2);
    server_->ClearRequests();
    EXPECT_EQ(Run(),
              (std::vector<std::string>{"Started 0", "Downloading", "Applying", "ComponentUpdated 0 0", "Done"}));
    // Plugins/update.txt has the same content in both sets, so just the changed file is
    // downloaded.
    EXPECT_EQ(Requested("av64bit"), (std::vector<std::string>{"manifest.json", "manifest.json.sig", "daily.hdb"}));
}

// This component is built from two databases, the second in the phishing_sig subfolder. News in
// either one makes the whole component an update.
TEST_F(UpdaterTest, AnAntiPhishingSetWithNewFilesOnlyInItsSecondDatabaseIsAnUpdate) {
    Install({ComponentType::AntiPhishing});
    Publish("ot-sdk-win-x86_64", {{"engine.dat", "engine"}});
    Publish("antiphishing_sig", {{"phishing.dat", "one"}});
    Run();
    ASSERT_EQ(Stored(false, ComponentType::AntiPhishing), DefinitionsLocationType::loc2);
    EXPECT_EQ(
        Read(Folder(ComponentType::AntiPhishing, DefinitionsLocationType::loc2) / "phishing_sig" / "phishing.dat"),
        "one");

    // The first database stays as published, so its own check finds nothing new.
    Publish("antiphishing_sig", {{"phishing.dat", "two"}}, 2);
    const auto events = Run();

    EXPECT_EQ(events,
              (std::vector<std::string>{"Started 0", "Downloading", "Applying", "ComponentUpdated 2 0", "Done"}));
    // engine.dat did not change, yet it must be in the new folder too, since the engine loads
    // everything from there and the old folder is removed.
    EXPECT_EQ(Read(Folder(ComponentType::AntiPhishing, DefinitionsLocationType::loc1) / "engine.dat"), "engine");
    EXPECT_EQ(
        Read(Folder(ComponentType::AntiPhishing, DefinitionsLocationType::loc1) / "phishing_sig" / "phishing.dat"),
        "two");
}

// Components are taken in the order anti-malware, anti-spam, anti-phishing, and the first error
// ends the sequence. Whether the run then counts as failed depends on whether a component had
// succeeded before.
TEST_F(UpdaterTest, AnAntiMalwareErrorFailsTheRunAndAnAntiSpamErrorAfterItDoesNot) {
    Install({ComponentType::AntiMalware, ComponentType::AntiSpam, ComponentType::AntiPhishing});
    Publish("as-thin-sdk-win-x86_64", {{"spam.dat", "s"}});

    // Nothing published for anti-malware: the server answers 404, and nothing else is tried.
    EXPECT_EQ(Run(), (std::vector<std::string>{"Started 0", "Failed"}));
    EXPECT_TRUE(Requested("as-thin-sdk-win-x86_64").empty());
    // Location 0 is loc1, the folder the run started from, not the loc2 it was downloading into.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"update for component 0 failed with error -20404. location = 0"), 1u);
    EXPECT_EQ(director_->State(), State::Checking);
    EXPECT_FALSE(Stored(false));

    // Anti-malware succeeds, anti-spam fails: the run is done, anti-phishing is not tried.
    Publish("av64bit", {{"daily.hdb", "a"}});
    fs::remove_all(folder_.Path() / "served" / "as-thin-sdk-win-x86_64");
    server_->ClearRequests();
    // The anti-spam error shows in no event: the run ends with Done because anti-malware was
    // already updated.
    EXPECT_EQ(Run(),
              (std::vector<std::string>{"Started 0", "Downloading", "Applying", "ComponentUpdated 0 1", "Done"}));
    EXPECT_TRUE(Requested("ot-sdk-win-x86_64").empty());
    EXPECT_FALSE(Stored(false, ComponentType::AntiSpam));
}

TEST_F(UpdaterTest, StartDuringARunIsBusyAndStopEndsTheRunAtTheComponentItReached) {
    Install({ComponentType::AntiMalware, ComponentType::AntiSpam, ComponentType::AntiPhishing});
    Publish("av64bit", {{"daily.hdb", std::string(1 << 20, 'a')}});
    Publish("as-thin-sdk-win-x86_64", {{"spam.dat", std::string(1 << 20, 's')}});
    CorvaneDefinitionsServer::Faults slow;
    // At this rate a file of 1048576 bytes takes about 52 seconds, so the calls below land in the
    // middle of a download.
    slow.bytesPerSecond = 20000;
    server_->SetFaults(slow);
    Create();
    // Polls for up to five seconds and returns false on a timeout, so the caller has to assert the
    // result.
    const auto waitFor = [this](const std::string& event) {
        return CorvaneTestSupport::PollUntil(
            [&] {
                const auto events = Events();
                return std::find(events.begin(), events.end(), event) != events.end();
            },
            std::chrono::seconds(5));
    };

    // Stopped during the anti-malware download: no other component, Stopped, idle again.
    director_->Start(Mode::Automatic);
    ASSERT_TRUE(waitFor("Downloading"));
    EXPECT_EQ(director_->State(), State::Downloading);
    // The second Start is turned away with Busy and does not disturb the first run, whose mode, 1,
    // stays the one reported.
    director_->Start(Mode::Manual);
    director_->Stop();
    director_->Join();
    std::vector<std::string> events = Events();
    // Busy may fall between two Downloading notices and split them into separate entries, so they
    // are taken out before the order is compared.
    events.erase(std::remove(events.begin(), events.end(), "Downloading"), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"Started 1", "Busy", "Stopped"}));
    EXPECT_EQ(director_->State(), State::Checking);
    EXPECT_TRUE(Requested("as-thin-sdk-win-x86_64").empty());
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Definitions updater is busy"), 1u);

    // Stopped during the anti-spam download after anti-malware succeeded: the run is done.
    server_->SetFaults(CorvaneDefinitionsServer::Faults());
    // Five bytes pass quickly even at the slow rate, so the run soon reaches the large anti-spam
    // file, which then holds it.
    Publish("av64bit", {{"daily.hdb", "small"}}, 2);
    server_->SetFaults(slow);
    {
        // Run cannot be used here because it joins, and the test has to act while the worker is
        // busy; the events are therefore cleared by hand.
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }
    director_->Start(Mode::Manual);
    // The stopped run recorded nothing, so the target is loc2 once more.
    ASSERT_TRUE(waitFor("ComponentUpdated 0 1"));
    // Three requests mean the manifest, its signature and spam.dat, so the anti-spam download
    // itself has begun when Stop is called.
    ASSERT_TRUE(CorvaneTestSupport::PollUntil([&] { return Requested("as-thin-sdk-win-x86_64").size() >= 3; }));
    director_->Stop();
    director_->Join();
    // Stop after a finished component gives Done, not Stopped, the same rule as for an error after
    // a success.
    EXPECT_EQ(Events().back(), "Done");
    EXPECT_TRUE(Requested("ot-sdk-win-x86_64").empty());
}

// With no component to update, neither NoUpdate nor Failed is raised; the run still closes with
// Done.
TEST_F(UpdaterTest, NoInstalledEngineIsStartedThenDone) {
    Install({});
    EXPECT_EQ(Run(), (std::vector<std::string>{"Started 0", "Done"}));
    EXPECT_EQ(director_->State(), State::Checking);
}

TEST_F(UpdaterTest, TheLibraryIsAskedToRetryFiveTimesPerDatabase) {
    // The file is larger than the cut set below, so each answer breaks off before its end.
    Publish("av64bit", {{"daily.hdb", std::string(100000, 'a')}});
    CorvaneDefinitionsServer::Faults cut;
    cut.cutAfterBytes = 20000;  // the manifest and its signature pass
    server_->SetFaults(cut);

    EXPECT_EQ(Run().back(), "Failed");
    // The first attempt and five retries.
    const auto files = Requested("av64bit");
    EXPECT_EQ(std::count(files.begin(), files.end(), "daily.hdb"), 6);
}

// Calls the callback directly on the test thread, with no run, so each entry in positions_ is one
// Downloading notice raised by the calls below.
TEST_F(UpdaterTest, TheCallbackFillsTheProgressAndFiresDownloadingOnlyWhenThePositionMoved) {
    Create();
    // The callback reads its data through a pointer, so the size is passed by the address of this
    // lambda's own copy, valid for the length of the call.
    const auto callback = [this](std::int32_t event, std::uint64_t value) {
        return DirectorImpl::BDUpdateCallback(event, &value, director_.get());
    };
    std::string name = "daily.hdb";
    DirectorImpl::BDUpdateCallback(BD_UPD_EVENT_FILE_NAME, &name[0], director_.get());
    callback(BD_UPD_EVENT_UPD_TOTAL_UPDATE_SIZE, 1000);
    // Out of 1000 bytes these are 0.2, 0.4, 0.6, 0.9 and 100 percent. The values 4 and 9 raise no
    // notice, which leaves the three positions checked next.
    for (const std::uint64_t downloaded : {2, 4, 6, 9, 1000}) callback(BD_UPD_EVENT_UPD_DOWNLOADED_SIZE, downloaded);

    ASSERT_EQ(positions_.size(), 3u);
    // Position is computed in single precision and then widened, so 0.2 and 0.6 are compared as
    // floats; 100 is exact.
    EXPECT_FLOAT_EQ(positions_[0], 0.2f);
    EXPECT_FLOAT_EQ(positions_[1], 0.6f);
    EXPECT_EQ(positions_[2], 100.0);
    EXPECT_EQ(director_->Progress()->FileName(), L"daily.hdb");
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"BD_UPD_EVENT_UPD_TOTAL_UPDATE_SIZE: 1000"), 1u);

    // Without a context: one line, answer 0.
    std::int32_t count = 5;
    EXPECT_EQ(DirectorImpl::BDUpdateCallback(BD_UPD_EVENT_UPD_NR_FILES_TO_INSTALL, &count, nullptr), 0);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"BDUpdateCallback no self"), 1u);
    // No database under way: no retry is granted.
    EXPECT_EQ(DirectorImpl::BDUpdateCallback(BD_UPD_EVENT_RETRY_DOWNLOAD, nullptr, director_.get()), 0);
}

TEST_F(UpdaterTest, AnInterruptedRunAndAThrowingHandlerEachEndWithOneFinalSignalAndIdle) {
    Publish("av64bit", {{"daily.hdb", "a"}});
    Create();
    // Stopped as it starts: the product lookup's interruption point ends the run.
    boost::signals2::scoped_connection stop = director_->Signals()->Started([this](Mode::Enum) { director_->Stop(); });
    EXPECT_EQ(Run(), (std::vector<std::string>{"Started 0", "Stopped"}));
    EXPECT_EQ(director_->State(), State::Checking);
    stop.disconnect();

    boost::signals2::scoped_connection thrower =
        director_->Signals()->Applying([] { throw std::runtime_error("a handler failed"); });
    // The fixture's own Applying handler was connected first, so the event is still listed before
    // the exception turns the run into Failed. The notice comes before the location is stored,
    // which is why no row exists afterwards.
    EXPECT_EQ(Run(), (std::vector<std::string>{"Started 0", "Downloading", "Applying", "Failed"}));
    EXPECT_EQ(director_->State(), State::Checking);
    EXPECT_FALSE(Stored(false)) << "nothing recorded";
    thrower.disconnect();

    // The director goes on working.
    EXPECT_EQ(Run().back(), "Done");
}

// A data disk that refuses writes, played by the database itself: every write of a location row is aborted.
void RefuseLocationWrites() {
    // The database may not exist yet, and a trigger needs its table, so the folder and both tables
    // are made first; tables already there are left as they are.
    fs::create_directories(Locations::DatabasePath().parent_path());
    sqlitepp::session session(Locations::DatabasePath().string());
    session.exec("create table if not exists location(id integer primary key, idx integer not null)");
    session.exec("create table if not exists am_location(id integer primary key, idx integer not null)");
    for (const char* table : {"location", "am_location"})
        for (const char* when : {"insert", "update"})
            session.exec(std::string("create trigger refuse_") + when + "_" + table + " before " + when + " on " +
                         table + " begin select raise(abort, 'attempt to write a readonly database'); end");
}

TEST_F(UpdaterTest, AStepThatFailsEndsTheRunFailedAndNothingInUseIsRemoved) {
    using L = DefinitionsLocationType;
    Publish("av64bit", {{"daily.hdb", "7.1"}});
    ASSERT_EQ(Run().back(), "Done");
    ASSERT_EQ(Stored(false), L::loc2);
    ASSERT_EQ(Stored(true), L::loc2);
    Publish("av64bit", {{"daily.hdb", "7.2"}}, 2);

    // The new location cannot be stored: the engine is not moved to it, and the folder it runs from stays.
    RefuseLocationWrites();
    // The location is stored after Applying and before ComponentUpdated, so a refused write ends
    // the run before the engine is told to move.
    EXPECT_EQ(Run(), (std::vector<std::string>{"Started 0", "Downloading", "Applying", "Failed"}));
    EXPECT_EQ(Stored(false), L::loc2);
    EXPECT_EQ(Read(Folder(ComponentType::AntiMalware, L::loc2) / "daily.hdb"), "7.1");
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Definitions updater error -1"), 1u);
    EXPECT_EQ(director_->State(), State::Checking);
    {
        sqlitepp::session session(Locations::DatabasePath().string());
        // The rest of the test needs rows that can be written again.
        for (const char* trigger : {"refuse_insert_location", "refuse_update_location", "refuse_insert_am_location",
                                    "refuse_update_am_location"})
            session.exec(std::string("drop trigger ") + trigger);
    }

    // A handler of each step that throws (the engine's reload, the applying notice): failed, never done.
    const std::vector<std::string> steps = {"ComponentUpdated", "Applying"};
    std::uint64_t sequence = 3;
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        Publish("av64bit", {{"daily.hdb", "7." + std::to_string(sequence)}}, sequence);
        ++sequence;
        // Connected after the fixture's handlers. In the ComponentUpdated step the engine's row is
        // therefore already saved when the exception comes; in the Applying step neither row has
        // changed.
        boost::signals2::scoped_connection thrower =
            step == "Applying" ? director_->Signals()->Applying([] {
                BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the applying notice failed"));
            })
                               : director_->Signals()->ComponentUpdated([](ComponentType::Enum, Location) {
                                     BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the engine could not reload"));
                                 });
        // The first run stored this row, so there is a value to take. The folder it names must
        // survive the failed run even when the rows have moved on, since the clean-up does not run
        // after a failure.
        const Location before = *Stored(false);
        const auto events = Run();
        EXPECT_EQ(events.back(), "Failed");
        EXPECT_EQ(std::count(events.begin(), events.end(), "Done"), 0);
        // Whatever was stored, the folders both rows name are there.
        EXPECT_TRUE(fs::exists(Folder(ComponentType::AntiMalware, *Stored(false)) / "daily.hdb"));
        EXPECT_TRUE(fs::exists(Folder(ComponentType::AntiMalware, *Stored(true)) / "daily.hdb"));
        EXPECT_TRUE(fs::exists(Folder(ComponentType::AntiMalware, before) / "daily.hdb"));
    }
    // With nothing failing, the next run is done again.
    EXPECT_EQ(Run().back(), "Done");
}

TEST_F(UpdaterTest, ALinkInALocationsPlaceIsRemovedNotFollowed) {
    Publish("av64bit", {{"daily.hdb", "a"}});
    const fs::path outside = folder_.Path() / "outside";
    Write(outside / "keep.txt", "keep");
    fs::create_directories(Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc1).parent_path());
    // With no rows the target is loc2, so this link at loc3 meets the clean-up, while the one at
    // loc2 stands where the download folder has to be prepared.
    fs::create_directory_symlink(outside, Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc3));
    fs::create_directory_symlink(outside, Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc2));

    EXPECT_EQ(Run().back(), "Done");

    EXPECT_EQ(Read(outside / "keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(outside / "daily.hdb"));
    // Asks about the entry itself: exists would follow the link and answer for the outside folder.
    EXPECT_FALSE(fs::is_symlink(Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc3)));
    // symlink_status does not follow links, so this holds for a real directory and not for a link
    // to one.
    EXPECT_TRUE(
        fs::is_directory(fs::symlink_status(Folder(ComponentType::AntiMalware, DefinitionsLocationType::loc2))));
}

// Once loaded, the library stays in the process (unique symbols pin it) and the loader hands it out again by its
// path, so the test runs in a process of its own, started afresh.
TEST_F(UpdaterTest, WithoutTheUpdateLibraryTheDirectorIsNotCreated) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit codes tell the outcomes apart: 0 when the exception names the library, 2 when its
    // text does not, and 1 when creation succeeded. The link is removed inside the child, after
    // its own fixture has built it.
    EXPECT_EXIT(
        {
            fs::remove(folder_.Path() / "engines" / "am" / "libBDUpdateServiceCom.so");
            try {
                DirectorImpl::Create(nullptr);
            } catch (const ExceptionHelper::Exception& failure) {
                std::exit(std::string(failure.what()).find("libBDUpdateServiceCom.so") != std::string::npos ? 0 : 2);
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
