// The browser-protection flag in the user's own store follows the service's web protection.

#include "TrayTestSupport.h"

#include "CorvaneClient/CorvaneCommon/SafeBrowsing.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "PlatformRegistry/Registry.h"

#include <boost/filesystem/operations.hpp>

#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace CorvaneTrayTests {
namespace {

using CorvaneServiceKernel::IRpcWebProtection;

// Reads back the value that the tray and SafeBrowsing::Enable leave in the user's store: 0 while
// web protection is on, 1 while it is off. The store path is looked up anew at each read, and an
// unreadable flag comes back as nullopt, so a test can tell "never written" from a written 0.
class BrowserFlagTest : public TrayTest {
  protected:
    // "ne", or nothing when the store, the key or the value is not there.
    std::optional<std::uint32_t> Flag() {
        if (!boost::filesystem::exists(Platform::Registry::Store::UserPath())) return std::nullopt;
        Platform::Registry::Store store;
        if (store.OpenUser() != 0) return std::nullopt;
        Platform::Registry::Value value;
        if (store.GetValue(L"Software\\AppDataLow\\Software\\corvanebp\\na", L"ne", value) != 0) return std::nullopt;
        // The size check keeps the four byte reads below in bounds.
        if (value.type != Platform::Registry::ValueType::Dword || value.data.size() != 4) return std::nullopt;
        // Least significant byte first: the bytes 01 00 00 00 give 1.
        return std::uint32_t(value.data[0]) | std::uint32_t(value.data[1]) << 8 | std::uint32_t(value.data[2]) << 16 |
               std::uint32_t(value.data[3]) << 24;
    }

    // Declared before configHome_, whose initializer takes its path; destruction runs in reverse,
    // so the folder outlives the variable's override.
    const CorvaneTestSupport::TemporaryFolder config_;
    const CorvaneTestSupport::ScopedEnvironment configHome_{"XDG_CONFIG_HOME", config_.Path().string()};
};

TEST_F(BrowserFlagTest, TheFlagIsWrittenAtEachStartFromTheServicesAnswer) {
    struct Case {
        const char* name;
        bool initialized;
        bool enabled;
        bool client;
        std::uint32_t flag;
    };
    // Module on, off, missing (it answers off), and no client (taken as on).
    const Case cases[] = {{"on", true, true, true, 0}, {"off", true, false, true, 1}, {"missing", false, false, true, 1},
                          {"no client", false, false, false, 0}};
    // One tray serves all the cases: the first opens it, the later ones restart the service under
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_->ClearScripts();
        fake_->Reply<IRpcWebProtection::Method::Initialized>(c.initialized);
        // In the last case this answer is off, which alone would give 1; the expected 0 therefore
        // comes from the missing client.
        fake_->Reply<IRpcWebProtection::Method::Enabled>(c.enabled);
        // A connection whose identification the service closes has no client.
        if (!c.client) fake_->Close<IRpcWebProtection::Method::Identify>();
        if (!tray_) {
            Open();
        } else {
            fake_->Stop();
            // This ping comes while the service is down, so that the tray sees the loss; the one
            // after Start makes it connect anew and write the flag again.
            Ping();
            fake_->Start();
            Ping();
        }
        EXPECT_EQ(Flag(), c.flag);
    }
}

TEST_F(BrowserFlagTest, TheFlagFollowsWebProtectionsNotificationAndNothingIsWrittenBeforeTheService) {
    fake_->Stop();
    Open();
    // Nullopt rather than 0: a tray opened without the service has not stored even a default.
    EXPECT_EQ(Flag(), std::nullopt);
    fake_->Reply<IRpcWebProtection::Method::Enabled>(true);
    fake_->Start();
    Ping();
    EXPECT_EQ(Flag(), 0u);
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::Enabled>(false);
    EXPECT_EQ(Flag(), 1u);
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::Enabled>(true);
    EXPECT_EQ(Flag(), 0u);
}

TEST_F(BrowserFlagTest, AStoreOfAnotherUserOrThatOthersMayWriteIsRefusedAndLogged) {
    // Called directly, without opening the tray, to put a 0 in the store that a refused write must
    // leave alone.
    CorvaneCommon::SafeBrowsing::Enable(true);
    ASSERT_EQ(Flag(), 0u);
    const boost::filesystem::path store = Platform::Registry::Store::UserPath();
    ASSERT_EQ(::chmod(store.c_str(), 0666), 0);
    CorvaneCommon::SafeBrowsing::Enable(false);
    EXPECT_EQ(logger_->Count(4000, L"Couldn't set safe browsing parameters to the registry"), 1u);
    // The mode is put back before the read because Flag() opens the same store. A write that got
    // through would show 1.
    ASSERT_EQ(::chmod(store.c_str(), 0600), 0);
    EXPECT_EQ(Flag(), 0u);
    const passwd* nobody = ::getpwnam("nobody");
    // Giving a file to another user needs root, so for other users, or without that account, the
    // test ends after the mode check.
    if (::geteuid() != 0 || !nobody) return;
    ASSERT_EQ(::chown(store.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    CorvaneCommon::SafeBrowsing::Enable(false);
    // The count runs over the whole test: one line from the mode, one from the owner.
    EXPECT_EQ(logger_->Count(4000, L"Couldn't set safe browsing parameters to the registry"), 2u);
    ASSERT_EQ(::chown(store.c_str(), 0, 0), 0);
    EXPECT_EQ(Flag(), 0u);
}

}  // namespace
}  // namespace CorvaneTrayTests
