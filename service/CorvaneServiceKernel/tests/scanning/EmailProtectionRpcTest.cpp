// IRpcEmailProtection over its socket: every method reaching the e-mail protection module (and the anti-spam
// engine only through it), the safe-list conversions, the answers without the module, the six signals relayed
// once each, and the changes queued behind the PIN lock.

#include "InstalledComponents.h"
#include "ProtectionFakes.h"
#include "Rpc/RpcEmailProtection.h"
#include "ScanningTestSupport.h"

#include <functional>
#include <limits>
#include <string>

#include <unistd.h>

namespace ScanningTests {
// Named, so that the batched build keeps these helpers apart from the other files' ones.
namespace EmailProtectionTests {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
typedef CorvaneAntiSpam::ProtectionLevel Level;
typedef Kernel::WhiteListElement Element;
typedef ClientProgram<Kernel::RpcEmailProtectionData> EmailProgram;

Element Record(std::uint64_t id, const std::wstring& email, const std::wstring& description) {
    Element element;
    element.Id = id;
    element.Email = email;
    element.Description = description;
    return element;
}

// Same "id|email|description" form as the fake's Add, Update and Exists journal lines, so texts
// from both sources can be compared by eye.
std::string Fields(const Element& element) {
    return std::to_string(element.Id) + "|" + Narrow(element.Email) + "|" + Narrow(element.Description);
}

// Each change once, with its name in the log and the journal lines its queued work makes, and the reads its call
// makes at once (what the caller's senders hold, for the quota, which the queued work reads again before it adds).
struct Setter {
    // Exactly the text that follows "PinCode::Request - ", "PinCode::Execute - " and the
    // dropped-change warning in the log. It is compared literally, so it has to match the server's
    // spelling.
    const wchar_t* name;
    std::function<void(EmailProgram&)> call;
    // What the queued work adds once the lock runs it, in order. The reads made at the call are
    // not part of it.
    std::vector<std::string> journal;
    // Empty by default, so that only a change that reads the module before it is queued has to
    // name its reads. In the table that is AddToWhiteList alone.
    std::vector<std::string> atCall = {};
};

// Three tests walk this table: without the module, behind the gated lock, and without the lock. A
// new entry is therefore checked in all three. The add creates an element and fills it, including
// the caller's uid as Owner, while the update first queries the stored element and writes to that
// one, so its journal has no CreateElement.
const std::vector<Setter>& Setters() {
    static const std::vector<Setter> setters = {
        {L"Enable", [](EmailProgram& p) { p.client.Enable(false); }, {"EmailProtectionEnable 0"}},
        {L"AggresivityLevel",
         [](EmailProgram& p) { p.client.AggresivityLevel(Level::High); },
         {"AntiSpam.AggresivityLevel 2"}},
        {L"AddToWhiteList",
         [](EmailProgram& p) { p.client.AddToWhiteList(Record(77, L"new@example.org", L"ignored id")); },
         {"Query 0 18446744073709551615 after 0", "CreateElement", "Description=ignored id", "Email=new@example.org",
          "Id=77", "Owner=" + std::to_string(::getuid()), "Add 77|new@example.org|ignored id"},
         {"Query 0 18446744073709551615 after 0"}},
        {L"UpdateWhiteListElement",
         [](EmailProgram& p) { p.client.UpdateWhiteListElement(Record(9, L"c@example.org", L"changed")); },
         {"Query 9", "Description=changed", "Email=c@example.org", "Id=9", "Update 9|c@example.org|changed"}},
        {L"RemoveFromWhiteList",
         [](EmailProgram& p) {
             // The largest 64-bit value travels next to a small one, so an id narrowed or made
             // signed on the way would show in the journal.
             p.client.RemoveFromWhiteList({3, 18446744073709551615ull});
         },
         {"Remove 3,18446744073709551615"}},
    };
    return setters;
}

class EmailProtectionRpcTest : public ScanningFixture {
  protected:
    // The returned pointer is how a test reads the journal and emits signals. Called before Serve,
    // the module is there from the start; called after it, the test has to run AttachSignals
    // itself before any signal is relayed.
    boost::intrusive_ptr<FakeEmailProtection> UseEmailProtection() {
        const auto protection = DllHelper::Create<FakeEmailProtection>();
        modules_->SetEmailProtection(protection);
        return protection;
    }

    // Initialized gets a handler as well, although no test here expects it: the lists are compared
    // whole, so a stray one would make a comparison fail.
    void Listen(EmailProgram& program) {
        program.receiver.on<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(
            [this](bool v) { callbacks_.Add("Initialized " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Enabled>(
            [this](bool v) { callbacks_.Add("Enabled " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::AggresivityLevelChanged>(
            [this](Level::Enum v) { callbacks_.Add("AggresivityLevelChanged " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::WhiteListElementAdded>(
            [this](std::uint64_t v) { callbacks_.Add("WhiteListElementAdded " + std::to_string(v)); });
        // The ids are joined with commas, so an empty list leaves the signal's name with a
        // trailing space.
        program.receiver.on<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::WhiteListElementsRemoved>(
            [this](const std::vector<std::uint64_t>& v) { callbacks_.Add("WhiteListElementsRemoved " + Ids(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::WhiteListElementUpdated>(
            [this](std::uint64_t v) { callbacks_.Add("WhiteListElementUpdated " + std::to_string(v)); });
        program.receiver.on<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::WhiteListCleared>(
            [this] { callbacks_.Add("WhiteListCleared"); });
    }

    Callbacks callbacks_;
};

TEST_F(EmailProtectionRpcTest, GettersAskTheModuleAndTheSafeListComesBackFieldByField) {
    const auto protection = UseEmailProtection();
    Serve();
    EmailProgram program;
    EXPECT_TRUE(program.client.Initialized());
    // The expected value comes from the same function, called in the test itself, so the check
    // holds whether or not the component is installed on the machine.
    EXPECT_EQ(program.client.Installed(), Kernel::IsEmailProtectionInstalled()) << "the module plays no part";
    EXPECT_TRUE(program.client.Enabled());
    // High differs from Medium, the answer given without the module, so a default cannot pass for
    // the engine's answer.
    EXPECT_EQ(program.client.AggresivityLevel(), Level::High) << "the anti-spam engine's answer";
    EXPECT_EQ(program.client.WhiteListElementsCount(), std::numeric_limits<std::uint64_t>::max());

    // 21 is the highest locale accepted. The getters above leave no journal lines, so this is the
    // first entry.
    program.client.CurrentLocale(21);
    EXPECT_THAT(protection->journal.Entries(), ElementsAre("CurrentLocale 21")) << "at once, without the lock";
    // A language the programs do not have is refused before the module hears of it.
    for (const std::int32_t locale : {-1, 22, -1033, std::numeric_limits<std::int32_t>::max()}) {
        // -1 and 22 are the nearest values outside the range. The exception is caught by hand
        // because both its id and its full text are compared, including the argument's position
        // and the value sent.
        try {
            program.client.CurrentLocale(locale);
            ADD_FAILURE() << locale << " was taken";
        } catch (const RCF::RemoteException& error) {
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException) << locale;
            EXPECT_EQ(error.getErrorString(), "IRpcEmailProtection::CurrentLocale: argument 1: " +
                                                  std::to_string(locale) + " is not within 0 to 21");
        }
    }
    // Still the single accepted call: none of the four refused locales got as far as the module.
    EXPECT_THAT(protection->journal.Entries(), ElementsAre("CurrentLocale 21"));

    // The fake holds two elements, 3 and 9. Starting at index 1 skips the first, so the answer is
    // the element sent plus number 9, two in all.
    std::vector<Element> page = {Record(1, L"sent", L"first")};
    program.client.QueryWhiteList(1, 5, page);
    ASSERT_EQ(page.size(), 2u) << "the page follows what was sent";
    EXPECT_EQ(Fields(page[0]), "1|sent|first");
    EXPECT_EQ(Fields(page[1]), "9|b@example.org|second");
    // The same vector goes in again with its two elements and both stored ones are appended, which
    // makes four. The limit sent is the 64-bit maximum, but the journal below shows that the
    // module was asked for 10000.
    program.client.QueryWhiteList(0, std::numeric_limits<std::uint64_t>::max(), page);
    EXPECT_EQ(page.size(), 4u);

    // The sent id 5 differs from the queried id 3, so the check shows that a hit overwrites all
    // three fields, the id included.
    Element element = Record(5, L"as sent", L"as sent");
    program.client.QueryWhiteListElement(3, element);
    EXPECT_EQ(Fields(element), "3|a@example.org|first");
    // Refilled because the hit above replaced every field. Without this the miss on id 4 could not
    // be told from a leftover of id 3.
    element = Record(5, L"as sent", L"as sent");
    program.client.QueryWhiteListElement(4, element);
    EXPECT_EQ(Fields(element), "5|as sent|as sent") << "no element with that id";

    EXPECT_TRUE(program.client.ElementInWhiteList(Record(12, L"listed@example.org", L"any")));
    // The address differs from the listed one in case only. The journal shows it passed on as
    // written, so the comparison is the module's and the server does not fold case.
    EXPECT_FALSE(program.client.ElementInWhiteList(Record(3, L"LISTED@example.org", L"")));
    // The whole journal, so that an additional module call anywhere in this test would fail here.
    EXPECT_THAT(protection->journal.Entries(),
                ElementsAre("CurrentLocale 21", "Query 1 5 after 0", "Query 0 10000 after 0", "Query 3", "Query 4",
                            "CreateElement", "Description=any", "Email=listed@example.org", "Id=12",
                            "Exists 12|listed@example.org|any", "CreateElement",
                            "Description=", "Email=LISTED@example.org", "Id=3", "Exists 3|LISTED@example.org|"))
        << "a page of at most ten thousand; a new element filled description, e-mail, id";
}

TEST_F(EmailProtectionRpcTest, WithoutTheModuleEveryMethodGivesItsDefaultAndLeavesWhatWasSent) {
    // The anti-spam engine alone counts for nothing: it is reached only through e-mail protection.
    Journal antiSpamJournal;
    const auto antiSpam = DllHelper::Create<FakeAntiSpam>(antiSpamJournal);
    modules_->SetAntiSpam(antiSpam);
    // The gated lock holds queued changes until Confirm, which lets the test look at the state
    // between asking and running.
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    EmailProgram program;
    Listen(program);
    Connect(program, handles_->emailProtectionRpc);
    EXPECT_FALSE(program.client.Initialized());
    EXPECT_EQ(program.client.Installed(), Kernel::IsEmailProtectionInstalled());
    EXPECT_FALSE(program.client.Enabled());
    // Medium is the server's own default, although an anti-spam engine is registered.
    EXPECT_EQ(program.client.AggresivityLevel(), Level::Medium);
    EXPECT_EQ(program.client.WhiteListElementsCount(), 0u);
    EXPECT_FALSE(program.client.ElementInWhiteList(Record(1, L"listed@example.org", L"")));
    program.client.CurrentLocale(7);
    // Sent with content so that "left as it was" and "cleared" give different results.
    std::vector<Element> page = {Record(8, L"kept", L"as sent")};
    program.client.QueryWhiteList(0, 10, page);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(Fields(page[0]), "8|kept|as sent");
    Element element = Record(8, L"kept", L"as sent");
    program.client.QueryWhiteListElement(8, element);
    EXPECT_EQ(Fields(element), "8|kept|as sent");

    // Every change is still queued; run without the module, it writes its execute line and does nothing else.
    for (const Setter& setter : Setters()) setter.call(program);
    // All the calls were accepted, the add included: without the module there is no stored list to
    // count against the quota.
    ASSERT_TRUE(pinCode->WaitForQueued(Setters().size()));
    // Counted only after everything is queued, so the lines written by the calls themselves are
    // already in. What Confirm adds is then one execute line for each entry of the table.
    const std::size_t before = Lines().size();
    pinCode->Confirm();
    EXPECT_EQ(Lines().size(), before + Setters().size());
    for (const Setter& setter : Setters())
        EXPECT_EQ(CountLines(L"PinCode::Execute - " + std::wstring(setter.name), Logger::LevelDebug), 1u);
    EXPECT_TRUE(antiSpamJournal.Entries().empty()) << "the level is not set without e-mail protection";
    // Emitted by an engine that no e-mail protection module stands in front of, so nothing must
    // reach the programs.
    antiSpam->signals->levelChanged(Level::Low);
    // Nothing is expected, so there is no count to wait for. This round trip to the server gives a
    // wrongly relayed signal some time to arrive before the list is read.
    program.client.Enabled();
    EXPECT_TRUE(callbacks_.Texts().empty());
}

TEST_F(EmailProtectionRpcTest, EachChangeRunsOnlyWhenThePinLockRunsItAndAfterItsRequestLine) {
    const auto protection = UseEmailProtection();
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    EmailProgram program;
    for (const Setter& setter : Setters()) {
        SCOPED_TRACE(Narrow(setter.name));
        // The journal grows through the whole loop. This length marks where the current change
        // begins, so each comparison sees only its own lines.
        const std::size_t journaled = protection->journal.Entries().size();
        setter.call(program);
        // Always one, since the Confirm at the end of each pass empties the queue for the next.
        ASSERT_TRUE(pinCode->WaitForQueued(1));
        EXPECT_EQ(CountLines(L"PinCode::Request - " + std::wstring(setter.name), Logger::LevelDebug), 1u);
        EXPECT_EQ(CountLines(L"PinCode::Execute - " + std::wstring(setter.name), Logger::LevelDebug), 0u);
        // Taken while the change is still held back. The slice after the old length is empty for
        // every change but AddToWhiteList, which has made its quota query.
        const std::vector<std::string> atCall = protection->journal.Entries();
        EXPECT_EQ(std::vector<std::string>(atCall.begin() + journaled, atCall.end()), setter.atCall)
            << "nothing but reads before the lock runs it";
        // Runs the queued work before it returns, so the log and the journal can be read right
        // after it without waiting.
        pinCode->Confirm();
        EXPECT_EQ(CountLines(L"PinCode::Execute - " + std::wstring(setter.name), Logger::LevelDebug), 1u);
        const std::vector<std::string> entries = protection->journal.Entries();
        EXPECT_EQ(std::vector<std::string>(entries.begin() + atCall.size(), entries.end()), setter.journal);
    }

    // Two in a row run in order after one confirmation; a refused PIN runs neither.
    program.client.Enable(true);
    // An empty list is not filtered out. It is queued and reaches the module as "Remove " with no
    // ids.
    program.client.RemoveFromWhiteList({});
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    pinCode->Confirm();
    const std::vector<std::string> entries = protection->journal.Entries();
    // The last two lines only, as the journal still holds everything from the loop above.
    EXPECT_THAT(std::vector<std::string>(entries.end() - 2, entries.end()),
                ElementsAre("EmailProtectionEnable 1", "Remove "));
    program.client.AggresivityLevel(Level::Low);
    program.client.AddToWhiteList(Record(0, L"x", L"y"));
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    // Stands for the refused PIN. The Confirm after it finds an empty queue, which shows that the
    // changes are gone and not merely postponed.
    pinCode->Drop();
    pinCode->Confirm();
    // The expected journal is the old one plus a single query: the add reads the caller's senders
    // when asked, and the level change reads nothing.
    std::vector<std::string> withRead = entries;
    withRead.push_back("Query 0 18446744073709551615 after 0");
    EXPECT_EQ(protection->journal.Entries(), withRead) << "only the quota's read of the caller's senders";
}

// Two adds asked for while the user held one less than the quota each fit when asked for; the second is read again
// when the PIN lock runs it, after the first was stored, and is refused then with the reason, and stores nothing.
TEST_F(EmailProtectionRpcTest, AddsQueuedWhileTheyFitTheQuotaAreCheckedAgainWhenTheyRun) {
    const auto protection = UseEmailProtection();
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    EmailProgram program;
    // The two stored elements are root's, and so the caller's when the test runs as root.
    const std::uint32_t uid = ::getuid();
    // Brings the caller to 999 of the 1000 allowed in either case: root gets 997 on top of the two
    // stored elements, anyone else gets 999. One place is left.
    protection->whiteList->Hold(uid == 0 ? 997 : 999, uid);
    // Makes the fake store what is added. Otherwise the second add would again read 999 senders
    // when it runs, and would fit.
    protection->whiteList->keepAdded = true;
    program.client.AddToWhiteList(Record(0, L"first@example.org", L""));
    program.client.AddToWhiteList(Record(0, L"second@example.org", L""));
    // Both were accepted, since each saw 999 senders when it was asked for and neither had been
    // stored yet.
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    // Both client calls have long returned, so the refusal comes out of Confirm, where the queued
    // work runs, and is caught as the general RCF::Exception, not as a RemoteException.
    try {
        pinCode->Confirm();
        ADD_FAILURE() << "the second add ran";
    } catch (const RCF::Exception& error) {
        EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
        // Only the start of the message is compared. It names the method, the limit and the count
        // of 1000 that the second add found after the first was stored.
        EXPECT_THAT(error.getErrorString(),
                    ::testing::StartsWith("IRpcEmailProtection::AddToWhiteList: the caller's OwnSenders would hold "
                                          "more than 1000 entries (it holds 1000 entries"));
    }
    // The journal also holds quota queries and field writes. The rfind from position 0 matches
    // only at the start of an entry, so what remains are the elements actually handed to the
    // module for storing.
    std::vector<std::string> adds;
    for (const std::string& entry : protection->journal.Entries())
        if (entry.rfind("Add ", 0) == 0) adds.push_back(entry);
    EXPECT_THAT(adds, ElementsAre("Add 0|first@example.org|"));
    // Now full, a third is refused when it is asked for.
    EXPECT_THROW(program.client.AddToWhiteList(Record(0, L"third@example.org", L"")), RCF::RemoteException);
}

TEST_F(EmailProtectionRpcTest, AnUpdateOfAnElementThatIsNotListedChangesNothing) {
    const auto protection = UseEmailProtection();
    UsePinCode();
    Serve();
    EmailProgram program;
    // The fake knows the ids 3 and 9, so the query for 4 finds nothing and the work stops there,
    // with no field written and no Update.
    program.client.UpdateWhiteListElement(Record(4, L"nobody@example.org", L""));
    program.client.Enable(true);  // behind it on the lock's worker
    // The second entry can only come from the Enable queued behind the update, so by then the
    // update has finished and a missing Update line is final.
    ASSERT_TRUE(protection->journal.WaitFor(2));
    EXPECT_THAT(protection->journal.Entries(), ElementsAre("Query 4", "EmailProtectionEnable 1"));
}

TEST_F(EmailProtectionRpcTest, WithoutThePinLockNothingChangesAndEachDropIsLoggedOnce) {
    const auto protection = UseEmailProtection();
    Serve();
    EmailProgram program;
    Listen(program);
    Connect(program, handles_->emailProtectionRpc);
    // Collects the reads that the calls make even though nothing can be queued. From the table
    // that is the add's quota query.
    std::vector<std::string> reads;
    for (const Setter& setter : Setters()) {
        setter.call(program);
        reads.insert(reads.end(), setter.atCall.begin(), setter.atCall.end());
    }
    // The calls do not throw when the lock is missing, so the journal and the log are the only
    // places where the drop can be seen.
    EXPECT_EQ(protection->journal.Entries(), reads) << "nothing but the reads at the calls";
    for (const Setter& setter : Setters())
        EXPECT_EQ(
            CountLines(L"PinCode module missing: change dropped - " + std::wstring(setter.name), Logger::LevelWarning),
            1u);
    // A dropped change must not look like a requested one, so the log may hold the warning but no
    // request line.
    EXPECT_EQ(CountLinesContaining(L"PinCode::Request", Logger::LevelDebug), 0u);
    // A round trip before reading the empty list, so that a signal sent by mistake has had some
    // time to arrive.
    program.client.Enabled();
    EXPECT_TRUE(callbacks_.Texts().empty());
}

TEST_F(EmailProtectionRpcTest, EveryModuleSignalReachesTheProgramsOnceWithItsValues) {
    const auto protection = UseEmailProtection();
    Serve();
    EmailProgram program;
    Listen(program);
    Connect(program, handles_->emailProtectionRpc);
    handles_->emailProtectionRpc->Impl()->AttachSignals();  // as after a late creation: nothing doubles

    protection->signals->enabled(false);
    // 99 is cast in to show that the level is relayed by number: the server neither maps it nor
    // rejects it.
    protection->antiSpam->signals->levelChanged(static_cast<Level::Enum>(99));
    protection->signals->added(std::numeric_limits<std::uint64_t>::max());
    // An empty removal is relayed too, giving the line that ends in a space. The next one shows
    // that the order 4, 0 is kept and the list is not sorted.
    protection->signals->removed({});
    protection->signals->removed({4, 0});
    protection->signals->updated(0);
    protection->signals->cleared();
    ASSERT_TRUE(callbacks_.WaitFor(7));
    protection->signals->cleared();  // a last one behind them shows that nothing came twice
    // A duplicate of an earlier signal would sit before this last one and show up in the exact
    // comparison below.
    ASSERT_TRUE(callbacks_.WaitFor(8));
    EXPECT_THAT(callbacks_.Texts(),
                ElementsAre("Enabled 0", "AggresivityLevelChanged 99", "WhiteListElementAdded 18446744073709551615",
                            "WhiteListElementsRemoved ", "WhiteListElementsRemoved 4,0", "WhiteListElementUpdated 0",
                            "WhiteListCleared", "WhiteListCleared"));
}

TEST_F(EmailProtectionRpcTest, AfterALateCreationTheAntiSpamLevelReachesTheProgramsToo) {
    // Served and connected before the module exists, so the server has had no module signals to
    // attach to so far.
    Serve();
    EmailProgram program;
    Listen(program);
    Connect(program, handles_->emailProtectionRpc);
    const auto protection = UseEmailProtection();
    // One call attaches both sources: the module's own signals and those of the anti-spam engine
    // behind it.
    handles_->emailProtectionRpc->Impl()->AttachSignals();
    protection->antiSpam->signals->levelChanged(Level::Low);
    protection->signals->enabled(true);
    ASSERT_TRUE(callbacks_.WaitFor(2));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("AggresivityLevelChanged 0", "Enabled 1"));
    // The fake's answer is fixed at High and emitting Low does not change it. The getter asks the
    // engine again and does not repeat the last level relayed.
    EXPECT_EQ(program.client.AggresivityLevel(), Level::High);
}

}  // namespace
}  // namespace EmailProtectionTests
}  // namespace ScanningTests
