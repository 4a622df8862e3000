// The notice interface over its socket: what reaches the notice module, what goes back to the programs, and how
// it answers without the module.

#include "CorvaneNotice/IDirector.h"
#include "Rpc/RpcNotice.h"
#include "service/CorvaneServiceKernel/tests/scanning/ScanningTestSupport.h"

#include <boost/signals2/signal.hpp>

#include <mutex>

namespace NoticeRpcTests {
namespace {

using HostingTests::Callbacks;
using HostingTests::ClientProgram;
using ::testing::ElementsAre;
namespace Kernel = CorvaneServiceKernel;

typedef ClientProgram<Kernel::RpcNoticeData> NoticeProgram;

class FakeNoticeItem : public CorvaneNotice::INotice {
  public:
    const std::wstring& Id() const override { return id; }
    void Id(const std::wstring& value) override { id = value; }
    const std::wstring& Title() const override { return title; }
    void Title(const std::wstring& value) override { title = value; }
    const std::wstring& Short() const override { return shortText; }
    void Short(const std::wstring& value) override { shortText = value; }
    const std::wstring& DetailUrl() const override { return detailUrl; }
    void DetailUrl(const std::wstring& value) override { detailUrl = value; }
    std::wstring id = L"SECRET-ID", title = L"Title", shortText = L"Short", detailUrl = L"https://a.example/";
};

// Hands out connections on real signals that are public members, so a test raises an event by
// calling the member, as in signals->none(). Connected handlers run within that call, on the
// test's thread; what follows over the socket arrives later.
class FakeNoticeSignals : public CorvaneNotice::ISignals {
  public:
    boost::signals2::connection NoticeAvailable(
        const boost::function<void(boost::intrusive_ptr<CorvaneNotice::INotice>)>& handler) override {
        return available.connect(handler);
    }
    boost::signals2::connection NoNoticeAvailable(const boost::function<void()>& handler) override {
        return none.connect(handler);
    }
    boost::signals2::connection CheckForNoticeByScheduler(const boost::function<void()>& handler) override {
        return recheck.connect(handler);
    }
    boost::signals2::signal<void(boost::intrusive_ptr<CorvaneNotice::INotice>)> available;
    boost::signals2::signal<void()> none;
    boost::signals2::signal<void()> recheck;
};

// Notes what the server object asked of it.
class FakeNotice : public CorvaneNotice::IDirector {
  public:
    boost::intrusive_ptr<CorvaneNotice::ISignals> Signals() override { return signals; }
    // Runs on behalf of a remote call, so the list is written under the mutex. The tests read it
    // without the mutex, which holds only because they read after their calls have returned.
    void CheckForNotice(std::int32_t product, const std::string& language) override {
        std::lock_guard<std::mutex> lock(mutex);
        // The quotes keep an empty language visible: product 3 with "" is noted as "3 ''", which
        // cannot be mistaken for a missing entry.
        checks.push_back(std::to_string(product) + " '" + language + "'");
    }
    boost::intrusive_ptr<CorvaneNotice::INotice> CurrentNotice() override { return current; }
    void SetCurrentNoticeDismissed() override { ++dismissed; }
    // Fixed at true whatever was marked before. A true seen by the program can therefore only come
    // from the module, since without one the same read answers false.
    bool GetCurrentNoticeDismissed() override { return true; }
    void SetCurrentNoticeShowed() override { ++showed; }
    bool GetCurrentNoticeShowed() override { return true; }
    void Stop() override {}
    void Join() override {}

    const boost::intrusive_ptr<FakeNoticeSignals> signals = DllHelper::Create<FakeNoticeSignals>();
    // Null until a test sets it, which stands for a module that is running but has no notice to
    // show.
    boost::intrusive_ptr<FakeNoticeItem> current;
    std::mutex mutex;
    std::vector<std::string> checks;
    // Plain counters without the mutex: read them only once the marking call has returned.
    int dismissed = 0;
    int showed = 0;
};

class NoticeRpcTest : public ScanningTests::ScanningFixture {};

// Without the module a check finds nothing and the record goes back as it came; marking a notice that is not there
// is refused as a feature not available.
TEST_F(NoticeRpcTest, WithoutTheModuleEveryReadAnswersNothingAndEveryMarkIsRefused) {
    Serve();
    NoticeProgram program;
    Connect(program, handles_->noticeRpc);
    EXPECT_NO_THROW(program.client.CheckForNotice("de"));
    // The record is filled beforehand because it travels both ways. With empty texts the test
    // could not tell an untouched record from a cleared one.
    Kernel::Notice record{L"kept title", L"kept short", L"kept url"};
    EXPECT_FALSE(program.client.CurrentNotice(record));
    EXPECT_EQ(record.Title, L"kept title");
    EXPECT_EQ(record.Short, L"kept short");
    EXPECT_EQ(record.DetailUrl, L"kept url");
    // The two lambdas have different types, so each is wrapped in std::function explicitly; a
    // braced list of bare lambdas would not give the loop one element type.
    for (const std::function<void()>& mark :
         {std::function<void()>([&] { program.client.SetCurrentNoticeDismissed(); }),
          std::function<void()>([&] { program.client.SetCurrentNoticeShowed(); })}) {
        // The failure line is reached only when mark() returns normally. An exception of another
        // type is not caught here and fails the test by itself.
        try {
            mark();
            ADD_FAILURE() << "a mark without the module was answered as stored";
        } catch (const RCF::RemoteException& error) {
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_FeatureNotAvailable);
            EXPECT_EQ(error.getErrorString(), "the notice service is not running");
        }
    }
    // Reads differ from marks without the module: they answer false instead of throwing, so a
    // program may ask at any time.
    EXPECT_FALSE(program.client.GetCurrentNoticeDismissed());
    EXPECT_FALSE(program.client.GetCurrentNoticeShowed());
}

TEST_F(NoticeRpcTest, CallsReachTheModuleWithTheEditionAndACheckedLocale) {
    const auto notice = DllHelper::Create<FakeNotice>();
    modules_->SetNotice(notice);
    Serve();
    NoticeProgram program;
    Connect(program, handles_->noticeRpc);
    // 64 characters is the longest locale passed on and 65 the first one refused, so the two calls
    // with this text test both sides of the limit.
    const std::string longest(64, 'x');
    program.client.CheckForNotice("de");
    program.client.CheckForNotice("");
    program.client.CheckForNotice(longest);
    program.client.CheckForNotice(longest + "y");
    // Only 5 characters, far below the limit: this text is refused for the line break in it, not
    // for its length.
    program.client.CheckForNotice("de\nDE");
    // The program sends a language only; the product number is added on the service's side. Taking
    // the expected number from the build's own constant keeps the test valid for each edition.
    const std::string edition = std::to_string(CORVANE_PRODUCT_EDITION);
    // Five calls give five entries: a refused locale does not drop the check, it reaches the
    // module as an empty language. The last two entries therefore look like the second, where the
    // program itself sent "".
    EXPECT_THAT(notice->checks, ElementsAre(edition + " 'de'", edition + " ''", edition + " '" + longest + "'",
                                            edition + " ''", edition + " ''"));
    // The warning names the length and not the text. One line is expected for each refused locale.
    EXPECT_EQ(CountLinesContaining(L"the locale text was refused. length=65", Logger::LevelWarning), 1u);
    EXPECT_EQ(CountLinesContaining(L"the locale text was refused. length=5", Logger::LevelWarning), 1u);

    // Here the module exists but its current notice is null. The answer is the same as without a
    // module: false, with the record left as it was.
    Kernel::Notice record{L"old", L"old", L"old"};
    EXPECT_FALSE(program.client.CurrentNotice(record));
    EXPECT_EQ(record.Title, L"old");
    // Set directly between two calls, while no request is running that could read the pointer.
    notice->current = DllHelper::Create<FakeNoticeItem>();
    EXPECT_TRUE(program.client.CurrentNotice(record));
    EXPECT_EQ(record.Title, L"Title");
    EXPECT_EQ(record.Short, L"Short");
    EXPECT_EQ(record.DetailUrl, L"https://a.example/");
    program.client.SetCurrentNoticeDismissed();
    program.client.SetCurrentNoticeShowed();
    EXPECT_TRUE(program.client.GetCurrentNoticeDismissed());
    EXPECT_TRUE(program.client.GetCurrentNoticeShowed());
    // The getters of the fake ignore the marks, so only these counters prove that each mark was
    // forwarded, and exactly once.
    EXPECT_EQ(notice->dismissed, 1);
    EXPECT_EQ(notice->showed, 1);
}

TEST_F(NoticeRpcTest, TheModulesEventsReachTheProgramsWithoutTheIdentifier) {
    const auto notice = DllHelper::Create<FakeNotice>();
    modules_->SetNotice(notice);
    Serve();
    NoticeProgram program;
    Callbacks callbacks;
    // Handlers are registered before Connect, so they are in place for the first event that can
    // arrive. Joining the three fields with a bar lets one string comparison cover them all and
    // their order.
    program.receiver.on<Kernel::IRpcNoticeSignal::Method::NoticeAvailable>([&](const Kernel::Notice& record) {
        callbacks.Add("NoticeAvailable " + ScanningTests::Narrow(record.Title) + "|" +
                      ScanningTests::Narrow(record.Short) + "|" + ScanningTests::Narrow(record.DetailUrl));
    });
    program.receiver.on<Kernel::IRpcNoticeSignal::Method::NoNoticeAvailable>(
        [&] { callbacks.Add("NoNoticeAvailable"); });
    program.receiver.on<Kernel::IRpcNoticeSignal::Method::CheckForNoticeByScheduler>(
        [&] { callbacks.Add("CheckForNoticeByScheduler"); });
    Connect(program, handles_->noticeRpc);
    // Raised on the test's thread, while the program's handlers are called after a trip over the
    // socket. That is why the test has to wait before it compares.
    notice->signals->available(DllHelper::Create<FakeNoticeItem>());
    notice->signals->none();
    notice->signals->recheck();
    // Ends the test if the three events do not arrive, rather than comparing a partial list. The
    // comparison after it also fixes their order.
    ASSERT_TRUE(callbacks.WaitFor(3));
    EXPECT_THAT(callbacks.Texts(), ElementsAre("NoticeAvailable Title|Short|https://a.example/", "NoNoticeAvailable",
                                               "CheckForNoticeByScheduler"));
}

}  // namespace
}  // namespace NoticeRpcTests
