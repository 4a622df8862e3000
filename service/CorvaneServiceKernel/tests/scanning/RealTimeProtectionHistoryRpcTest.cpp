// IRpcRealTimeProtectionHistory over its socket: queries reaching the module with ids widened with their sign and
// the page size capped, the answers without the module, the three signals relayed, and deletions behind the PIN
// lock.

#include "Rpc/RpcRealTimeProtectionHistory.h"
#include "ScanningTestSupport.h"

#include <limits>

namespace ScanningTests {
namespace {

using ::testing::ElementsAre;
namespace History = CorvaneRealTimeProtectionHistory;

// Checks the detection history service from the client's side, with a fake module that journals
// the queries and deletions it gets and a fake set of signals that the tests raise by hand.
// Queries go straight to the module, so their journal lines can be compared at once. Deletions
// stop at the PIN module first, and tests hold them there with GatedPinCode, look at the still
// empty journal, and then confirm or drop them. Both modules are set before Serve().
typedef ClientProgram<Kernel::RpcRealTimeProtectionHistoryData> DetectionHistoryProgram;

// Keeps real boost signals behind the interface, so a test raises an event by calling the member,
// as in cleared(), and the connected slots run within that call. Every connect adds one more slot:
// a service that subscribed twice would be called twice for one event, which is how the tests can
// notice a doubled subscription.
class FakeDetectionHistorySignals : public History::ISignals {
  public:
    boost::signals2::connection RecordAdded(const boost::function<void(const History::Record&)>& slot) override {
        return added.connect(slot);
    }
    boost::signals2::connection RecordsDeleted(
        const boost::function<void(const std::vector<std::int32_t>&)>& slot) override {
        return deleted.connect(slot);
    }
    boost::signals2::connection RecordsCleared(const boost::function<void()>& slot) override {
        return cleared.connect(slot);
    }
    boost::signals2::signal<void(const History::Record&)> added;
    boost::signals2::signal<void(const std::vector<std::int32_t>&)> deleted;
    boost::signals2::signal<void()> cleared;
};

// Records each call with its arguments; finds only what has the id 7, or the widened -2.
class FakeDetectionHistory : public History::IDirector {
  public:
    void DeleteAllRecords() override { journal.Add("DeleteAllRecords"); }
    // Hands out the same object on every call, so a repeated attach meets the signals that already
    // have slots.
    boost::intrusive_ptr<History::ISignals> Signals() override { return signals; }
    // A fixed count that differs from the 0 given without the module, so the test can tell who
    // answered.
    std::uint64_t TotalRecordsCount() override { return 4242; }
    void AddRecord(const History::AvcEngineInfectedProcess&) override {}
    void AddRecord(const History::AvcEngineExploit&) override {}
    void AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>,
                   CorvaneAntiMalwareEngine::ScanAction::Enum) override {}
    void AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>,
                   CorvaneAntiMalwareEngine::ScanAction::Enum, std::uint32_t) override {}
    // The detection with the id 7 is user 1000's summary.
    std::uint32_t SummaryOwner(std::uint64_t id) override { return id == 7 ? summaryOwner : UnknownOwner; }
    // Until a test sets another owner, id 7 gets the same answer as every other id.
    std::uint32_t summaryOwner = UnknownOwner;
    void AddRecord(boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails>,
                   CorvaneAntiMalwareEngine::ScanAction::Enum, std::uint32_t, const History::DetectionNote&) override {}
    // The detection with the id 7 is detectionOwner's file.
    std::uint32_t DetectionOwner(std::uint64_t id) override { return id == 7 ? detectionOwner : UnknownOwner; }
    std::uint32_t detectionOwner = UnknownOwner;
    // Notes how many records came in, then appends one without clearing the list. A call with 2
    // records writes "after 2" and leaves 3, which shows both that the sent list arrived and that
    // the result travels back.
    void QueryRecords(std::uint64_t offset, std::uint64_t limit, std::vector<History::Record>& records) override {
        journal.Add("QueryRecords " + std::to_string(offset) + " " + std::to_string(limit) + " after " +
                    std::to_string(records.size()));
        History::Record record;
        record.Id = 9;
        records.push_back(record);
    }
    // The object is filled whether or not the id is found, so only the return value tells a hit
    // from a miss. Each of the three overloads writes its own word into the journal, so a query
    // sent to the wrong one would show.
    bool QueryObject(std::uint64_t id, History::AvcEngineInfectedProcess& process) override {
        journal.Add("QueryObject process " + std::to_string(id));
        process.ImagePath = L"/bin/p";
        return id == 7;
    }
    bool QueryObject(std::uint64_t id, History::AvcEngineExploit& exploit) override {
        journal.Add("QueryObject exploit " + std::to_string(id));
        exploit.ExploitName = L"x";
        return id == 7;
    }
    bool QueryObject(std::uint64_t id, History::RTPInfectedObject& object) override {
        journal.Add("QueryObject detection " + std::to_string(id));
        object.ObjectPath = L"/found";
        return id == 7;
    }
    // The maximum minus 1 is 18446744073709551614, which is -2 widened to 64 bits with its sign.
    // Widened without the sign, a 32-bit -2 would arrive as 4294967294 and not be found.
    bool QueryRecord(std::uint64_t id, History::Record& record) override {
        journal.Add("QueryRecord " + std::to_string(id));
        record.ObjectId = 3;
        return id == std::numeric_limits<std::uint64_t>::max() - 1;
    }
    void DeleteRecords(const std::vector<std::int32_t>& ids) override { journal.Add("DeleteRecords " + Ids(ids)); }

    Journal journal;
    const boost::intrusive_ptr<FakeDetectionHistorySignals> signals = DllHelper::Create<FakeDetectionHistorySignals>();
};

class RealTimeProtectionHistoryRpcTest : public ScanningFixture {
  protected:
    // Tests call this before Serve() and keep the pointer, to read the journal and raise signals
    // while the service runs.
    boost::intrusive_ptr<FakeDetectionHistory> UseDetectionHistory() {
        const auto history = DllHelper::Create<FakeDetectionHistory>();
        modules_->SetRealTimeProtectionHistory(history);
        return history;
    }
    Callbacks callbacks_;
};

TEST_F(RealTimeProtectionHistoryRpcTest, QueriesReachTheModuleWithWidenedIdsAndAPageOfAtMostTenThousand) {
    const auto history = UseDetectionHistory();
    Serve();
    DetectionHistoryProgram program;
    EXPECT_TRUE(program.client.Initialized());
    EXPECT_EQ(program.client.TotalRecordsCount(), 4242u);
    // The same vector is used for all three queries and grows by one each time, which gives the 2,
    // 3 and 4 after the word "after" in the journal.
    std::vector<History::Record> records(2);
    program.client.QueryRecords(5, 20, records);
    EXPECT_EQ(records.size(), 3u) << "the module appends to what was sent";
    // The largest 64-bit page size must reach the module as 10000, with the offset left alone. The
    // next call asks for exactly 10000, the largest size that passes unchanged.
    program.client.QueryRecords(0, std::numeric_limits<std::uint64_t>::max(), records);
    program.client.QueryRecords(1, 10000, records);
    History::Record record;
    EXPECT_TRUE(program.client.QueryRecord(-2, record));
    EXPECT_EQ(record.ObjectId, 3);
    History::RTPInfectedObject detection;
    EXPECT_TRUE(program.client.QueryObject(7, detection));
    EXPECT_EQ(Narrow(detection.ObjectPath), "/found");
    History::AvcEngineExploit exploit;
    // Here false is the module's own answer for an unknown id, and the journal line "QueryObject
    // exploit 8" proves that it was asked.
    EXPECT_FALSE(program.client.QueryObject(8, exploit));
    History::AvcEngineInfectedProcess process;
    EXPECT_TRUE(program.client.QueryObject(7, process));
    EXPECT_THAT(history->journal.Entries(),
                ElementsAre("QueryRecords 5 20 after 2", "QueryRecords 0 10000 after 3", "QueryRecords 1 10000 after 4",
                            "QueryRecord 18446744073709551614", "QueryObject detection 7", "QueryObject exploit 8",
                            "QueryObject process 7"));
}

TEST_F(RealTimeProtectionHistoryRpcTest, WithoutTheModuleQueriesAnswerTheirDefaultsAndLeaveWhatWasSent) {
    // The PIN module is present although the history module is not, because the deletions at the
    // end need a queue to wait in.
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    DetectionHistoryProgram program;
    EXPECT_FALSE(program.client.Initialized());
    EXPECT_EQ(program.client.TotalRecordsCount(), 0u);
    std::vector<History::Record> records(1);
    // Marked values tell a list that came back as sent from one that was emptied or filled with
    // fresh records.
    records[0].Id = 77;
    records[0].Time = L"as sent";
    program.client.QueryRecords(0, 10, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Id, 77);
    EXPECT_EQ(Narrow(records[0].Time), "as sent");
    History::Record record;
    record.ObjectId = 5;
    EXPECT_FALSE(program.client.QueryRecord(1, record));
    EXPECT_EQ(record.ObjectId, 5);
    History::RTPInfectedObject detection;
    // A text set beforehand shows that the failed query returns the object with its content
    // intact.
    detection.ThreatName = L"kept";
    EXPECT_FALSE(program.client.QueryObject(1, detection));
    EXPECT_EQ(Narrow(detection.ThreatName), "kept");
    History::AvcEngineExploit exploit;
    EXPECT_FALSE(program.client.QueryObject(1, exploit));
    History::AvcEngineInfectedProcess process;
    EXPECT_FALSE(program.client.QueryObject(1, process));

    program.client.DeleteRecords({1});
    program.client.DeleteAllRecords();
    ASSERT_TRUE(pinCode->WaitForQueued(2)) << "a deletion is queued also without the module";
    // Runs both deletions with no module behind them. They must end quietly, and the log lines
    // show that each was run exactly once.
    pinCode->Confirm();
    EXPECT_EQ(CountLines(L"PinCode::Execute - DeleteRecords", Logger::LevelDebug), 1u);
    EXPECT_EQ(CountLines(L"PinCode::Execute - DeleteAllRecords", Logger::LevelDebug), 1u);
}

TEST_F(RealTimeProtectionHistoryRpcTest, DeletionsWaitForThePinLockAndTheModuleSignalsReachTheProgramsOnce) {
    const auto history = UseDetectionHistory();
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    DetectionHistoryProgram program;
    program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionHistorySignal::Method::RecordAdded>(
        [this](const History::Record& r) {
            callbacks_.Add("RecordAdded " + std::to_string(r.Id) + " " + Narrow(r.Time) + " " + std::to_string(r.Type) +
                           " " + std::to_string(r.ObjectId));
        });
    program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionHistorySignal::Method::RecordsDeleted>(
        [this](const std::vector<std::int32_t>& ids) { callbacks_.Add("RecordsDeleted " + Ids(ids)); });
    program.receiver.on<CorvaneServiceKernel::IRpcRealTimeProtectionHistorySignal::Method::RecordsCleared>(
        [this] { callbacks_.Add("RecordsCleared"); });
    // The handlers are in place before the program connects for callbacks, so none can arrive
    // without a handler.
    Connect(program, handles_->realTimeProtectionHistoryRpc);
    handles_->realTimeProtectionHistoryRpc->Impl()->AttachSignals();  // a second run doubles nothing

    // The negative id and 2147483647, the largest signed 32-bit value, check that sign and range
    // survive the wait in the queue.
    program.client.DeleteRecords({3, -1, 2147483647});
    program.client.DeleteAllRecords();
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    EXPECT_TRUE(history->journal.Entries().empty()) << "nothing is deleted before the PIN is confirmed";
    pinCode->Confirm();
    // Read straight after Confirm(), so the test relies on the held changes having run, in the
    // order asked, when it returns.
    EXPECT_THAT(history->journal.Entries(), ElementsAre("DeleteRecords 3,-1,2147483647", "DeleteAllRecords"));
    program.client.DeleteAllRecords();
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    // Confirming after the drop shows that the queue was really emptied: a deletion left in it
    // would become a third journal entry.
    pinCode->Drop();
    pinCode->Confirm();
    EXPECT_EQ(history->journal.Entries().size(), 2u) << "a refused PIN deletes nothing";

    History::Record record;
    // The negative id and the type made from the plain number 42 must arrive as the same numbers,
    // since the relay is not meant to judge them.
    record.Id = -4;
    record.Time = L"20240505T080000";
    record.Type = static_cast<History::RecordType::Enum>(42);
    record.ObjectId = 11;
    history->signals->added(record);
    // An empty list is relayed like any other and gives "RecordsDeleted " with nothing after the
    // space.
    history->signals->deleted({});
    history->signals->deleted({5, -6});
    history->signals->cleared();
    ASSERT_TRUE(callbacks_.WaitFor(4));
    // Raised once the first four have arrived. A repeated RecordAdded or RecordsDeleted would take
    // a place ahead of this event and break the exact comparison below.
    history->signals->cleared();
    ASSERT_TRUE(callbacks_.WaitFor(5));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("RecordAdded -4 20240505T080000 42 11", "RecordsDeleted ",
                                                "RecordsDeleted 5,-6", "RecordsCleared", "RecordsCleared"));
}

}  // namespace
}  // namespace ScanningTests
