// The promotion interface over its socket, against a promotion module that notes what reached it.
#include "CorvanePromo/IDirector.h"
#include "Rpc/RpcPromo.h"
#include "service/CorvaneServiceKernel/tests/scanning/ScanningTestSupport.h"

#include <boost/signals2/signal.hpp>

#include <mutex>

namespace PromoRpcTests {
namespace {

using HostingTests::Callbacks;
using HostingTests::ClientProgram;
using ::testing::ElementsAre;
namespace Kernel = CorvaneServiceKernel;

// An offer fixed at construction: the texts are taken by value and moved into const members, so
// the references the getters return stay valid and unchanged for as long as the offer lives.
class Offer : public CorvanePromo::IPromo {
  public:
    Offer(std::wstring title, std::wstring shortText, std::wstring url)
        : title_(std::move(title)), short_(std::move(shortText)), url_(std::move(url)) {}
    const std::wstring& Id() const override { return id_; }
    // The interface asks for setters, but here they discard the value. A test that needs other
    // texts has to create another Offer.
    void Id(const std::wstring&) override {}
    const std::wstring& Title() const override { return title_; }
    void Title(const std::wstring&) override {}
    const std::wstring& Short() const override { return short_; }
    void Short(const std::wstring&) override {}
    const std::wstring& DetailUrl() const override { return url_; }
    void DetailUrl(const std::wstring&) override {}

  private:
    // The same identifier for each offer, with a value that no expected text contains.
    const std::wstring id_ = L"PROMO-ID", title_, short_, url_;
};

// The signals are public so that a test can raise an event by calling one. Handlers connected
// through the three methods run inside that call.
class PromoSignals : public CorvanePromo::ISignals {
  public:
    boost::signals2::connection PromoAvailable(
        const boost::function<void(boost::intrusive_ptr<CorvanePromo::IPromo>)>& handler) override {
        return available.connect(handler);
    }
    boost::signals2::connection NoPromoAvailable(const boost::function<void()>& handler) override {
        return none.connect(handler);
    }
    boost::signals2::connection CheckForPromoByScheduler(const boost::function<void()>& handler) override {
        return recheck.connect(handler);
    }
    boost::signals2::signal<void(boost::intrusive_ptr<CorvanePromo::IPromo>)> available;
    boost::signals2::signal<void()> none;
    boost::signals2::signal<void()> recheck;
};

class PromoModule : public CorvanePromo::IDirector {
  public:
    boost::intrusive_ptr<CorvanePromo::ISignals> Signals() override { return signals; }
    // Noted in the same list as the marks, so a test can check the order across different methods
    // and not just the number of calls.
    void CheckForPromo(std::int32_t product, const std::string& language) override {
        Note("CheckForPromo " + std::to_string(product) + " '" + language + "'");
    }
    boost::intrusive_ptr<CorvanePromo::IPromo> CurrentPromo() override { return current; }
    void SetCurrentPromoDismissed() override { Note("SetCurrentPromoDismissed"); }
    // Answers true regardless of earlier marks and leaves no note. Reading the two flags therefore
    // adds nothing to the list of calls.
    bool GetCurrentPromoDismissed() override { return true; }
    void SetCurrentPromoShowed() override { Note("SetCurrentPromoShowed"); }
    bool GetCurrentPromoShowed() override { return true; }
    void Stop() override {}
    void Join() override {}

    // The notes are written while serving remote calls, hence the mutex. The test reads the list
    // without it, after its calls have returned.
    void Note(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }

    // Created together with the module and never replaced, so the handlers connected through
    // Signals() sit on the same object the test fires.
    const boost::intrusive_ptr<PromoSignals> signals = DllHelper::Create<PromoSignals>();
    // Null means there is no current offer. It has no lock of its own; the test sets it between
    // calls.
    boost::intrusive_ptr<CorvanePromo::IPromo> current;
    std::mutex mutex;
    std::vector<std::string> calls;
};

class PromoRpcTest : public ScanningTests::ScanningFixture {};

// Without the module a check finds nothing and the record goes back as it came; marking an offer that is not there
// is refused as a feature not available.
TEST_F(PromoRpcTest, WithoutTheModuleNothingHappensAndTheRecordGoesBackAsItCame) {
    Serve();
    ClientProgram<Kernel::RpcPromoData> program;
    Connect(program, handles_->promoRpc);
    EXPECT_NO_THROW(program.client.CheckForPromo("de"));
    Kernel::Promo record{L"kept title", L"kept short", L"kept url"};
    EXPECT_FALSE(program.client.CurrentPromo(record));
    // Joining the fields checks all three at once: clearing or changing one of them would alter
    // the combined text.
    EXPECT_EQ(record.Title + record.Short + record.DetailUrl, L"kept titlekept shortkept url");
    // Each lambda has its own type, so both are wrapped in std::function to form one list the loop
    // can run over.
    for (const std::function<void()>& mark : {std::function<void()>([&] { program.client.SetCurrentPromoDismissed(); }),
                                              std::function<void()>([&] { program.client.SetCurrentPromoShowed(); })}) {
        try {
            mark();
            ADD_FAILURE() << "a mark without the module was answered as stored";
        } catch (const RCF::RemoteException& error) {
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_FeatureNotAvailable);
            EXPECT_EQ(error.getErrorString(), "the offer service is not running");
        }
    }
    // Reading a flag without the module is not refused as marking is; it answers false. The fake
    // module answers true, so the two cases can be told apart.
    EXPECT_FALSE(program.client.GetCurrentPromoDismissed());
    EXPECT_FALSE(program.client.GetCurrentPromoShowed());
}

TEST_F(PromoRpcTest, CallsAndEventsBetweenTheProgramsAndTheModule) {
    const auto promo = DllHelper::Create<PromoModule>();
    modules_->SetPromo(promo);
    Serve();
    ClientProgram<Kernel::RpcPromoData> program;
    Callbacks callbacks;
    // Registered before Connect, so the handler is there when the first event comes in. The bars
    // keep the field borders visible, even around an empty text.
    program.receiver.on<Kernel::IRpcPromoSignal::Method::PromoAvailable>([&](const Kernel::Promo& record) {
        callbacks.Add("PromoAvailable " + ScanningTests::Narrow(record.Title) + "|" +
                      ScanningTests::Narrow(record.Short) + "|" + ScanningTests::Narrow(record.DetailUrl));
    });
    program.receiver.on<Kernel::IRpcPromoSignal::Method::NoPromoAvailable>([&] { callbacks.Add("NoPromoAvailable"); });
    program.receiver.on<Kernel::IRpcPromoSignal::Method::CheckForPromoByScheduler>(
        [&] { callbacks.Add("CheckForPromoByScheduler"); });
    Connect(program, handles_->promoRpc);

    program.client.CheckForPromo("de");
    program.client.CheckForPromo("");
    // One character more than the 64 allowed. The check still goes through, but the module
    // receives an empty language in place of this text.
    program.client.CheckForPromo(std::string(65, 'x'));
    program.client.SetCurrentPromoDismissed();
    program.client.SetCurrentPromoShowed();
    EXPECT_TRUE(program.client.GetCurrentPromoDismissed());
    EXPECT_TRUE(program.client.GetCurrentPromoShowed());
    // The edition comes from the build, not from the program's call, so the expected texts are put
    // together from the same constant.
    const std::string edition = std::to_string(CORVANE_PRODUCT_EDITION);
    // Five entries for seven calls: three checks and two marks, while the two flag reads are not
    // noted. The second and third entry are equal although one locale was empty and the other
    // refused.
    EXPECT_THAT(promo->calls,
                ElementsAre("CheckForPromo " + edition + " 'de'", "CheckForPromo " + edition + " ''",
                            "CheckForPromo " + edition + " ''", "SetCurrentPromoDismissed", "SetCurrentPromoShowed"));
    // The log separates what the module cannot: the refused text leaves one warning with its
    // length, 65.
    EXPECT_EQ(
        CountLinesContaining(L"RpcPromo::CheckForPromo: the locale text was refused. length=65", Logger::LevelWarning),
        1u);

    // Every field overwritten, empty texts included; the identifier never leaves the module.
    Kernel::Promo record{L"old", L"old", L"old"};
    // The short text is empty on purpose. The record starts with "old" in that field, so a copy
    // that skipped empty texts would leave "old" behind and fail the check.
    promo->current = DllHelper::Create<Offer>(L"Offer", L"", L"https://a.example/");
    EXPECT_TRUE(program.client.CurrentPromo(record));
    EXPECT_EQ(record.Title, L"Offer");
    EXPECT_EQ(record.Short, L"");
    EXPECT_EQ(record.DetailUrl, L"https://a.example/");

    // The event carries an offer of its own, different from the current one set above. Seeing
    // "T|S" and not "Offer" proves that the program gets the event's offer rather than a fresh
    // read of the current one.
    promo->signals->available(DllHelper::Create<Offer>(L"T", L"S", L"https://b.example/"));
    promo->signals->none();
    promo->signals->recheck();
    // The events cross the socket before the handlers note them. Stopping here on a failed wait
    // avoids comparing an incomplete list, and the comparison then also requires the order in
    // which they were raised.
    ASSERT_TRUE(callbacks.WaitFor(3));
    EXPECT_THAT(callbacks.Texts(),
                ElementsAre("PromoAvailable T|S|https://b.example/", "NoPromoAvailable", "CheckForPromoByScheduler"));
}

}  // namespace
}  // namespace PromoRpcTests
