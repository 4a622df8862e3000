// IRpcQuarantine over its socket: records listed page by page, the count and the changes coming back as callbacks,
// and restores that act for the program that asked.

#include "ScanningTestSupport.h"

#include "RCF/Exception.h"

#include <unistd.h>

namespace ScanningTests {
namespace {

using ::testing::ElementsAre;

// Runs a client program against the quarantine service and checks three things: what each call
// returns, which callbacks arrive, and which calls the fake module wrote into its journal. The
// fixture hands the fake module to modules_ in its constructor, and a test that needs a PIN module
// sets it before Serve(). A change may return before it is carried out, so tests wait on the
// callbacks, the journal or the PIN queue before they read results.
typedef ClientProgram<Kernel::RpcQuarantineData> QuarantineProgram;

class QuarantineRpcTest : public ScanningFixture {
  protected:
    QuarantineRpcTest() : quarantine_(DllHelper::Create<FakeQuarantine>()) {
        // Only the first record gives a time, so a listing must show 1767225600 for it and 0 for
        // the second. The second path holds one letter as the two UTF-8 bytes C3 A9, the third a
        // lone byte FF, which UTF-8 never allows.
        quarantine_->Hold({{L"id-1", "/home/ann/a.exe", L"EICAR-Test-File", 0, 1767225600},
                           {L"id-2", "/home/ann/caf\xc3\xa9.doc", L"W97M.Thing"},
                           {L"id-3", "/home/ann/\xff-not-utf8", L"Trojan.X"}});
        modules_->SetQuarantine(quarantine_);
    }

    // Every callback the program receives, as text.
    void Listen(QuarantineProgram& program) {
        // Each id is added with a leading space, so id-1 and id-2 give "RecordsDeleted id-1 id-2"
        // and one callback stays one text, however many ids it carries.
        program.receiver.on<CorvaneServiceKernel::IRpcQuarantineSignal::Method::RecordsDeleted>(
            [this](const std::vector<std::wstring>& ids) {
                std::string text = "RecordsDeleted";
                for (const std::wstring& id : ids) text += " " + Narrow(id);
                callbacks_.Add(text);
            });
        program.receiver.on<CorvaneServiceKernel::IRpcQuarantineSignal::Method::AllRecordsDeleted>(
            [this] { callbacks_.Add("AllRecordsDeleted"); });
        program.receiver.on<CorvaneServiceKernel::IRpcQuarantineSignal::Method::TotalRecordsCount>(
            [this](std::uint64_t count) { callbacks_.Add("TotalRecordsCount " + std::to_string(count)); });
    }

    const boost::intrusive_ptr<FakeQuarantine> quarantine_;
    Callbacks callbacks_;
};

TEST_F(QuarantineRpcTest, RecordsAreListedPageByPageWithTheirPathsAsStored) {
    Serve();
    QuarantineProgram program;
    EXPECT_TRUE(program.client.Initialized());

    // Starts with one record so that a reply that appends would show: the size would be 3 instead
    // of 2.
    std::vector<Kernel::QuarantineRecord> page = {Kernel::QuarantineRecord{L"sent", L"by", L"the program"}};
    program.client.QueryRecords(0, 2, page);
    ASSERT_EQ(page.size(), 2u) << "the list is the reply only";
    EXPECT_EQ(page[0].Id, L"id-1");
    EXPECT_EQ(page[0].Path, L"/home/ann/a.exe");
    EXPECT_EQ(page[0].ThreatName, L"EICAR-Test-File");
    EXPECT_EQ(page[0].QuarantineTime, 1767225600);
    EXPECT_EQ(page[1].QuarantineTime, 0) << "a time the store did not give";
    // The two stored bytes C3 A9 have become the single character U+00E9.
    EXPECT_EQ(page[1].Path, L"/home/ann/caf\u00e9.doc");

    // Three records with offset 2 leave one, so a short last page is a normal answer. The two
    // records of the page before must be gone from the vector.
    program.client.QueryRecords(2, 2, page);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].Id, L"id-3");
    EXPECT_EQ(StringHelper::ToNarrow(page[0].Path), "/home/ann/\xff-not-utf8")
        << "a file name that is no UTF-8 survives";

    // The pairs are the first position past the end, a count of zero, and the largest 32-bit
    // values, whose sum would wrap to 0xfffffffe in 32 bits. The page still holds id-3 when the
    // loop starts, so an empty one proves that the reply replaced it.
    for (const auto& [first, count] :
         {std::pair<std::uint32_t, std::uint32_t>{3, 5}, {0, 0}, {0xffffffff, 0xffffffff}}) {
        program.client.QueryRecords(first, count, page);
        EXPECT_TRUE(page.empty()) << first << ", " << count;
    }
}

TEST_F(QuarantineRpcTest, ChangesWaitForThePinLockAndEveryProgramHearsOfThem) {
    UsePinCode();
    Serve();
    QuarantineProgram program;
    Listen(program);
    Connect(program, handles_->quarantineRpc);

    // Waiting for this callback before any change is sent fixes its place at the head of the list.
    program.client.TotalRecordsCount();
    ASSERT_TRUE(callbacks_.WaitFor(1));

    program.client.RestoreRecords({{L"id-1", L"/home/ann/a.exe"}, {L"id-2", L"/home/ann/restored.doc"}});
    program.client.DeleteRecords({L"id-3"});
    program.client.DeleteRecords({});
    program.client.DeleteAllRecords(4711);
    // Five calls give four callbacks, because the empty deletion announces nothing. It shows only
    // in the journal, whose four entries are the four changes.
    ASSERT_TRUE(callbacks_.WaitFor(4));
    ASSERT_TRUE(quarantine_->journal.WaitFor(4));

    EXPECT_THAT(callbacks_.Texts(), ElementsAre("TotalRecordsCount 3", "RecordsDeleted id-1 id-2",
                                                "RecordsDeleted id-3", "AllRecordsDeleted"));
    // A restore goes to the module with the identity of the program that asked; the process id of a delete-all
    // passes unchanged; an empty deletion still reaches the module.
    const std::string caller = std::to_string(::getuid()) + ":" + std::to_string(::getgid());
    EXPECT_THAT(quarantine_->journal.Entries(), ElementsAre("RestoreRecordsAsCaller 2 as " + caller, "DeleteRecords 1",
                                                            "DeleteRecords 0", "DeleteAllRecords 4711"));
    for (const wchar_t* method : {L"RestoreRecords", L"DeleteRecords", L"DeleteAllRecords"}) {
        // At least one line and not exactly one, since DeleteRecords was called twice above.
        EXPECT_GE(CountLines(std::wstring(L"PinCode::Request - ") + method, Logger::LevelDebug), 1u) << method;
        EXPECT_GE(CountLines(std::wstring(L"PinCode::Execute - ") + method, Logger::LevelDebug), 1u) << method;
    }
}

TEST_F(QuarantineRpcTest, AChangeTheUserDoesNotConfirmNeverReachesTheModule) {
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    QuarantineProgram program;

    program.client.DeleteRecords({L"id-1"});
    program.client.RestoreRecords({{L"id-2", L"/tmp/x"}});
    // Both changes must be in the queue first; an empty journal before that would prove nothing.
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    EXPECT_TRUE(quarantine_->journal.Entries().empty()) << "the calls returned before any change";

    // Confirming after the cancel is the real check: a change still held would run now and appear
    // in the journal.
    pinCode->Cancel();
    pinCode->Confirm();
    EXPECT_TRUE(quarantine_->journal.Entries().empty());
}

TEST_F(QuarantineRpcTest, WithoutThePinModuleChangesAreDroppedAndARestoreAnswersFailure) {
    Serve();
    QuarantineProgram program;
    // Counted after the start of the service and the program, so that only the calls below make a
    // difference.
    const std::size_t lines = Lines().size();
    // A restore that is not carried out must not read as done.
    EXPECT_THROW(program.client.RestoreRecords({{L"id-1", L"/tmp/x"}}), RCF::RemoteException);
    // Uses the same client as the failed restore, so the exception must not have ended its
    // session.
    program.client.DeleteRecords({L"id-1"});
    program.client.DeleteAllRecords(1);
    EXPECT_TRUE(program.client.Initialized()) << "every call was answered";
    EXPECT_TRUE(quarantine_->journal.Entries().empty());
    // Three changes were asked for but two lines appear: the restore reports its failure to the
    // caller by the exception and not in the log.
    EXPECT_EQ(Lines().size(), lines + 2) << "one line for each dropped change, nothing else";
    EXPECT_EQ(CountLines(L"PinCode module missing: change dropped - DeleteRecords", Logger::LevelWarning), 1u);
    EXPECT_EQ(CountLines(L"PinCode module missing: change dropped - DeleteAllRecords", Logger::LevelWarning), 1u);
}

}  // namespace
}  // namespace ScanningTests
