// The module's binding of the firewall library: every entry point bound by its name, the error names and the
// scoped locks.

#include "DllHelper/Dll.h"
#include "ExceptionHelper/Exception.h"
#include "FwFunctions.h"
#include "FwLastErrorText.h"
#include "FwLocks.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

using CorvaneNetworkProtection::Detail::FwFunctions;
using CorvaneNetworkProtection::Detail::FwLastErrorText;

// Calls an entry point with value-initialised arguments (the fake reads none).
template <class Result, class... Arguments>
void CallWithDefaults(const DllHelper::Detail::DllFunction<Result(Arguments...), 0>& function) {
    function(Arguments{}...);
}

class FakeLibrary {
  public:
    explicit FakeLibrary(const char* path) : library(boost::make_shared<DllHelper::Dll>(path)) {
        journal_ = reinterpret_cast<const char* (*)()>(::dlsym(library->Handle(), "FakeFirewallJournal"));
        clear_ = reinterpret_cast<void (*)()>(::dlsym(library->Handle(), "FakeFirewallClear"));
        setLastError_ = reinterpret_cast<void (*)(int)>(::dlsym(library->Handle(), "FakeFirewallSetLastError"));
        clear_();
    }
    std::string Journal() const { return journal_(); }
    void Clear() const { clear_(); }
    void SetLastError(int32_t code) const { setLastError_(code); }

    boost::shared_ptr<DllHelper::Dll> library;

  private:
    const char* (*journal_)() = nullptr;
    void (*clear_)() = nullptr;
    void (*setLastError_)(int) = nullptr;
};

TEST(FirewallBinding, EveryMemberReachesTheEntryPointOfItsName) {
    static_assert(sizeof(FwFunctions) == 141 * sizeof(boost::shared_ptr<void>), "141 entry points and nothing else");
    const FakeLibrary fake(FAKE_FIREWALL_LIBRARY);
    const FwFunctions functions(fake.library);
    struct Entry {
        const char* name;
        std::function<void()> call;
    };
    std::vector<Entry> table;
#define CORVANE_TEST_ENTRY(name) table.push_back({#name, [&] { CallWithDefaults(*functions.name); }});
    CORVANE_FW_POINTER_ENTRY_POINTS(CORVANE_TEST_ENTRY)
    CORVANE_FW_PLAIN_ENTRY_POINTS(CORVANE_TEST_ENTRY)
#undef CORVANE_TEST_ENTRY
    ASSERT_EQ(table.size(), 141u);
    for (const Entry& entry : table) {
        fake.Clear();
        entry.call();
        EXPECT_EQ(fake.Journal(), entry.name);
    }
}

TEST(FirewallBinding, ALibraryWithoutOneEntryPointFailsTheBindingWithItsName) {
    const boost::shared_ptr<DllHelper::Dll> incomplete =
        boost::make_shared<DllHelper::Dll>(FAKE_FIREWALL_INCOMPLETE_LIBRARY);
    try {
        FwFunctions functions(incomplete);
        FAIL() << "bound a library without FwIRule_getCustomValue";
    } catch (const ExceptionHelper::Windows& error) {
        EXPECT_STREQ(error.what(), "FwIRule_getCustomValue");
    }
    try {
        FwFunctions functions{boost::shared_ptr<DllHelper::Dll>()};
        FAIL() << "bound from no library";
    } catch (const ExceptionHelper::Exception& error) {
        EXPECT_STREQ(error.what(), "FwGetLastError");
    }
}

TEST(FirewallBinding, LastErrorsAreNamedOrWrittenAsSignedNumbers) {
    const FakeLibrary fake(FAKE_FIREWALL_LIBRARY);
    const auto functions = boost::make_shared<FwFunctions>(fake.library);
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {static_cast<int32_t>(0x80000009u), "CORE_NOT_INITIALIZED"},
        {static_cast<int32_t>(0x80000000u), "INTERNAL_ERROR"},
        {static_cast<int32_t>(0x80000004u), "CORE_ALREADY_CREATED"},
        {0, "0"},
        {7, "7"},
        {static_cast<int32_t>(0x8000000Au), "-2147483638"},
    };
    for (const auto& test : cases) {
        fake.SetLastError(test.first);
        fake.Clear();
        EXPECT_EQ(FwLastErrorText(functions), test.second);
        EXPECT_EQ(fake.Journal(), "FwGetLastError");
    }
}

TEST(FirewallBinding, AScopedLockUnlocksOnceAndKeepsTheCoreAliveWhileHeld) {
    const FakeLibrary fake(FAKE_FIREWALL_LIBRARY);
    const auto functions = boost::make_shared<FwFunctions>(fake.library);
    int coreHandle = 0;
    boost::shared_ptr<void> core(&coreHandle, [&](void*) { fake.SetLastError(0); });
    try {
        CorvaneNetworkProtection::Detail::SettingsLock lock(core, functions);
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(fake.Journal(), "FwCore_LockSettings FwCore_UnlockSettings");

    const struct {
        std::function<void()> hold;
        const char* journal;
    } pairs[] = {
        {[&] { CorvaneNetworkProtection::Detail::AdaptersLock lock(core, functions); },
         "FwCore_LockAdapters FwCore_UnlockAdapters"},
        {[&] { CorvaneNetworkProtection::Detail::ProfilesLock lock(core, functions); },
         "FwCore_LockProfiles FwCore_UnlockProfiles"},
        {[&] { CorvaneNetworkProtection::Detail::RulesLock lock(core, functions); },
         "FwCore_LockRules FwCore_UnlockRules"},
    };
    for (const auto& pair : pairs) {
        fake.Clear();
        pair.hold();
        EXPECT_EQ(fake.Journal(), pair.journal);
    }

    // Every other holder lets go while the lock is held: the core goes only after the unlock.
    std::vector<std::string> order;
    boost::shared_ptr<void> owned(&coreHandle, [&](void*) { order.push_back("core released " + fake.Journal()); });
    fake.Clear();
    {
        auto lock = std::make_unique<CorvaneNetworkProtection::Detail::RulesLock>(owned, functions);
        owned.reset();
        EXPECT_TRUE(order.empty());
        lock.reset();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"core released FwCore_LockRules FwCore_UnlockRules"}));
}

TEST(FirewallBinding, TheBuiltLibraryIsLoadedFromTheProgramsOwnFolderAndBindsWhole) {
    EXPECT_EQ(DllHelper::LibraryPath("BdFirewallSDK.dll").parent_path(),
              ProcessHelper::Process::ExecutablePath().parent_path());
    const auto library = boost::make_shared<DllHelper::Dll>("BdFirewallSDK.dll");
    const auto functions = boost::make_shared<FwFunctions>(library);

    _FwCallbacks2 callbacks{};
    callbacks.size = sizeof(callbacks);
    void* handle = nullptr;
    ASSERT_EQ((*functions->FwCreate2)(&callbacks, u"Corvane", nullptr, &handle), 1);
    boost::shared_ptr<void> core(handle, [&](void* made) { (*functions->FwCore_Destroy)(made); });
    EXPECT_EQ((*functions->FwCore_Update)(handle), 0);
    EXPECT_EQ(FwLastErrorText(functions), "CORE_NOT_INITIALIZED");
    ASSERT_EQ((*functions->FwCore_Initialize)(handle), 1);
    {
        CorvaneNetworkProtection::Detail::SettingsLock lock(core, functions);
        (*functions->FwCore_setDefaultAction)(handle, FW_ACTION_DENY);
    }
    EXPECT_EQ((*functions->FwCore_Update)(handle), 1);
    EXPECT_EQ((*functions->FwCore_getDefaultAction)(handle), FW_ACTION_DENY);
    void* rule = nullptr;
    EXPECT_EQ((*functions->FwCreateRuleFromTrafficInfo2)(FW_ACTION_ALLOW, 2, nullptr, &rule), 0);
    EXPECT_EQ(FwLastErrorText(functions), "INTERNAL_ERROR");
    core.reset();
}

}  // namespace
