// The module over the real quarantine store, on real files: what goes in comes back as it was, listings page
// correctly, jobs tell what left the store, and a busy worker drops requests.

#include "CorvaneQuarantine/Error.h"
#include "DllHelper/Dll.h"
#include "Folders.h"
#include "QuarantineTestSupport.h"
#include "VendorSdk/QuarantineStoreHandle.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/thread/exceptions.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <optional>

namespace QuarantineTests {

namespace {

using CorvaneQuarantine::IDirector;
using CorvaneQuarantine::IRecord;

// Turns each byte into one UTF-16 unit, which is right for ASCII only; a path passed through here
// must not hold other characters.
std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct stat Status(const boost::filesystem::path& path) {
    // Zeroed first, so a failed call yields defined values. The check is non-fatal because a fatal
    // one cannot be used in a function that returns a value. A link is reported as itself, not as
    // its target.
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

void SetModificationTime(const boost::filesystem::path& path, std::int64_t seconds, long nanoseconds) {
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class StoreTest : public QuarantineTest {
  protected:
    // The base set-up comes first because it creates the engine folder in which the link is
    // placed.
    void SetUp() override {
        QuarantineTest::SetUp();
        UseStoreLibrary(boost::filesystem::path(QUARANTINE_STORE_LIBRARY));
    }

    // Quarantines n fresh files through the module, from a folder below `top` (the test's folder unless named);
    // their ids in the store's order.
    std::vector<std::wstring> AddFiles(const boost::intrusive_ptr<IDirector>& director, int count,
                                       const std::optional<boost::filesystem::path>& top = std::nullopt) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "many/" + std::to_string(i), content = "content " + std::to_string(i);
            // Without a top folder the fixture's helper writes the file here; with one, only the
            // path is built and the next line writes it. For i = 3 the file is "many/3" holding
            // "content 3".
            const boost::filesystem::path path = top ? *top / name : WriteFile(name, content);
            if (top) CorvaneTestSupport::WriteFile(path, content);
            EXPECT_TRUE(director->Add(path, L"Test.Threat", 3)) << path;
        }
        // Lists the whole store, so the ids match the files added here only if the store was empty
        // before. A failed add does not stop the loop; it leaves the list shorter, which is why
        // some callers assert its size.
        return Ids(Records(director));
    }
};

// Follows three files through the store: two added by the director and one through the raw handle.
// Two are restored, and their content, mode, owner and times are compared with what was noted
// before.
TEST_F(StoreTest, WhatGoesInComesBackAsItWas) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    Listener listener(director);
    // Taken before the first add. Together with the second reading after the listing, it brackets
    // the quarantine times in whole seconds.
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));

    // The explicit length keeps the zero byte: 5 + 1 + 5 = 11. Built from the literal alone, the
    // string would end after "first".
    const boost::filesystem::path first = WriteFile("samples/first.bin", std::string("first\0bytes", 11), 0640);
    SetModificationTime(first, 1500000000, 123456789);
    const boost::filesystem::path second = WriteFile("samples/second.txt", "second", 0604);
    SetModificationTime(second, 1600000000, 0);
    const boost::filesystem::path third = WriteFile("samples/engine's.txt", "found by the engine", 0600);
    // Changing the owner takes root. As root, the file gets an owner other than the test process,
    // so a restore that merely created a new file would show the wrong one.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(first.c_str(), 65534, 65534), 0);
    }
    // Must be read after mode, time and owner are set and before the adds, which take the
    // originals away.
    const struct stat firstBefore = Status(first);
    const struct stat secondBefore = Status(second);

    EXPECT_TRUE(director->Add(first, L"Threat.One", 3));
    EXPECT_TRUE(director->Add(second, L"Threat.Two", 4));
    {
        // The engine's way in: through the store handle, with the folder and the file it opened and checked.
        auto* table = static_cast<QuarantineStoreHandle*>(director->Handle());
        ASSERT_NE(table, nullptr);
        const int parent = ::open(third.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int file = ::open(third.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        ASSERT_GE(parent, 0);
        ASSERT_GE(file, 0);
        // The name is relative to the open parent folder, and the full path goes along as UTF-16
        // text. Zero is the result named "None". The test closes both descriptors itself
        // afterwards.
        EXPECT_EQ(table->AddFileAt(table->context, parent, "engine's.txt", file, Utf16(third.string()).c_str(),
                                   u"Threat.Three", 3),
                  0);
        ::close(file);
        ::close(parent);
    }
    for (const auto& path : {first, second, third}) EXPECT_FALSE(boost::filesystem::exists(path)) << path;
    // The first add moved this file away, so adding it again must return false and log exactly one
    // error.
    EXPECT_FALSE(director->Add(first, L"Threat.Gone", 3)) << "a file that is not there";
    EXPECT_EQ(logger_
                  ->Find(Logger::LevelError,
                         L"couldn't add file to quarantine. path=" + Wide(first) + L". threat_name=Threat.Gone")
                  .size(),
              1u);

    const std::vector<boost::intrusive_ptr<IRecord>> records = Records(director);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->Path(), first);
    EXPECT_EQ(records[0]->ThreatName(), L"Threat.One");
    EXPECT_EQ(records[1]->Path(), second);
    EXPECT_EQ(records[1]->ThreatName(), L"Threat.Two");
    EXPECT_EQ(records[2]->Path(), third);
    EXPECT_EQ(records[2]->ThreatName(), L"Threat.Three");
    EXPECT_EQ(records[0]->Owner(), firstBefore.st_uid) << "the owner the original had";
    EXPECT_EQ(records[1]->Owner(), secondBefore.st_uid);
    // When each went in, not the original's own time.
    const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
    for (const auto& record : records) {
        EXPECT_GE(record->QuarantineTime(), before) << record->Path();
        EXPECT_LE(record->QuarantineTime(), after) << record->Path();
    }

    // One to a new place whose folders do not exist yet, one back where it was.
    const boost::filesystem::path elsewhere = folder_.Path() / "restored" / "deep" / "first.bin";
    // Each pair is a record id and the path to restore it to.
    director->RestoreRecords({{records[0]->Id(), Wide(elsewhere)}, {records[1]->Id(), Wide(second)}});
    // Restoring runs as a job of its own; only after the join are the listener's batches and the
    // restored files complete.
    director->Join();
    // A restored record has left the store, so it is announced as deleted. Both ids arrive in a
    // single batch, in the order asked.
    EXPECT_EQ(listener.DeletedBatches(),
              (std::vector<std::vector<std::wstring>>{{records[0]->Id(), records[1]->Id()}}));

    EXPECT_EQ(CorvaneTestSupport::ReadFile(elsewhere), std::string("first\0bytes", 11));
    EXPECT_EQ(CorvaneTestSupport::ReadFile(second), "second");
    // The names before and after now mean file states and hide the times declared above. The two
    // files differ in mode and modification time, so attributes swapped between them would be
    // noticed.
    for (const auto& [restored, before] : {std::pair(elsewhere, firstBefore), std::pair(second, secondBefore)}) {
        const struct stat after = Status(restored);
        EXPECT_EQ(after.st_mode, before.st_mode) << restored;
        EXPECT_EQ(after.st_uid, before.st_uid) << restored;
        EXPECT_EQ(after.st_gid, before.st_gid) << restored;
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << restored;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << restored;
    }
    EXPECT_EQ(Ids(Records(director)), std::vector<std::wstring>{records[2]->Id()});
}

TEST_F(StoreTest, ARestoreThatFailsKeepsItsRecordAndTheJobGoesOn) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    Listener listener(director);
    const std::vector<std::wstring> ids = AddFiles(director, 2);
    const boost::filesystem::path occupied = WriteFile("occupied", "someone else's file");

    // Two requests that must fail come first, one with a target that exists and one with an id the
    // store does not know. The valid one stands last, so its success shows that the job carried
    // on.
    director->RestoreRecords({{ids[0], Wide(occupied)},
                              {L"../not-an-id", Wide(folder_.Path() / "x")},
                              {ids[1], Wide(folder_.Path() / "free")}});
    director->Join();

    // Only the successful restore is announced; the record with the occupied target stays listed,
    // and the occupying file keeps its content.
    EXPECT_EQ(listener.DeletedIds(), std::vector<std::wstring>{ids[1]});
    EXPECT_EQ(CorvaneTestSupport::ReadFile(occupied), "someone else's file");
    EXPECT_EQ(Ids(Records(director)), std::vector<std::wstring>{ids[0]});
    for (const std::wstring& id : {ids[0], std::wstring(L"../not-an-id")})
        EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't restore quarantine record. Quarantine id: " + id).size(),
                  1u);
}

TEST_F(StoreTest, ListsPageByPage) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    const std::vector<std::wstring> ids = AddFiles(director, 4);
    ASSERT_EQ(ids.size(), 4u);

    struct Case {
        std::uint32_t offset;
        std::uint32_t count;
        std::vector<std::wstring> expected;
    };
    // With four records, offset 2 and count 3 give just the third and fourth. For offset 1 with
    // the largest count, a sum kept in 32 bits would wrap to 0 and give an empty page.
    for (const Case& page : {
             Case{0, 0, {}},
             Case{0, 4, ids},
             Case{2, 3, {ids[2], ids[3]}},
             Case{1, 2, {ids[1], ids[2]}},
             Case{4, 1, {}},
             // Offset and count together pass the 32-bit range: the page still reaches the end of the store.
             Case{1, UINT32_MAX, {ids[1], ids[2], ids[3]}},
             Case{UINT32_MAX, UINT32_MAX, {}},
         }) {
        SCOPED_TRACE(std::to_string(page.offset) + " + " + std::to_string(page.count));
        // Records are appended to what the caller already holds.
        std::vector<boost::intrusive_ptr<IRecord>> records;
        // Puts the first record into the list beforehand, so each expected result starts with it.
        // A query that cleared or overwrote the caller's list would fail even for an empty page.
        director->QueryRecords(0, 1, records);
        director->QueryRecords(page.offset, page.count, records);
        std::vector<std::wstring> expected{ids[0]};
        expected.insert(expected.end(), page.expected.begin(), page.expected.end());
        EXPECT_EQ(Ids(records), expected);
    }
}

TEST_F(StoreTest, DeletesInBatchesOf501) {
    // 1200 adds sync each content file, its folder and the index to disk several times over, which takes a minute
    // and more on a busy disk; what this checks is how the deletes are cut, so the store and the files it takes
    // live on a memory file system, the same one for both so each add still moves its file in.
    const CorvaneTestSupport::TemporaryFolder memory(CorvaneTestSupport::TemporaryFolder::Place::Memory);
    // Replaces the setting made by the fixture's set-up. It has to happen before the director is
    // created, because creation opens the store in the data folder.
    dataFolder_.emplace("CORVANE_COMMON_APPDATA", (memory.Path() / "appdata").string());
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    Listener listener(director);
    const std::vector<std::wstring> ids = AddFiles(director, 1200, memory.Path());
    ASSERT_EQ(ids.size(), 1200u);

    std::vector<std::wstring> asked = ids;
    // The unknown id lands in the stretch of the second batch. Only deleted records fill a batch:
    // 1200 = 501 + 501 + 198. Cutting the 1201 requested ids instead would give 501, 500 and 199.
    asked.insert(asked.begin() + 700, L"00000000-0000-4000-8000-000000000000");
    director->DeleteRecords(asked);
    director->Join();

    std::vector<std::size_t> sizes;
    for (const auto& batch : listener.DeletedBatches()) sizes.push_back(batch.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{501, 501, 198}));
    EXPECT_EQ(listener.DeletedIds(), ids);
    EXPECT_TRUE(Records(director).empty());
    EXPECT_TRUE(logger_->Find(Logger::LevelError, L"Couldn't restore quarantine record").empty());
    EXPECT_EQ(logger_->Find(Logger::LevelInfo, L"Quarantine records not found (or named twice): 1").size(), 1u)
        << "an id the store does not hold is counted, not looked up and logged";

    // Nothing to delete: a job that ends without a word.
    director->DeleteRecords({});
    director->Join();
    // Still the three batches from before: an empty request does not announce an empty batch.
    EXPECT_EQ(listener.DeletedBatches().size(), 3u);
}

TEST_F(StoreTest, DeletesAllAndCounts) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    Listener listener(director);
    AddFiles(director, 3);

    director->TotalRecordsCount();
    // Counting and deleting have separate workers, so without this join the delete could overtake
    // the count and the first number might not be 3.
    director->Join();
    director->DeleteAllRecords(4242);
    director->Join();
    EXPECT_EQ(listener.AllDeleted(), 1);
    EXPECT_TRUE(Records(director).empty());

    // An empty store: the store says there was nothing, and that is neither announced nor an error.
    logger_->Clear();
    director->DeleteAllRecords(0);
    director->Join();
    EXPECT_EQ(listener.AllDeleted(), 1);
    const std::vector<RecordingLogger::Line> lines = logger_->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, L"Delete all records");
    EXPECT_EQ(lines[0].level, Logger::LevelInfo);
    EXPECT_EQ(lines[0].component, L"CorvaneQuarantine");
    EXPECT_EQ(lines[0].function, "CorvaneQuarantine::Detail::DirectorImpl::DeleteAllRecords");

    director->TotalRecordsCount();
    director->Join();
    EXPECT_EQ(listener.Counts(), (std::vector<std::uint64_t>{3, 0}));
    EXPECT_EQ(logger_->Find(Logger::LevelInfo, L"TotalRecordsCount=0").size(), 1u);
}

TEST_F(StoreTest, ABusyWorkerDropsRequestsAndTheOtherWorkerGoesOn) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    Listener listener(director);
    const std::vector<std::wstring> ids = AddFiles(director, 3);
    Gate deleting;
    Gate counting;
    // Set before the request, so the slot finds the hook when the job reaches it. The hook refers
    // to a local gate, so the job must have ended before the gate goes out of scope.
    listener.beforeDeleted = [&] { deleting.Pass(); };

    // The delete job holds in its slot after its record left the store.
    director->DeleteRecords({ids[0]});
    // From here on the delete job is known to be inside its slot, and the three requests that
    // follow meet a busy worker.
    deleting.WaitUntilReached();
    director->RestoreRecords({{ids[1], Wide(folder_.Path() / "restored")}});
    director->DeleteRecords({ids[1]});
    director->DeleteAllRecords(0);
    // Checked while the gate is still closed: the refused requests have returned without waiting
    // for the running job. Restore, delete and delete-all share one worker, hence three refusals.
    EXPECT_EQ(logger_->Find(Logger::LevelInfo, L"Quarantine busy").size(), 3u);

    // Counting has a worker of its own; while it holds in its slot, a second count is refused.
    listener.beforeCount = [&] { counting.Pass(); };
    director->TotalRecordsCount();
    counting.WaitUntilReached();
    // Refused like the others, but logged as an error and with a message of its own.
    director->TotalRecordsCount();
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"TotalRecordsCount busy").size(), 1u);
    // Both gates must open before the join, which would otherwise wait for jobs that cannot
    // finish.
    counting.Open();
    deleting.Open();
    director->Join();

    // The held delete had already taken its record out, so the count sees 3 - 1 = 2. There is one
    // entry only, because the refused count was dropped and not run later.
    EXPECT_EQ(listener.Counts(), std::vector<std::uint64_t>{2});
    EXPECT_EQ(listener.DeletedIds(), std::vector<std::wstring>{ids[0]});
    EXPECT_EQ(Ids(Records(director)), (std::vector<std::wstring>{ids[1], ids[2]}));
    EXPECT_FALSE(boost::filesystem::exists(folder_.Path() / "restored"));

    // Both workers are free again once their jobs ended.
    listener.beforeDeleted = nullptr;
    listener.beforeCount = nullptr;
    director->DeleteRecords({ids[1]});
    // The delete must be finished before the count starts, or the count could still be 2 instead
    // of 1.
    director->Join();
    director->TotalRecordsCount();
    director->Join();
    EXPECT_EQ(listener.DeletedIds(), (std::vector<std::wstring>{ids[0], ids[1]}));
    EXPECT_EQ(listener.Counts(), (std::vector<std::uint64_t>{2, 1}));
}

TEST_F(StoreTest, AWorkerThatCannotStartIsFreeForTheNextRequest) {
    // Declared before the director because the starter refers to it and must not outlive it.
    std::atomic<int> starts{0};
    const boost::intrusive_ptr<IDirector> director = NewDirector([&](std::function<void()> job) {
        // Starts 0 and 1 throw, one for each worker; starts 2 and 3 get a real thread.
        if (starts++ < 2) throw boost::thread_resource_error(EAGAIN, "no thread for you");
        return boost::thread(std::move(job));
    });
    Listener listener(director);
    AddFiles(director, 1);

    // The failure reaches the caller of the request. The same two requests are then repeated, and
    // they succeed only if the failed starts did not leave the workers marked as busy.
    EXPECT_THROW(director->DeleteAllRecords(0), boost::thread_resource_error);
    EXPECT_THROW(director->TotalRecordsCount(), boost::thread_resource_error);
    director->DeleteAllRecords(0);
    director->TotalRecordsCount();
    director->Join();

    EXPECT_EQ(listener.AllDeleted(), 1);
    // Only the number of counts is checked. The two jobs run side by side, so the count may see
    // the record or the emptied store.
    EXPECT_EQ(listener.Counts().size(), 1u);
    EXPECT_TRUE(logger_->Find(Logger::LevelInfo, L"Quarantine busy").empty());
    EXPECT_TRUE(logger_->Find(Logger::LevelError, L"TotalRecordsCount busy").empty());
}

TEST_F(StoreTest, OpensTheStoreInTheDataFolderMakingTheFoldersItLacks) {
    // Even the parent must be absent, otherwise the test would not show that the director creates
    // the whole chain of folders.
    ASSERT_FALSE(boost::filesystem::exists(QuarantineFolder().parent_path()));
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    EXPECT_TRUE(boost::filesystem::is_directory(QuarantineFolder()));
    // The mask drops the file type and keeps the permission bits along with set-user-id,
    // set-group-id and sticky, so none of those may be set either.
    EXPECT_EQ(Status(QuarantineFolder()).st_mode & 07777, 0700u) << "the store's own folder rules apply";
}

TEST_F(StoreTest, WithoutTheStoreLibraryThereIsNoDirector) {
    // Passing none only removes the link, so the engine folder holds no store library.
    UseStoreLibrary(boost::none);
    // The store cannot be unloaded once loaded (it holds unique symbols), and the loader would hand it out again.
    if (void* loaded =
            ::dlopen((CorvaneQuarantine::Detail::EngineFolder() / "libbdquar.so").c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        ::dlclose(loaded);
        GTEST_SKIP() << "an earlier test of this process loaded the store";
    }
    try {
        NewDirector();
        FAIL() << "a director without its store";
    } catch (const ExceptionHelper::Exception& error) {
        // The message has to name the library that could not be loaded, by its place in the
        // install layout.
        EXPECT_NE(std::string(error.what()).find("Antimalware Engine/3.0.129.0/libbdquar.so"), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("ExceptionHelper::Windows"), std::string::npos) << error.what();
        // The diagnostic text also carries the place of the throw. The search ends at the opening
        // bracket, so the line number after it may change freely.
        const std::string thrown = boost::diagnostic_information(error);
        EXPECT_NE(thrown.find("modules/CorvaneQuarantine/src/DirectorImpl.cpp("), std::string::npos) << thrown;
    }
}

TEST_F(StoreTest, TheLibraryHonoursTheModuleContract) {
    // Loads the built library and reaches it through its exported functions, whereas the other
    // tests create the director class directly. Declared outside the inner block, it outlives the
    // objects whose code lies in it.
    const boost::shared_ptr<DllHelper::Dll> module = boost::make_shared<DllHelper::Dll>(MODULE_LIBRARY);
    typedef boost::intrusive_ptr<CorvaneQuarantine::IParameters> (*CreateParametersFunction)();
    typedef boost::intrusive_ptr<IDirector> (*CreateDirectorFunction)(
        boost::intrusive_ptr<CorvaneQuarantine::IParameters>);
    const DllHelper::Detail::DllFunction<CreateParametersFunction, 1> createParameters(module, "CreateParameters");
    const DllHelper::Detail::DllFunction<CreateDirectorFunction, 1> createDirector(module, "CreateDirector");
    {
        const boost::intrusive_ptr<CorvaneQuarantine::IParameters> parameters = createParameters();
        ASSERT_TRUE(parameters);
        parameters->Logger(logger_);
        const boost::intrusive_ptr<IDirector> director = createDirector(parameters);
        ASSERT_TRUE(director);
        EXPECT_NE(director->Handle(), nullptr);
        Listener listener(director);
        director->TotalRecordsCount();
        director->Join();
        EXPECT_EQ(listener.Counts(), std::vector<std::uint64_t>{0});
    }
    // The logger was handed over through the parameters, so finding the line here shows that the
    // library's job logs to it, with the component and function names intact.
    const std::vector<RecordingLogger::Line> counted = logger_->Find(Logger::LevelInfo, L"TotalRecordsCount=0");
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].component, L"CorvaneQuarantine");
    EXPECT_EQ(counted[0].function, "CorvaneQuarantine::Detail::DirectorImpl::TotalRecordsCountJob");
}

TEST(ErrorTest, NamesEveryResultOfTheStore) {
    // The position in the list is the numeric result: 0 is "None", 7 is "NotFound" and 21 is
    // "QuotaReached".
    const std::vector<std::wstring> names{L"None",
                                          L"NotEnoughSpace",
                                          L"Io",
                                          L"AlreadyExists",
                                          L"CannotDelete",
                                          L"NoSystemResources",
                                          L"NoMoreFiles",
                                          L"NotFound",
                                          L"InsufficientBuffer",
                                          L"Reboot",
                                          L"InvalidParameter",
                                          L"InvalidRegKey",
                                          L"FolderNotSet",
                                          L"AccessDenied",
                                          L"WindowsEfs",
                                          L"CacheAlreadyCreated",
                                          L"CacheNotCreated",
                                          L"CacheBeingCreated",
                                          L"CacheCreateCancel",
                                          L"CacheDb",
                                          L"DestinationRefused",
                                          L"QuotaReached"};
    // The bound equals the length of the list. A new result needs a new name, a higher bound and
    // another first unknown value below.
    for (std::int32_t value = 0; value < 22; ++value)
        EXPECT_EQ(CorvaneQuarantine::Error::ToString(value), names[value]) << value;

    const boost::shared_ptr<RecordingLogger> logger = boost::make_shared<RecordingLogger>();
    // Converting a result involves no director and no parameters, so the logger has to be
    // installed in the holder by hand; this test does not use the fixture.
    Logger::LoggerHolder::Instance().Set(logger);
    // The first value past the list, the one just below zero and the smallest possible one. Each
    // gives an empty text and one logged error instead of a read outside the names.
    for (const std::int32_t unknown : {22, -1, INT32_MIN}) {
        EXPECT_EQ(CorvaneQuarantine::Error::ToString(unknown), L"") << unknown;
        EXPECT_EQ(
            logger->Find(Logger::LevelError, L"Unknown quarantine error. error=" + std::to_wstring(unknown)).size(),
            1u);
    }
    // Takes the local logger out again, so later tests of the process do not log into it.
    Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
}

}  // namespace

}  // namespace QuarantineTests
