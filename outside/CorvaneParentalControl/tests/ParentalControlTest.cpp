// The parental-control module over its own database and host file in the run's data folder.
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Thrown.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "HostCategories.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordingLogger.h"
#include "Store.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace ParentalControlTests {
namespace {

namespace fs = boost::filesystem;
using namespace CorvaneParentalControl;
using CorvaneParentalControl::Detail::DirectorImpl;

// These ids repeat entries of Store::Defaults() and have to match them letter for letter. Teen is
// the one current at the first start.
const std::wstring Adults = L"0054c7e9-5d63-4dfc-9e4b-750a2eec065b";
const std::wstring Teen = L"49aa38d3-9291-4a96-9335-c990d7a64800";
const std::wstring Restrictive = L"9fab67eb-6f55-4ccc-b66b-673a5c3d811a";
const fs::path ShippedHostLists = CORVANE_SHIPPED_HOST_LISTS;

// Gives each test a director over an empty settings folder and a log of the signals it raises. The
// connections are declared after the director, so they are cut before it is released.
class ParentalControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
        Logger::LoggerHolder::Instance().Set(logger_);
        // The run's data folder is shared by the program's tests: each starts without settings.
        fs::remove_all(CorvaneCommon::DataFolder() / "Options");
        // Comes after the folder is removed, so that every test begins with a first start and the
        // five default presets.
        director_ = Make();
        connections_.emplace_back(director_->Signals()->CurrentPresetChanged(Record("current")));
        connections_.emplace_back(director_->Signals()->PresetAdded(Record("added")));
        connections_.emplace_back(director_->Signals()->PresetRemoved(Record("removed")));
        connections_.emplace_back(director_->Signals()->PresetUpdated(Record("updated")));
        connections_.emplace_back(
            director_->Signals()->ExcludeUrlsAdded([this](const std::wstring& id, const std::vector<ExcludeUrl>& urls) {
                // Builds texts such as "urls added <id> 1=a.example 2=b.example", so a test can
                // compare ids, addresses and their order in one string.
                std::wstring text = L"urls added " + id;
                for (const auto& url : urls) text += L" " + std::to_wstring(url.Id) + L"=" + url.Url;
                events_.push_back(text);
            }));
        connections_.emplace_back(director_->Signals()->ExcludeUrlsDeleted(
            [this](const std::wstring& id, const std::vector<std::uint64_t>& ids) {
                std::wstring text = L"urls deleted " + id;
                for (const auto number : ids) text += L" " + std::to_wstring(number);
                events_.push_back(text);
            }));
        connections_.emplace_back(director_->Signals()->ExcludeUrlsCleared(Record("urls cleared")));
    }
    // Takes the recorder out of the process-wide holder, so that it does not outlive its test
    // there.
    void TearDown() override { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }

    // Called again within a test, this stands for a restart: the new director knows only what the
    // database holds.
    static boost::intrusive_ptr<IDirector> Make() {
        return DllHelper::Create<DirectorImpl>(
            boost::intrusive_ptr<IParameters>(DllHelper::Create<CorvaneParentalControl::Detail::ParametersImpl>()));
    }
    // Records the event, with what a second director reads from the database at that moment: a signal must come
    // after the change is stored.
    std::function<void(const std::wstring&)> Record(const std::string& name) {
        return [this, name](const std::wstring& id) {
            std::wstring text = StringHelper::ToWide(name) + L" " + id;
            // A preset that is gone by the time of the signal gets no name in brackets, which is
            // how the tests tell that a removal was stored first.
            const auto stored = Make()->Presets()->Find(id);
            if (stored) text += L" [" + stored->Name() + L"]";
            events_.push_back(text);
        };
    }
    static void WriteHosts(const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the next line of the test runs.
        std::ofstream(Detail::HostCategories::DefaultPath().string(), std::ios::trunc) << text;
    }
    std::vector<std::wstring> Ids() {
        std::vector<boost::intrusive_ptr<IPreset>> presets;
        director_->Presets()->Query(presets);
        std::vector<std::wstring> ids;
        for (const auto& preset : presets) ids.push_back(preset->Id());
        return ids;
    }

    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    boost::intrusive_ptr<IDirector> director_;
    std::vector<boost::signals2::scoped_connection> connections_;
    std::vector<std::wstring> events_;
};

TEST_F(ParentalControlTest, TheFirstStartStoresTheFiveDefaultPresetsInTablesOfItsOwn) {
    EXPECT_EQ(Ids(), (std::vector<std::wstring>{Adults, L"d235b586-cff1-442f-b929-6d7b093a8c4e", Teen,
                                                L"d3633ebf-81e8-464b-9ba9-afe69b820ed0", Restrictive}));
    for (const auto& id : Ids()) EXPECT_TRUE(director_->Presets()->IsDefault(id));
    // The id of the restrictive preset in upper case: ids are compared exactly.
    EXPECT_FALSE(director_->Presets()->IsDefault(L"9FAB67EB-6F55-4CCC-B66B-673A5C3D811A"));
    EXPECT_EQ(director_->Options()->CurrentPreset(), Teen);
    EXPECT_EQ(director_->Presets()->Find(Restrictive)->Name(), L"Children Restrictive (under 12)");
    EXPECT_TRUE(director_->Presets()->Find(Adults)->Categories().none());
    // A second start keeps what the first stored.
    director_->Options()->CurrentPreset(Adults);
    // If the second start stored the defaults again, the current preset would be back at Teen.
    EXPECT_EQ(Make()->Options()->CurrentPreset(), Adults);
    EXPECT_EQ(Ids().size(), 5u);

    sqlitepp::session look(Detail::Store::DatabasePath().string());
    // Starts at -1 so that a query that returned no row could not pass for a count of zero.
    std::int64_t pinTable = -1;
    sqlitepp::statement st(look);
    st << "SELECT count(*) FROM sqlite_master WHERE name = 'parental_control_options'", sqlitepp::into(pinTable);
    st.exec();
    EXPECT_EQ(pinTable, 0);
}

TEST_F(ParentalControlTest, APresetIsAddedChangedAndRemovedWithOneSignalAfterEachStoredChange) {
    const auto presets = director_->Presets();
    const auto preset = presets->Create();
    // Thirty-two hexadecimal digits and four hyphens, without braces.
    EXPECT_EQ(preset->Id().size(), 36u);
    // Exclusions live only in the store, so a preset not yet added has no list to offer.
    EXPECT_FALSE(preset->ExcludeUrls());
    preset->Name(L"Evenings");
    preset->UpdateCategories({{Category::Enum(3), true}, {Category::Enum(99), true}});
    // Changes to a preset in memory raise nothing; the first signal comes with Add.
    EXPECT_TRUE(events_.empty());
    presets->Add(preset);
    // The object knows that it is stored by now and refuses to be added twice.
    EXPECT_THROW(presets->Add(preset), std::exception);
    const std::wstring id = preset->Id();
    preset->Name(L"Late evenings");
    preset->UpdateCategories({{Category::Enum(3), false}, {Category::Enum(4), true}});
    // Valid categories run from 0 to 99. Both refused calls leave no trace: the expected events
    // hold just two updates, one for the new name and one for categories 3 and 4.
    EXPECT_THROW(preset->UpdateCategories({{Category::Enum(100), true}}), std::exception);
    EXPECT_THROW(preset->UpdateCategories({{Category::Enum(-1), true}}), std::exception);
    director_->Options()->CurrentPreset(id);
    EXPECT_THROW(presets->Remove(Restrictive), std::exception);
    EXPECT_THROW(director_->Options()->CurrentPreset(L"no-such-preset"), std::exception);
    // The current preset removed: the first-start preset becomes current first, then it goes.
    presets->Remove(id);
    EXPECT_EQ(director_->Options()->CurrentPreset(), Teen);
    // The second removal finds nothing and stays silent, so "removed" is expected once.
    presets->Remove(id);

    const std::wstring stored = L" [Late evenings]";
    // The names in brackets are read from the database at the time of each signal: "Evenings" was
    // stored by Add, the later events show the new name, and "removed" has none because the preset
    // is already gone.
    EXPECT_EQ(events_, (std::vector<std::wstring>{L"added " + id + L" [Evenings]", L"updated " + id + stored,
                                                  L"updated " + id + stored, L"current " + id + stored,
                                                  L"current " + Teen + L" [Teen (under 18)]", L"removed " + id}));
    EXPECT_FALSE(presets->Find(id));
    EXPECT_TRUE(presets->Find(Restrictive));

    // A default preset stays, current or not.
    director_->Options()->CurrentPreset(Restrictive);
    events_.clear();
    // Refused before anything is written, so the current preset does not fall back to Teen.
    EXPECT_THROW(presets->Remove(Restrictive), std::exception);
    EXPECT_EQ(director_->Options()->CurrentPreset(), Restrictive);
    EXPECT_TRUE(events_.empty());
    // A user preset that is not current leaves the current one alone.
    const auto other = presets->Create();
    other->Name(L"Weekends");
    presets->Add(other);
    events_.clear();
    presets->Remove(other->Id());
    // One event only: without a change of the current preset there is no "current" event before
    // it.
    EXPECT_EQ(events_, std::vector<std::wstring>{L"removed " + other->Id()});
    EXPECT_EQ(director_->Options()->CurrentPreset(), Restrictive);
}

TEST_F(ParentalControlTest, CategoriesAreA100BitSetThatSurvivesARestart) {
    const auto preset = director_->Presets()->Find(Adults);
    Categories categories;
    // Takes both ends of the range and one in the middle, to show that no position is lost or
    // shifted in the stored text.
    categories.set(0).set(42).set(99);
    preset->Categories(categories);
    // Categories not named in the map keep their value: from 0, 42, 99 this makes 0, 7, 99.
    preset->UpdateCategories({{Category::Enum(42), false}, {Category::Enum(7), true}});
    const Categories stored = Make()->Presets()->Find(Adults)->Categories();
    EXPECT_EQ(stored, Categories().set(0).set(7).set(99));
}

TEST_F(ParentalControlTest, ExclusionListsCountPageAddDeleteAndClear) {
    const auto urls = director_->Presets()->Find(Teen)->ExcludeUrls();
    ASSERT_TRUE(urls);
    // The second a.example is ignored, which leaves three addresses.
    urls->Add({L"a.example", L"b.example", L"a.example", L"c.example"});
    // The valid d.example stands before the empty one and must not be stored either.
    EXPECT_THROW(urls->Add({L"d.example", L""}), std::exception);
    EXPECT_EQ(urls->Count(), 3u);
    EXPECT_TRUE(urls->Exists(L"b.example"));
    EXPECT_FALSE(urls->Exists(L"d.example"));

    // The entry already in the vector shows that Query appends and does not clear.
    std::vector<ExcludeUrl> page{{99, L"kept"}};
    // Offset 1 of three rows leaves two, fewer than the five asked for.
    urls->Query(1, 5, page);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].Url, L"kept");
    EXPECT_EQ(page[1].Url, L"b.example");
    EXPECT_EQ(page[2].Url, L"c.example");
    std::vector<ExcludeUrl> past;
    // An offset equal to the count is already past the end; the next call checks that the largest
    // values are not taken for negative ones.
    urls->Query(3, 5, past);
    urls->Query(UINT64_MAX, UINT64_MAX, past);
    EXPECT_TRUE(past.empty());

    // The first two inserts into the new table have consecutive ids, so a.example is one below
    // b.example.
    const std::uint64_t a = page[1].Id - 1;
    // Asked for as c, an unknown id, a: the event has to keep this order instead of the ascending
    // one, and leave out 12345.
    urls->Delete({page[2].Id, 12345, a});
    EXPECT_EQ(urls->Count(), 1u);
    // The other presets' lists are their own.
    EXPECT_EQ(director_->Presets()->Find(Adults)->ExcludeUrls()->Count(), 0u);
    urls->Clear();
    EXPECT_EQ(urls->Count(), 0u);

    const std::wstring added = L"urls added " + Teen + L" " + std::to_wstring(a) + L"=a.example " +
                               std::to_wstring(page[1].Id) + L"=b.example " + std::to_wstring(page[2].Id) +
                               L"=c.example";
    // Three events for the whole test: the refused Add and the duplicate address leave none of
    // their own.
    EXPECT_EQ(events_,
              (std::vector<std::wstring>{
                  added, L"urls deleted " + Teen + L" " + std::to_wstring(page[2].Id) + L" " + std::to_wstring(a),
                  L"urls cleared " + Teen + L" [Teen (under 18)]"}));
}

TEST_F(ParentalControlTest, AHostIsBlockedByItsOwnOrAParentsCategoryUnlessExcluded) {
    // Teen filters 0 to 10, so 3 is blocked while 60, 61 and 70 are not. The line without a
    // category and the one with 100 are skipped, and commas are accepted between the fields.
    WriteHosts(
        "# host categories\n"
        "adult.example 3\n"
        "games.example, 60, 61\n"
        "not a category line\n"
        "bad.example 100\n"
        "\n"
        "other.example 70\n");
    // Given as a full address, yet it frees the host itself and the hosts below it.
    director_->Presets()->Find(Teen)->ExcludeUrls()->Add({L"http://free.adult.example/welcome"});
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"adult.example", true},         {L"www.adult.example:8080", true}, {L"WWW.Adult.Example", true},
        {L"notadult.example", false},     {L"adult.example.org", false},     {L"free.adult.example", false},
        {L"a.free.adult.example", false}, {L"freeadult.example", false},     {L"other.example", false},
        {L"games.example", false},        {L"bad.example", false},           {L"", false},
    };
    for (const auto& [host, blocked] : cases)
        EXPECT_EQ(director_->IsHostBlocked(host), blocked) << StringHelper::ToNarrow(host);
    // Twelve lookups and still one warning for each of the two bad lines: the file was read once.
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"Skipped line"), 2u);

    director_->Options()->CurrentPreset(Restrictive);
    // This preset filters 0 to 67, which takes in 60 and 61.
    EXPECT_TRUE(director_->IsHostBlocked(L"games.example"));
    // The exclusion belongs to Teen's list and does not carry over to the preset now current.
    EXPECT_TRUE(director_->IsHostBlocked(L"free.adult.example"));
    // A changed file is read again; the same file is not.
    WriteHosts("games.example 5\n");
    // Moves the file time ten seconds ahead, because both versions may be written within the same
    // second and would then look unchanged.
    fs::last_write_time(Detail::HostCategories::DefaultPath(), std::time(nullptr) + 10);
    EXPECT_FALSE(director_->IsHostBlocked(L"adult.example"));
    EXPECT_TRUE(director_->IsHostBlocked(L"games.example"));
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"Skipped line"), 2u);
}

// The shipped host lists: read whole (no line skipped), each host in the category it is listed under, and every
// category from 0 to 99 with a host.
TEST_F(ParentalControlTest, TheShippedHostListsGiveEveryCategoryItsHostsAndReadWhole) {
    Detail::HostCategories hosts(ShippedHostLists);
    std::ifstream file(ShippedHostLists);
    ASSERT_TRUE(file) << ShippedHostLists;
    Categories listed;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string host;
        int category = -1;
        ASSERT_TRUE(words >> host >> category) << line;
        // Checked as a signed number first: the casts below would turn a negative value into a
        // huge position.
        ASSERT_GE(category, 0) << line;
        ASSERT_LT(category, 100) << line;
        // The .test domain is reserved for testing, so the list names no host that exists on the
        // public network. The size check asks for at least one character before the suffix.
        EXPECT_TRUE(host.size() > 5 && host.compare(host.size() - 5, 5, ".test") == 0) << host;
        EXPECT_TRUE(hosts.Of(host).test(static_cast<std::size_t>(category))) << line;
        listed.set(static_cast<std::size_t>(category));
    }
    // With 100 positions in the set, this holds only if each category from 0 to 99 was listed at
    // least once.
    EXPECT_TRUE(listed.all());
    EXPECT_EQ(logger_->Count(Logger::LevelWarning, L"Skipped line"), 0u);
}

TEST_F(ParentalControlTest, AResetRestoresTheDefaultsAndTheCurrentPreset) {
    const auto preset = director_->Presets()->Create();
    director_->Presets()->Add(preset);
    director_->Presets()->Find(Adults)->Name(L"Renamed");
    director_->Presets()->Find(Adults)->ExcludeUrls()->Add({L"x.example"});
    // Makes the added preset current, so that the reset has to replace a current preset that it
    // also removes.
    director_->Options()->CurrentPreset(preset->Id());
    director_->Reset();
    // The five defaults without the added one; the checks below show that a default is restored in
    // full, with its name and an empty list.
    EXPECT_EQ(Ids().size(), 5u);
    EXPECT_EQ(director_->Presets()->Find(Adults)->Name(), L"Adults (21 and over)");
    EXPECT_EQ(director_->Presets()->Find(Adults)->ExcludeUrls()->Count(), 0u);
    EXPECT_EQ(director_->Options()->CurrentPreset(), Teen);
}

// With the disk of the settings full, every change is thrown with the full disk and raises nothing, and the presets
// read as they were: a reset leaves them, never none. Root-only: the settings' folder is a small file system of the
// test's own.
TEST_F(ParentalControlTest, OnAFullDiskEveryChangeIsThrownWithItsReasonAndNothingChanges) {
    // Released first, because its database lies in the folder that the small file system is about
    // to cover.
    director_.reset();
    const fs::path options = CorvaneCommon::DataFolder() / "Options";
    fs::create_directories(options);
    const CorvaneTestSupport::SmallFileSystem small(options, 512 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const fs::path&) {
        // A new director, so that its database is created on the small file system.
        const auto director = Make();
        const auto presets = director->Presets();
        const auto evenings = presets->Create();
        evenings->Name(L"Evenings");
        presets->Add(evenings);
        // The first address in a new table gets id 1, which the deletion below names.
        presets->Find(Teen)->ExcludeUrls()->Add({L"kept.example"});
        int raised = 0;
        // Accepts any arguments, so one counter fits signals with one and with two parameters. It
        // is connected after the setup, whose own changes are not to be counted.
        const auto count = [&](const auto&...) { ++raised; };
        const boost::signals2::scoped_connection connections[] = {
            director->Signals()->CurrentPresetChanged(count), director->Signals()->PresetAdded(count),
            director->Signals()->PresetRemoved(count),        director->Signals()->PresetUpdated(count),
            director->Signals()->ExcludeUrlsAdded(count),     director->Signals()->ExcludeUrlsDeleted(count),
            director->Signals()->ExcludeUrlsCleared(count)};
        CorvaneTestSupport::SmallFileSystem::FillWholly(options / "filler", options);

        // Made while the disk is full: Create and Name work in memory, and only Add has to fail.
        const auto added = presets->Create();
        added->Name(L"Weekends");
        const struct {
            const char* name;
            std::function<void()> change;
        } changes[] = {
            {"current preset", [&] { director->Options()->CurrentPreset(Adults); }},
            {"add a preset", [&] { presets->Add(added); }},
            {"rename", [&] { presets->Find(Teen)->Name(L"Renamed"); }},
            {"categories",
             [&] {
                 // Category 3 is among Teen's 0 to 10, so switching it off would be a real change,
                 // and the check further down would notice it.
                 presets->Find(Teen)->UpdateCategories({{Category::Enum(3), false}});
             }},
            {"exclude", [&] { presets->Find(Teen)->ExcludeUrls()->Add({L"new.example"}); }},
            {"delete an exclusion", [&] { presets->Find(Teen)->ExcludeUrls()->Delete({1}); }},
            {"clear the exclusions", [&] { presets->Find(Teen)->ExcludeUrls()->Clear(); }},
            {"remove a preset", [&] { presets->Remove(evenings->Id()); }},
            {"reset", [&] { director->Reset(); }},
        };
        // The text before the colon comes from the store, the rest is the reason found for the
        // failure. Each change has to give the same message, whichever statement failed.
        for (const auto& c : changes)
            EXPECT_EQ(CorvaneTestSupport::Thrown(c.change),
                      "the parental control settings could not be stored: the service's data disk is full")
                << c.name;
        // A signal is raised only after the write succeeded, so none of the nine failures may
        // reach a slot.
        EXPECT_EQ(raised, 0);
        EXPECT_EQ(director->Options()->CurrentPreset(), Teen);
        // The preset whose removal failed is still there, and the one whose Add failed never came
        // in.
        EXPECT_TRUE(presets->Find(evenings->Id()));
        EXPECT_FALSE(presets->Find(added->Id()));
        EXPECT_EQ(presets->Find(Teen)->Name(), L"Teen (under 18)");
        EXPECT_TRUE(presets->Find(Teen)->Categories().test(3));
        EXPECT_EQ(presets->Find(Teen)->ExcludeUrls()->Count(), 1u);
    });
}

TEST_F(ParentalControlTest, EightThreadsChangeAndReadAtOnce) {
    WriteHosts("adult.example 3\n");
    // The recording slots append to a plain vector, which eight threads must not do at once.
    connections_.clear();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                // Threads 0, 2, 4 and 6 write, the other four read.
                if (t % 2 == 0) {
                    const auto preset = director_->Presets()->Create();
                    preset->Name(L"p" + std::to_wstring(t) + L"-" + std::to_wstring(i));
                    director_->Presets()->Add(preset);
                    director_->Presets()->Find(preset->Id())->ExcludeUrls()->Add({L"u" + std::to_wstring(i)});
                    director_->Presets()->Find(Restrictive)->UpdateCategories({{Category::Enum(t * 10 + 1), true}});
                } else {
                    // Teen stays current all along and filters category 3, so the answer is the
                    // same whatever the writers do.
                    if (!director_->IsHostBlocked(L"adult.example")) ++wrong;
                    std::vector<boost::intrusive_ptr<IPreset>> presets;
                    director_->Presets()->Query(presets);
                    // Fewer than the five defaults would mean a half-made list; how many added
                    // presets are seen depends on timing.
                    if (presets.size() < 5) ++wrong;
                }
            }
        });
    // Every thread has to end before the counter and the presets are read.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    // Four writers with twenty presets each on top of the five defaults make 85, so no Add was
    // lost.
    EXPECT_EQ(Ids().size(), 5u + 4 * 20);
    const Categories categories = director_->Presets()->Find(Restrictive)->Categories();
    for (int t = 0; t < 8; t += 2) EXPECT_TRUE(categories.test(static_cast<std::size_t>(t * 10 + 1)));
}

}  // namespace
}  // namespace ParentalControlTests
