// The application updater interface over its socket: the check request, the stored result as records, and the
// module's signal sent to every program.

#include "CorvaneApplicationUpdater/IDirector.h"
#include "Rpc/RpcApplicationUpdater.h"
#include "service/CorvaneServiceKernel/tests/scanning/ScanningTestSupport.h"

#include <boost/signals2/signal.hpp>

#include <atomic>

namespace ApplicationUpdaterRpcTests {
namespace {

using HostingTests::Callbacks;
using HostingTests::ClientProgram;
using ::testing::ElementsAre;
namespace Kernel = CorvaneServiceKernel;
namespace Updater = CorvaneApplicationUpdater;

// The receiver side gets the new-version signal as records, and the client side makes the
// requests.
typedef ClientProgram<Kernel::RpcApplicationUpdaterData> UpdaterProgram;

// A component whose values a test sets directly. Versions and notes left unset are empty
// optionals, which must reach the program as empty strings.
class FakeComponent : public Updater::IComponent {
  public:
    CorvaneUpdaterKernel::ComponentId::Enum Id() const override { return id; }
    boost::optional<MsiHelper::Version> InstalledVersion() const override { return installed; }
    boost::optional<MsiHelper::Version> AvailableVersion() const override { return available; }
    boost::optional<std::wstring> Notes() const override { return notes; }
    // SampleList() leaves this default in place for its first component, which is why that
    // record's text starts with 2.
    CorvaneUpdaterKernel::ComponentId::Enum id = CorvaneUpdaterKernel::ComponentId::AntimalwareEngine;
    boost::optional<MsiHelper::Version> installed;
    boost::optional<MsiHelper::Version> available;
    boost::optional<std::wstring> notes;
};

// A list that may hold no item at an index.
class FakeComponents : public Updater::IComponents {
  public:
    // Holes are counted too, so a caller has to go through all indexes and skip the null ones.
    std::uint64_t Count() const override { return items.size(); }
    boost::intrusive_ptr<Updater::IComponent> Get(std::uint64_t index) const override {
        return index < items.size() ? items[index] : nullptr;
    }
    std::vector<boost::intrusive_ptr<FakeComponent>> items;
};

// The signal is public, so a test fires it in the module's place.
class FakeSignals : public Updater::ISignals {
  public:
    boost::signals2::connection NewVersionAvailable(
        const boost::function<NewVersionAvailableSignature>& handler) override {
        return signal.connect(handler);
    }
    boost::signals2::signal<NewVersionAvailableSignature> signal;
};

// Plays the module with a stored result: the tests fill in components, url and force, and the
// interface under test reads them through UpdateInfo() and ForceUpdate().
class FakeUpdater : public Updater::IDirector {
  public:
    boost::intrusive_ptr<Updater::ISignals> Signals() override { return signals; }
    void CheckForNewVersion() override { ++checks; }
    void Stop() override {}
    void Join() override {}
    void StopScheduler() override {}
    void JoinScheduler() override {}
    // Overwrites both arguments even when nothing is stored, giving a null list and an empty
    // address. The caller therefore cannot count on its own address surviving the call.
    void UpdateInfo(boost::intrusive_ptr<Updater::IComponents>& list, std::wstring& address) override {
        list = components;
        address = url;
    }
    bool ForceUpdate() override { return force; }
    bool LastCheckCompleted() override { return true; }

    const boost::intrusive_ptr<FakeSignals> signals = DllHelper::Create<FakeSignals>();
    // Null until a test sets it, which stands for a module that has no result yet.
    boost::intrusive_ptr<FakeComponents> components;
    std::wstring url;
    bool force = false;
    // Atomic because the check is requested through the service while the test reads the count.
    std::atomic<int> checks{0};
};

MsiHelper::Version V(std::uint16_t major, std::uint16_t minor, std::uint16_t build, std::uint16_t revision) {
    MsiHelper::Version version;
    version.major = major;
    version.minor = minor;
    version.build = build;
    version.revision = revision;
    return version;
}

// Two components and a hole between them: one with both versions and notes, one not installed.
boost::intrusive_ptr<FakeComponents> SampleList() {
    auto list = DllHelper::Create<FakeComponents>();
    auto engine = DllHelper::Create<FakeComponent>();
    engine->installed = V(10, 0, 0, 5);
    engine->available = V(10, 0, 1, 0);
    engine->notes = L"faster";
    auto firewall = DllHelper::Create<FakeComponent>();
    firewall->id = CorvaneUpdaterKernel::ComponentId::FirewallEngine;
    firewall->available = V(2, 0, 0, 0);
    // The hole sits in the middle on purpose of the test data: Count() is 3 and two records must
    // come out. A loop that stopped at the first null would lose the firewall.
    list->items = {engine, nullptr, firewall};
    return list;
}

std::string Text(const Kernel::InstallerComponent& record) {
    return std::to_string(record.Id) + " [" + ScanningTests::Narrow(record.InstalledVersion) + "] [" +
           ScanningTests::Narrow(record.AvailableVersion) + "] [" + ScanningTests::Narrow(record.Notes) + "]";
}

std::vector<std::string> Texts(const std::vector<Kernel::InstallerComponent>& records) {
    std::vector<std::string> texts;
    for (const auto& record : records) texts.push_back(Text(record));
    return texts;
}

// A record as the program itself might send it. Its versions are plain words, so getting it back
// unchanged shows that the service does not parse what it was sent.
const Kernel::InstallerComponent Own{CorvaneUpdaterKernel::ComponentId::Corvane, L"own", L"own", L"own"};

class ApplicationUpdaterRpcTest : public ScanningTests::ScanningFixture {};

TEST_F(ApplicationUpdaterRpcTest, WithoutTheModuleTheArgumentsComeBackAsSent) {
    Serve();
    UpdaterProgram program;
    Connect(program, handles_->applicationUpdaterRpc);
    EXPECT_NO_THROW(program.client.CheckForNewVersion());
    std::vector<Kernel::InstallerComponent> components{Own};
    // The address and the flag start with values that differ from the defaults, so clearing either
    // of them would show.
    std::wstring url = L"kept";
    bool force = true;
    EXPECT_FALSE(program.client.IsNewVersionAvailable(components, url, force));
    EXPECT_THAT(Texts(components), ElementsAre("0 [own] [own] [own]"));
    EXPECT_EQ(url, L"kept");
    EXPECT_TRUE(force);
}

TEST_F(ApplicationUpdaterRpcTest, AnswersFromTheModulesStoredResult) {
    const auto updater = DllHelper::Create<FakeUpdater>();
    modules_->SetApplicationUpdater(updater);
    Serve();
    UpdaterProgram program;
    Connect(program, handles_->applicationUpdaterRpc);
    program.client.CheckForNewVersion();
    // Read right after the call, so the module must have been asked by the time the client call
    // returns.
    EXPECT_EQ(updater->checks.load(), 1);

    // Nothing stored, then a list without an address: false, the records and the flag as sent.
    std::vector<Kernel::InstallerComponent> components{Own};
    std::wstring url = L"sent";
    bool force = true;
    // The answer is false, but the address comes back empty instead of "sent": with a module
    // present it is written back whatever the answer, unlike in the test without a module.
    EXPECT_FALSE(program.client.IsNewVersionAvailable(components, url, force));
    EXPECT_EQ(url, L"");
    updater->components = SampleList();
    // A list alone is not enough. Without an address its components are not appended, and the flag
    // stays true although the module's own is false.
    EXPECT_FALSE(program.client.IsNewVersionAvailable(components, url, force));
    EXPECT_THAT(Texts(components), ElementsAre("0 [own] [own] [own]"));
    EXPECT_TRUE(force);

    // The program's own records first, then the module's in order, the hole skipped.
    updater->url = L"https://updates.corvane.test/get";
    updater->force = false;
    // The list still holds just the program's record after the two calls that answered false, so 1
    // + 2 gives the three records below.
    EXPECT_TRUE(program.client.IsNewVersionAvailable(components, url, force));
    EXPECT_THAT(Texts(components),
                ElementsAre("0 [own] [own] [own]", "2 [10.0.0.5] [10.0.1.0] [faster]", "3 [] [2.0.0.0] []"));
    EXPECT_EQ(url, L"https://updates.corvane.test/get");
    // The change from true to false shows that a positive answer takes the flag from the module.
    EXPECT_FALSE(force);
}

// The kernel keeps one callback connection per process, so one program here stands for every recorded one.
TEST_F(ApplicationUpdaterRpcTest, TheModulesSignalReachesTheProgramsAsRecords) {
    const auto updater = DllHelper::Create<FakeUpdater>();
    modules_->SetApplicationUpdater(updater);
    Serve();
    UpdaterProgram program;
    Callbacks callbacks;
    // Puts the whole signal into one line: the address, then "forced" or "free", then each record
    // after a bar.
    program.receiver.on<Kernel::IRpcApplicationUpdaterSignal::Method::NewVersionAvailable>(
        [&](const std::vector<Kernel::InstallerComponent>& records, const std::wstring& url, bool force) {
            std::string text = ScanningTests::Narrow(url) + (force ? " forced" : " free");
            for (const auto& record : records) text += " | " + Text(record);
            callbacks.Add(text);
        });
    Connect(program, handles_->applicationUpdaterRpc);
    // The list goes out with the signal itself. The fake's stored result is still null here, so
    // the records cannot have come from UpdateInfo().
    updater->signals->signal(SampleList(), L"https://updates.corvane.test/get", true);
    // An empty list is sent on as well. Its text ends after "free", with no bar and no record.
    updater->signals->signal(DllHelper::Create<FakeComponents>(), L"https://updates.corvane.test/none", false);
    ASSERT_TRUE(callbacks.WaitFor(2));
    EXPECT_THAT(callbacks.Texts(),
                ElementsAre("https://updates.corvane.test/get forced | 2 [10.0.0.5] [10.0.1.0] [faster] | 3 [] "
                            "[2.0.0.0] []",
                            "https://updates.corvane.test/none free"));
}

}  // namespace
}  // namespace ApplicationUpdaterRpcTests
