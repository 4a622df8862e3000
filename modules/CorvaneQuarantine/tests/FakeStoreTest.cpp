// The module over a fake store: the calls and values it hands the store, and what it does when the store
// refuses, hands out damaged records or lacks entry points.

#include "CorvaneTestSupport/Thrown.h"
#include "CorvaneTestSupport/Wait.h"
#include "FakeQuarantineStoreControl.h"
#include "Folders.h"
#include "QuarantineTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace QuarantineTests {

namespace {

using CorvaneQuarantine::IDirector;
using CorvaneQuarantine::IRecord;
using FakeQuarantineStore::TheControl;

// Matches the fake's function of the same name for plain ASCII paths; with other characters the
// fake would journal '?' and the comparison would fail.
std::string Ascii(const boost::filesystem::path& path) { return path.string(); }

class FakeStoreTest : public QuarantineTest {
  protected:
    void SetUp() override {
        QuarantineTest::SetUp();
        // The control block outlives each test, so answers, records and journal entries of an
        // earlier one would otherwise carry over.
        FakeQuarantineStore::Reset();
        UseStoreLibrary(boost::filesystem::path(FAKE_QUARANTINE_STORE_LIBRARY));
        // The loader hands out a library still loaded under the engine folder's name instead of the one linked
        // there now; every director of a test is gone before the next test, so nothing may be left.
        void* loaded =
            ::dlopen((CorvaneQuarantine::Detail::EngineFolder() / "libbdquar.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD loads nothing, but a handle it does find counts as one more reference, so it
        // is closed before the skip.
        if (loaded) {
            ::dlclose(loaded);
            GTEST_SKIP() << "a store library is still loaded in this process";
        }
    }

    void SetRecords(std::vector<FakeQuarantineStore::Record> records) {
        std::lock_guard<std::mutex> lock(TheControl().mutex);
        TheControl().records = std::move(records);
    }

    // Runs `read` on the control block with the mutex held, so `read` must not call Reset, Journal
    // or JournalEntries. The plain auto return type hands the result back as a copy, which can be
    // looked at after the lock is gone.
    template <class Read>
    auto Control(Read read) {
        std::lock_guard<std::mutex> lock(TheControl().mutex);
        return read(TheControl());
    }
};

TEST_F(FakeStoreTest, PointsTheStoreAtItsFolderAndReleasesItBeforeUnloading) {
    // Dropping the sole reference ends the director on this thread, so the journal is complete
    // when it is read next.
    NewDirector().reset();
    EXPECT_EQ(FakeQuarantineStore::JournalEntries(),
              (std::vector<std::string>{"QuarCreate", "QuarSetStringOption 1 " + Ascii(QuarantineFolder()),
                                        "QuarDelete", "unload"}));
}

// The journals show how far opening got. Results 12 and 77 refuse the creation, so there is no
// store to delete; with 19 the store exists and has to be deleted before the unload. The missing
// QuarAddFile is noticed after QuarCreate but before the folder is set, so its journal has no
// option entry.
TEST_F(FakeStoreTest, AStoreThatCannotBeOpenedLeavesNoDirector) {
    struct Case {
        const char* name;
        const char* library;
        std::int32_t createResult;
        std::int32_t setFolderResult;
        std::string message;
        std::vector<std::string> journal;
    };
    const std::string folder = "QuarSetStringOption 1 " + Ascii(QuarantineFolder());
    for (const Case& example : {
             Case{"create refused",
                  FAKE_QUARANTINE_STORE_LIBRARY,
                  12,
                  0,
                  "Couldn't create quarantine. Error: FolderNotSet",
                  {"QuarCreate", "unload"}},
             Case{"unknown result",
                  FAKE_QUARANTINE_STORE_LIBRARY,
                  77,
                  0,
                  "Couldn't create quarantine. Error: \n",
                  {"QuarCreate", "unload"}},
             Case{"folder refused",
                  FAKE_QUARANTINE_STORE_LIBRARY,
                  0,
                  19,
                  "Couldn't set quarantine folder. Error: CacheDb",
                  {"QuarCreate", folder, "QuarDelete", "unload"}},
             Case{"entry point missing",
                  FAKE_QUARANTINE_STORE_WITHOUT_ADD_FILE_LIBRARY,
                  0,
                  0,
                  "QuarAddFile",
                  {"QuarCreate", "QuarDelete", "unload"}},
         }) {
        SCOPED_TRACE(example.name);
        // Clears the previous round's journal; the comparison below is with the whole journal.
        FakeQuarantineStore::Reset();
        UseStoreLibrary(boost::filesystem::path(example.library));
        // Written without the mutex: no director exists at this point whose worker could be
        // reading it.
        TheControl().createResult = example.createResult;
        TheControl().setFolderResult = example.setFolderResult;
        try {
            NewDirector();
            ADD_FAILURE() << "a director over a store that could not be opened";
        } catch (const ExceptionHelper::Exception& error) {
            // A search, not a comparison, because the exception's text holds more than the
            // message. For result 77 the expected text ends in a line break right after "Error: ",
            // which shows that no name was put there.
            EXPECT_NE(std::string(error.what()).find(example.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(FakeQuarantineStore::JournalEntries(), example.journal);
    }
    // The log spans all the rounds. Results 12 and 19 have names, so 77 alone gives this line.
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Unknown quarantine error. error=77").size(), 1u);
}

// Unlike QuarAddFile, a missing QuarDelete does not keep the director from opening. It is noticed
// when the store is to be released, and the library is unloaded all the same.
TEST_F(FakeStoreTest, AStoreWithoutQuarDeleteIsLeftUnreleasedAndSaidSo) {
    UseStoreLibrary(boost::filesystem::path(FAKE_QUARANTINE_STORE_WITHOUT_DELETE_LIBRARY));
    NewDirector().reset();
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't delete quarantine").size(), 1u);
    EXPECT_EQ(FakeQuarantineStore::JournalEntries().back(), "unload");
}

// One record lacks its threat name and another both its id and path, so each of the three error
// lines is expected once.
TEST_F(FakeStoreTest, ListsDamagedRecordsAndGivesEveryRecordBack) {
    SetRecords({{u"a", u"/p/a", u"Threat.A"},
                {u"b", u"/p/b", std::nullopt},
                {std::nullopt, std::nullopt, u"Threat.C"},
                {u"d", u"/p/d", u"Threat.D"}});
    const boost::intrusive_ptr<IDirector> director = NewDirector();

    std::vector<boost::intrusive_ptr<IRecord>> records;
    // Skips one record and takes two: "a" is passed over, "b" and the record without an id are
    // returned, and "d" is not fetched. That makes three records handed out.
    director->QueryRecords(1, 2, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->Id(), L"b");
    EXPECT_EQ(records[0]->Path(), "/p/b");
    EXPECT_EQ(records[0]->ThreatName(), L"");
    EXPECT_EQ(records[1]->Id(), L"");
    EXPECT_EQ(records[1]->Path(), "");
    EXPECT_EQ(records[1]->ThreatName(), L"Threat.C");
    for (const wchar_t* missing : {L"No quarantine threat name", L"No quarantine id", L"No quarantine path"})
        EXPECT_EQ(logger_->Find(Logger::LevelError, missing).size(), 1u) << Narrow(missing);
    // Skipped records are given back too; the page ends without fetching one more.
    EXPECT_EQ(Control([](auto& control) { return control.handedOut; }), 3u);
    EXPECT_EQ(Control([](auto& control) { return control.released; }), 3u);

    Listener listener(director);
    director->TotalRecordsCount();
    // The count is made on a worker, so the listener is read only after the join.
    director->Join();
    EXPECT_EQ(listener.Counts(), std::vector<std::uint64_t>{4});
    // Three from the query and four from the count, which goes through the whole store.
    EXPECT_EQ(Control([](auto& control) { return control.released; }), 7u);
    // Zero means that each record was given back before its enumeration was deleted, leaving
    // QuarEnumDelete none to free.
    EXPECT_EQ(Control([](auto& control) { return control.freedWithEnumeration; }), 0u);
    const std::vector<std::string> journal = FakeQuarantineStore::JournalEntries();
    // One enumeration for the query and one for the count.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "QuarEnumDelete"), 2);
}

TEST_F(FakeStoreTest, AnEnumerationThatCannotBeMadeGivesNothingCountsZeroAndDeletesNothingWithTheReason) {
    SetRecords({{u"a", u"/p/a", u"Threat.A"}});
    // The store does hold a record; it just cannot be listed. A count of 0 here therefore does not
    // mean an empty store.
    TheControl().enumCreateResult = 19;
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    Listener listener(director);

    std::vector<boost::intrusive_ptr<IRecord>> records;
    director->QueryRecords(0, 10, records);
    director->TotalRecordsCount();
    director->Join();

    EXPECT_TRUE(records.empty());
    EXPECT_EQ(listener.Counts(), std::vector<std::uint64_t>{0});
    // Once for the query and once for the count. This is checked before the deletion below, which
    // needs an enumeration too.
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't create quarantine enum. Error: CacheDb").size(), 2u);
    EXPECT_EQ(logger_->Find(Logger::LevelInfo, L"TotalRecordsCount=0").size(), 1u);

    // A deletion that cannot learn what the store holds is no deletion done.
    try {
        director->DeleteRecords({L"a"});
        ADD_FAILURE() << "a deletion from a store that could not list its records was taken for made";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "the files could not be deleted from the quarantine: the quarantine's index could "
                                   "not be read or written");
    }
    // The module deletes through QuarRestoreFile, so no restore call means that no deletion was
    // tried.
    EXPECT_EQ(Control([](auto& control) { return control.restoreCalls.size(); }), 0u);
}

TEST_F(FakeStoreTest, HandsTheStoreWhatItWasGiven) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    Listener listener(director);

    EXPECT_TRUE(director->Add("/files/x", L"Threat.X", 4));
    // The first Add got result 0 and returned true; any check of the second rests on this refusal.
    TheControl().addResult = 4;
    EXPECT_FALSE(director->Add("/files/y", L"Threat.Y", -2));
    const auto adds = Control([](auto& control) { return control.addCalls; });
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(adds[1].path, u"/files/y");
    EXPECT_EQ(adds[1].threatName, u"Threat.Y");
    // A negative status has to arrive with its sign.
    EXPECT_EQ(adds[1].objectStatus, -2);
    EXPECT_EQ(adds[1].flags, 0u);
    EXPECT_FALSE(adds[1].reserved);
    EXPECT_FALSE(adds[1].data);
    // The line names both path and threat. The first Add, which succeeded, must not have produced
    // one like it.
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"couldn't add file to quarantine. path=/files/y. threat_name=Threat.Y")
                  .size(),
              1u);

    // A deletion asks the store only for the records it lists, each once.
    SetRecords({{u"d1", u"/p/d1", u"Threat.D"}});
    director->DeleteRecords({L"unlisted", L"d1", L"d1"});
    director->Join();
    // The store lists only d1, yet r1 and r2 reach it: a restore passes its ids on without the
    // check against the list that a deletion makes.
    director->RestoreRecords({{L"r1", L"/to/r1"}});
    director->Join();
    director->RestoreRecordsAsCaller({{L"r2", L"/to/r2"}}, CorvaneQuarantine::Caller{1000, 1001, {4, 27, 1001}});
    director->Join();
    const auto restores = Control([](auto& control) { return control.restoreCalls; });
    ASSERT_EQ(restores.size(), 3u);
    EXPECT_EQ(restores[0].id, u"d1");
    // A deletion is a restore call with an empty destination and flags 2; real restores carry
    // their destination and flags 4.
    EXPECT_EQ(restores[0].destination, u"");
    EXPECT_EQ(restores[0].flags, 2u);
    EXPECT_FALSE(restores[0].hasCaller);
    EXPECT_EQ(restores[1].destination, u"/to/r1");
    EXPECT_EQ(restores[1].flags, 4u);
    EXPECT_FALSE(restores[1].hasCaller) << "the service restores as itself";
    EXPECT_EQ(restores[2].destination, u"/to/r2");
    EXPECT_EQ(restores[2].flags, 4u);
    EXPECT_TRUE(restores[2].hasCaller);
    EXPECT_EQ(restores[2].uid, 1000u);
    EXPECT_EQ(restores[2].gid, 1001u);
    // The groups arrive complete and in the order given, including 1001, which is the gid as well.
    EXPECT_EQ(restores[2].groups, (std::vector<std::uint32_t>{4, 27, 1001}));
    // One batch per job. A restored record leaves the quarantine, so it is announced as deleted
    // too, and the doubled d1 appears once.
    EXPECT_EQ(listener.DeletedBatches(), (std::vector<std::vector<std::wstring>>{{L"d1"}, {L"r1"}, {L"r2"}}));

    // Done, nothing to do (an empty store), and refused: only the refusal is thrown.
    for (const auto& [result, thrown] : std::vector<std::pair<std::int32_t, std::string>>{
             {0, "nothing thrown"},
             {6, "nothing thrown"},
             {19, "the quarantine could not be emptied: the quarantine's index could not be read or written"}}) {
        TheControl().deleteAllResult = result;
        EXPECT_EQ(CorvaneTestSupport::Thrown([&] { director->DeleteAllRecords(4242); }), thrown) << result;
        // The requester reaches the store on each call, whatever the store then answers.
        EXPECT_EQ(Control([](auto& control) { return control.deleteAllRequester; }), 4242u);
    }
    // Three calls, one signal and one error line. The error line is that of result 19, so 6 is
    // neither thrown nor logged as an error.
    EXPECT_EQ(listener.AllDeleted(), 1);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't delete all quarantine records. result=").size(), 1u);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't delete all quarantine records. result=19").size(), 1u);
}

// With four records and the second call held, the stop arrives while r2 is in the store. The job
// may finish r2 but must not ask for r3, so two calls are expected.
TEST_F(FakeStoreTest, StopEndsAJobBeforeItsNextRecord) {
    const boost::intrusive_ptr<IDirector> director = NewDirector();
    Listener listener(director);
    TheControl().holdRestoreAt = 2;

    // The restore's caller waits for the job, and hears that it was cut short.
    std::future<std::string> restoring = std::async(std::launch::async, [&] {
        return CorvaneTestSupport::Thrown([&] {
            director->RestoreRecords({{L"r1", L"/to/r1"}, {L"r2", L"/to/r2"}, {L"r3", L"/to/r3"}, {L"r4", L"/to/r4"}});
        });
    });
    {
        std::unique_lock<std::mutex> lock(TheControl().mutex);
        // Waits until the fake reports that r2 is inside the store; after 60 seconds the test
        // fails here.
        ASSERT_TRUE(
            TheControl().changed.wait_for(lock, std::chrono::seconds(60), [] { return TheControl().restoreHeld; }));
    }
    // Has to come before the release below, or the job could move on to r3 before it sees the
    // stop. It also has to return while the worker is still held, or the release would never be
    // reached.
    director->Stop();
    {
        std::lock_guard<std::mutex> lock(TheControl().mutex);
        TheControl().releaseRestore = true;
        TheControl().changed.notify_all();
    }
    director->Join();

    EXPECT_EQ(restoring.get(),
              "the files could not be restored from the quarantine: the service stopped before it was done");
    EXPECT_EQ(Control([](auto& control) { return control.restoreCalls.size(); }), 2u);
    // r2 was already done when the job ended, so it is announced with r1 although the caller is
    // told of a stop.
    EXPECT_EQ(listener.DeletedBatches(), (std::vector<std::vector<std::wstring>>{{L"r1", L"r2"}}));
}

// The slot shares the holder of the reference. It waits for `called`, which is set after the test
// has dropped its own share, so the reset in the slot drops the last outside reference on the
// worker.
TEST_F(FakeStoreTest, ASlotThatLetsGoOfTheDirectorOnItsWorkerLeavesItAliveUntilThePassEnds) {
    // The test's reference is the last one; the slot takes it over and drops it on the count job's worker.
    auto held = std::make_shared<boost::intrusive_ptr<IDirector>>(NewDirector());
    std::promise<void> called;
    std::promise<std::vector<std::string>> journalInSlot;
    (*held)->Signals()->TotalRecordsCount(
        [held, calledFuture = called.get_future().share(), &journalInSlot](std::uint64_t) mutable {
            calledFuture.wait();
            held->reset();
            // The job has yet to return through the director; the store must still be open for it.
            journalInSlot.set_value(FakeQuarantineStore::JournalEntries());
        });
    // A plain pointer adds no reference, so the one in the holder stays the last.
    IDirector* const director = held->get();
    director->TotalRecordsCount();
    held.reset();
    // Set after the reset above; the other way round, the test could still share the holder while
    // the slot ran.
    called.set_value();

    std::future<std::vector<std::string>> inSlot = journalInSlot.get_future();
    ASSERT_EQ(inSlot.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const std::vector<std::string> seen = inSlot.get();
    // The journal was copied inside the slot, right after the reset, so a QuarDelete in it would
    // mean that the director had gone during its own pass.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "QuarDelete"), 0) << "released while its job still ran";

    // Once the pass has ended the director goes, on its worker: the store is released, then unloaded.
    std::vector<std::string> journal;
    // With no director left to join, the journal is the only sign that the worker has finished;
    // "unload" is its last entry.
    CorvaneTestSupport::PollUntil(
        [&] {
            journal = FakeQuarantineStore::JournalEntries();
            return !journal.empty() && journal.back() == "unload";
        },
        std::chrono::seconds(60));
    // Must hold before the next check, which steps two entries back from the end.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(journal.end() - 2, journal.end()),
              (std::vector<std::string>{"QuarDelete", "unload"}));

    // The worker handed its own thread over rather than join or let go of itself; the next director's jobs
    // join it.
    const boost::intrusive_ptr<IDirector> next = NewDirector();
    // Starting a job and joining it both go through the reaper, which by then holds the earlier
    // worker's thread.
    next->TotalRecordsCount();
    next->Stop();
    next->Join();
}

}  // namespace

}  // namespace QuarantineTests
