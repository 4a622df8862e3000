// IRpcIgnoreList over its socket, on the real ignore list: exclusions read at once, changed behind the PIN lock,
// and every change announced to the programs with the entries it touched.

#include "ScanningTestSupport.h"

namespace ScanningTests {
namespace {

using CorvaneIgnoreList::ExcludeExtension;
using CorvaneIgnoreList::ExcludePath;
using ::testing::ElementsAre;

typedef ClientProgram<Kernel::RpcIgnoreListData> IgnoreListProgram;

class IgnoreListRpcTest : public ScanningFixture {
  protected:
    // Turns each of the six signals into one line of text, so a test can compare names, entries
    // and order together. The tests call it before Connect, so handlers are in place before any
    // change is made. They capture the fixture, which outlives the program because the program is
    // local to the test body.
    void Listen(IgnoreListProgram& program) {
        program.receiver.on<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludeExtensionsAdded>(
            [this](const std::vector<ExcludeExtension>& entries) {
                std::string text = "ExcludeExtensionsAdded";
                // Builds id=value pairs from what was sent, for example " 1=iso 2=vmdk", so the
                // text shows the stored form and not the form that was requested.
                for (const auto& entry : entries)
                    text += " " + std::to_string(entry.Id) + "=" + Narrow(entry.Extension);
                callbacks_.Add(text);
            });
        program.receiver.on<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludeExtensionsDeleted>(
            [this](const std::vector<std::uint64_t>& ids) { callbacks_.Add("ExcludeExtensionsDeleted " + Ids(ids)); });
        program.receiver.on<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludeExtensionsCleared>(
            [this] { callbacks_.Add("ExcludeExtensionsCleared"); });
        program.receiver.on<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludePathsAdded>(
            [this](const std::vector<ExcludePath>& entries) {
                std::string text = "ExcludePathsAdded";
                for (const auto& entry : entries) text += " " + std::to_string(entry.Id) + "=" + Narrow(entry.Path);
                callbacks_.Add(text);
            });
        program.receiver.on<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludePathsDeleted>(
            [this](const std::vector<std::uint64_t>& ids) { callbacks_.Add("ExcludePathsDeleted " + Ids(ids)); });
        program.receiver.on<CorvaneServiceKernel::IRpcIgnoreListSignal::Method::ExcludePathsCleared>(
            [this] { callbacks_.Add("ExcludePathsCleared"); });
    }

    // WaitFor takes the total since the start of the test, not the number of new texts: the first
    // test waits for 2, makes four more changes and then waits for 6.
    Callbacks callbacks_;
};

TEST_F(IgnoreListRpcTest, ExclusionsAreAddedListedAndRemovedRemotelyAndEveryChangeIsAnnounced) {
    UseIgnoreList();
    UsePinCode();
    Serve();
    IgnoreListProgram program;
    Listen(program);
    Connect(program, handles_->ignoreListRpc);
    EXPECT_TRUE(program.client.Initialized());

    // The repeated path must give one entry. Three items go in, but the count below is 2 and the
    // announcement lists ids 1 and 2 only.
    program.client.AddExcludePaths({L"/home/ann/VMs", L"/srv/backup", L"/srv/backup"});
    // The leading dot is dropped on the way in, so ".iso" is announced as "iso". Extensions have
    // their own ids, which also start at 1.
    program.client.AddExcludeExtensions({L".iso", L"vmdk"});
    ASSERT_TRUE(callbacks_.WaitFor(2));
    EXPECT_EQ(program.client.ExcludePathsCount(), 2u);
    // The vector starts with an entry of its own so that the size check can tell replacing from
    // appending: appended results would give 3.
    std::vector<ExcludePath> paths = {ExcludePath{99, L"sent by the program"}};
    program.client.QueryExcludePaths(0, program.client.ExcludePathsCount(), paths);
    ASSERT_EQ(paths.size(), 2u) << "the whole list and nothing else";
    EXPECT_EQ(paths[1].Id, 2u);
    EXPECT_EQ(paths[1].Path, L"/srv/backup");
    std::vector<ExcludeExtension> extensions;
    // Start position, then number of entries: skipping one and taking one yields the second
    // extension.
    program.client.QueryExcludeExtensions(1, 1, extensions);
    ASSERT_EQ(extensions.size(), 1u);
    EXPECT_EQ(extensions[0].Extension, L"vmdk");
    EXPECT_TRUE(program.client.IsExcludePathExists(L"/srv/backup"));
    // Only a whole stored path matches; the parent of a stored path does not. For extensions, the
    // next check shows that case is ignored.
    EXPECT_FALSE(program.client.IsExcludePathExists(L"/srv"));
    EXPECT_TRUE(program.client.IsExcludeExtensionExists(L"ISO"));

    // Id 7 does not exist. The request still succeeds, and the announcement names only id 2, which
    // was really removed.
    program.client.DeleteExcludePaths({2, 7});
    program.client.DeleteExcludeExtensions({1, 2});
    program.client.ClearExcludePaths();
    // The list is already empty, since ids 1 and 2 were its only entries, but clearing it is
    // announced all the same.
    program.client.ClearExcludeExtensions();
    ASSERT_TRUE(callbacks_.WaitFor(6));
    EXPECT_THAT(callbacks_.Texts(),
                ElementsAre("ExcludePathsAdded 1=/home/ann/VMs 2=/srv/backup", "ExcludeExtensionsAdded 1=iso 2=vmdk",
                            "ExcludePathsDeleted 2", "ExcludeExtensionsDeleted 1,2", "ExcludePathsCleared",
                            "ExcludeExtensionsCleared"));
    EXPECT_EQ(program.client.ExcludePathsCount(), 0u);
    EXPECT_EQ(program.client.ExcludeExtensionsCount(), 0u);
}

TEST_F(IgnoreListRpcTest, AChangeWaitingForThePinIsNotSeenUntilItRuns) {
    UseIgnoreList();
    // This PIN lock holds requests back until Confirm, which lets the test look at the list while
    // a change is pending. It is set before Serve, like the ignore list.
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    IgnoreListProgram program;
    Listen(program);
    Connect(program, handles_->ignoreListRpc);

    program.client.AddExcludePaths({L"/data"});
    // Without this wait the two reads below could pass merely because the change had not yet
    // reached the lock.
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    EXPECT_FALSE(program.client.IsExcludePathExists(L"/data")) << "reads answer at once, from what is stored";
    EXPECT_EQ(program.client.ExcludePathsCount(), 0u);

    // The next read follows without a wait, so the queued change has to be carried out before
    // Confirm returns. Only the announcement is waited for.
    pinCode->Confirm();
    EXPECT_TRUE(program.client.IsExcludePathExists(L"/data"));
    ASSERT_TRUE(callbacks_.WaitFor(1));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("ExcludePathsAdded 1=/data"));
}

// An item that could never exclude anything refuses the whole request with its reason, and nothing is queued.
TEST_F(IgnoreListRpcTest, AnExclusionThatCouldNeverMatchIsRefusedWithItsReason) {
    UseIgnoreList();
    const auto pinCode = DllHelper::Create<GatedPinCode>();
    modules_->SetPinCode(pinCode);
    Serve();
    IgnoreListProgram program;
    const struct {
        bool path;
        // Item numbers in the reasons count from 1, so an empty text after "/data" is item 2. The
        // values \xdcff and \xdc80 are lone surrogates, which have no UTF-8 form, and "." is empty
        // once its dot is dropped.
        std::vector<std::wstring> items;
        std::string reason;
    } cases[] = {
        {true, {L"/data", L""}, "AddExcludePaths: argument 1: item 2: an empty path"},
        {true, {L"data"}, "AddExcludePaths: argument 1: item 1: a relative path"},
        {true, {L"/data/\xdcff"}, "AddExcludePaths: argument 1: item 1: a text that is not UTF-8"},
        {false, {L"iso", L"."}, "AddExcludeExtensions: argument 1: item 2: an empty extension"},
        {false, {L"\xdc80iso"}, "AddExcludeExtensions: argument 1: item 1: a text that is not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            if (c.path)
                program.client.AddExcludePaths(c.items);
            else
                program.client.AddExcludeExtensions(c.items);
            // Reached only if the call did not throw. The failure is not fatal, so the remaining
            // cases still run, and the trace above tells which one was taken.
            ADD_FAILURE() << "taken";
        } catch (const RCF::RemoteException& error) {
            // The error id shows that the refusal is an exception thrown by the service code and
            // carried back, not a transport error such as a lost connection.
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
            EXPECT_EQ(error.getErrorString(), "IRpcIgnoreList::" + c.reason);
        }
    }
    // Checked once after all five cases, so it also covers those whose first item was valid:
    // "/data" and "iso" were not queued on their own.
    EXPECT_TRUE(pinCode->Requesters().empty()) << "nothing queued";
}

}  // namespace
}  // namespace ScanningTests
