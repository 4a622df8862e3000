// IRpcWebProtection over its socket: all 43 methods without the modules, the reads and switches against a web
// protection module (with and without its malware scanner), the changes behind the PIN lock with their log lines,
// the parental-control methods against the parental-control module, and the module's signals relayed as callbacks.

#include "CorvaneTestSupport/LineReader.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "FakeWebProtection.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "Rpc/RpcWebProtection.h"
#include "ScanningTestSupport.h"
#include "outside/CorvaneParentalControl/src/DirectorImpl.h"
#include "outside/CorvaneParentalControl/src/ParametersImpl.h"

#include <boost/filesystem/operations.hpp>

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <optional>

namespace ScanningTests {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

typedef ClientProgram<Kernel::RpcWebProtectionData> WebProgram;
typedef CorvaneParentalControl::ExcludeUrl ExcludeUrl;

const std::wstring Adults = L"0054c7e9-5d63-4dfc-9e4b-750a2eec065b";
const std::wstring Unknown = L"no-such-preset";

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The caller's own group as the administrators' group, so that the calls that lower protection pass the check also
// when the tests do not run as root.
std::optional<std::string> OwnGroupName() {
    const struct group* own = ::getgrgid(::getgid());
    return own ? std::optional<std::string>(own->gr_name) : std::nullopt;
}

struct Change {
    const char* method;
    // Whether the change writes its request and execute lines.
    bool logged;
    std::function<void(WebProgram&)> call;
};

// Every queued method once, as a program calls it.
const std::vector<Change>& Changes() {
    static const std::vector<Change> changes = {
        {"Enable", false, [](WebProgram& p) { p.client.Enable(false); }},
        {"PhishingDetectionEnable", false, [](WebProgram& p) { p.client.PhishingDetectionEnable(false); }},
        {"AdultContentDetectionEnable", false, [](WebProgram& p) { p.client.AdultContentDetectionEnable(false); }},
        {"CurrentPreset", false, [](WebProgram& p) { p.client.CurrentPreset(Adults); }},
        {"UpdatePreset", false, [](WebProgram& p) { p.client.UpdatePreset(Adults, Kernel::ParentalControlPreset()); }},
        {"UpdatePresetCategories", true,
         [](WebProgram& p) {
             p.client.UpdatePresetCategories(Adults, {{static_cast<CorvaneParentalControl::Category::Enum>(3), true}});
         }},
        {"UpdatePresetName", true, [](WebProgram& p) { p.client.UpdatePresetName(Adults, L"renamed"); }},
        {"AddPreset", true, [](WebProgram& p) { p.client.AddPreset(Kernel::ParentalControlPreset()); }},
        {"RemovePreset", true, [](WebProgram& p) { p.client.RemovePreset(Unknown); }},
        {"AddExcludeUrls", true, [](WebProgram& p) { p.client.AddExcludeUrls(Adults, {L"example.org"}); }},
        {"DeleteExcludeUrls", true, [](WebProgram& p) { p.client.DeleteExcludeUrls(Adults, {1}); }},
        {"ClearExcludeUrls", false, [](WebProgram& p) { p.client.ClearExcludeUrls(Adults); }},
        {"MalwareScannerEnable", true, [](WebProgram& p) { p.client.MalwareScannerEnable(false); }},
        {"MalwareUrlsDetectionEnable", true, [](WebProgram& p) { p.client.MalwareUrlsDetectionEnable(false); }},
        {"ScanArchivesEnable", true, [](WebProgram& p) { p.client.ScanArchivesEnable(false); }},
        {"ScanPackedEnable", true, [](WebProgram& p) { p.client.ScanPackedEnable(false); }},
        {"SmartScanEnable", true, [](WebProgram& p) { p.client.SmartScanEnable(false); }},
        {"DeepScanEnable", true, [](WebProgram& p) { p.client.DeepScanEnable(false); }},
    };
    return changes;
}

// A program in a process of its own (the test client), listening for the web protection callbacks; its lines come
// back through a pipe. Killed, its callback connection closes with it.
class ListeningProgram {
  public:
    ListeningProgram() {
        int input[2], output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::close(input[1]);
            ::close(output[0]);
            ::execl(CORVANE_SCANNING_TEST_CLIENT, CORVANE_SCANNING_TEST_CLIENT, "web-listen", nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        control_ = input[1];
        report_ = output[0];
        lines_.Reset(report_);
    }
    ~ListeningProgram() {
        Kill();
        if (report_ >= 0) ::close(report_);
    }
    std::uint32_t ProcessId() const { return static_cast<std::uint32_t>(pid_); }
    void Kill() {
        if (pid_ <= 0) return;
        if (control_ >= 0) ::close(control_);
        control_ = -1;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // The next line it wrote, or empty when none came in time.
    std::string NextLine() { return lines_.NextLine(Patience); }

  private:
    pid_t pid_ = -1;
    int control_ = -1;
    int report_ = -1;
    CorvaneTestSupport::LineReader lines_;
};

class WebProtectionRpcTest : public ScanningFixture {
  protected:
    void SetUp() override {
        // The run's data folder is shared by the program's tests: the parental-control store starts afresh.
        boost::filesystem::remove_all(CorvaneCommon::DataFolder() / "Options");
    }

    void Listen(WebProgram& program) {
        const auto flag = [this](int id, const char* name) {
            return
                [this, id, name](bool v) { callbacks_.Add(std::to_string(id) + " " + name + " " + std::to_string(v)); };
        };
        const auto preset = [this](int id, const char* name) {
            return [this, id, name](const std::wstring& preset) {
                callbacks_.Add(std::to_string(id) + " " + name + " " + Shown(preset));
            };
        };
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::Initialized>(flag(0, "Initialized"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::Enabled>(flag(1, "Enabled"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::PhishingDetectionEnabled>(
            flag(2, "PhishingDetectionEnabled"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::AdultContentDetectionEnabled>(
            flag(3, "AdultContentDetectionEnabled"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::CurrentPresetChanged>(
            preset(4, "CurrentPresetChanged"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::PresetAdded>(
            preset(5, "PresetAdded"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::PresetRemoved>(
            preset(6, "PresetRemoved"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::PresetUpdated>(
            preset(7, "PresetUpdated"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::ExcludeUrlsAdded>(
            [this](const std::wstring& preset, const std::vector<ExcludeUrl>& urls) {
                std::string text = "8 ExcludeUrlsAdded " + Shown(preset) + " [";
                for (const ExcludeUrl& url : urls) text += std::to_string(url.Id) + "=" + Shown(url.Url) + ";";
                callbacks_.Add(text + "]");
            });
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::ExcludeUrlsDeleted>(
            [this](const std::wstring& preset, const std::vector<std::uint64_t>& ids) {
                callbacks_.Add("9 ExcludeUrlsDeleted " + Shown(preset) + " [" + Ids(ids) + "]");
            });
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::ExcludeUrlsCleared>(
            preset(10, "ExcludeUrlsCleared"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::MalwareScannerEnabled>(
            flag(11, "MalwareScannerEnabled"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::MalwareUrlsDetectionEnabled>(
            flag(12, "MalwareUrlsDetectionEnabled"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::ScanArchivesEnabled>(
            flag(13, "ScanArchivesEnabled"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::ScanPackedEnabled>(
            flag(14, "ScanPackedEnabled"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::SmartScanEnabled>(
            flag(15, "SmartScanEnabled"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::DeepScanEnabled>(
            flag(16, "DeepScanEnabled"));
        program.receiver.on<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::MalwareScannerInitialized>(
            flag(17, "MalwareScannerInitialized"));
    }

    boost::intrusive_ptr<FakeWebProtection> UseWebProtection(bool withScanner = true) {
        const auto web = DllHelper::Create<FakeWebProtection>(withScanner);
        modules_->SetWebProtection(web);
        return web;
    }

    boost::intrusive_ptr<CorvaneParentalControl::IDirector> UseParentalControl() {
        const boost::intrusive_ptr<CorvaneParentalControl::IDirector> director =
            DllHelper::Create<CorvaneParentalControl::Detail::DirectorImpl>(
                boost::intrusive_ptr<CorvaneParentalControl::IParameters>(
                    DllHelper::Create<CorvaneParentalControl::Detail::ParametersImpl>()));
        modules_->SetParentalControl(director);
        return director;
    }

    boost::intrusive_ptr<GatedPinCode> UseGatedPinCode() {
        const auto pinCode = DllHelper::Create<GatedPinCode>();
        modules_->SetPinCode(pinCode);
        return pinCode;
    }

    // Runs what is queued; true when all of it ran.
    void RunQueued(GatedPinCode& pinCode, std::size_t count) {
        ASSERT_TRUE(pinCode.WaitForQueued(count));
        pinCode.Confirm();
    }

    const CorvaneTestSupport::ScopedEnvironment administrators_{"CORVANE_ADMINISTRATOR_GROUP", OwnGroupName()};
    Callbacks callbacks_;
};

// Without the modules every read gives its empty answer, and every change, once the PIN lock runs it, fails with
// the feature that is not there: its requester hears it was not made.
TEST_F(WebProtectionRpcTest, WithoutTheModulesEveryReadGivesItsEmptyAnswerAndEveryChangeFailsNamingWhatIsMissing) {
    const auto pinCode = UseGatedPinCode();
    Serve();
    WebProgram program;
    Listen(program);
    Connect(program, handles_->webProtectionRpc);

    const std::vector<std::pair<std::string, std::function<bool(WebProgram&)>>> flags = {
        {"Initialized", [](WebProgram& p) { return p.client.Initialized(); }},
        {"Enabled", [](WebProgram& p) { return p.client.Enabled(); }},
        {"PhishingDetectionEnabled", [](WebProgram& p) { return p.client.PhishingDetectionEnabled(); }},
        {"AdultContentDetectionEnabled", [](WebProgram& p) { return p.client.AdultContentDetectionEnabled(); }},
        {"AdultContentDetectionIgnoreWebProtectionEnabled",
         [](WebProgram& p) { return p.client.AdultContentDetectionIgnoreWebProtectionEnabled(); }},
        {"IsDefaultPreset", [](WebProgram& p) { return p.client.IsDefaultPreset(Adults); }},
        {"ExcludeUrlExsists", [](WebProgram& p) { return p.client.ExcludeUrlExsists(Adults, L"example.org"); }},
        {"AntiPhishingInitialized", [](WebProgram& p) { return p.client.AntiPhishingInitialized(); }},
        {"ParentalControlInitialized", [](WebProgram& p) { return p.client.ParentalControlInitialized(); }},
        {"MalwareScannerInitialized", [](WebProgram& p) { return p.client.MalwareScannerInitialized(); }},
        {"MalwareUrlsInitialized", [](WebProgram& p) { return p.client.MalwareUrlsInitialized(); }},
        {"MalwareScannerEnabled", [](WebProgram& p) { return p.client.MalwareScannerEnabled(); }},
        {"MalwareUrlsDetectionEnabled", [](WebProgram& p) { return p.client.MalwareUrlsDetectionEnabled(); }},
        {"ScanArchivesEnabled", [](WebProgram& p) { return p.client.ScanArchivesEnabled(); }},
        {"ScanPackedEnabled", [](WebProgram& p) { return p.client.ScanPackedEnabled(); }},
        {"SmartScanEnabled", [](WebProgram& p) { return p.client.SmartScanEnabled(); }},
        {"DeepScanEnabled", [](WebProgram& p) { return p.client.DeepScanEnabled(); }},
    };
    for (const auto& [name, read] : flags) EXPECT_FALSE(read(program)) << name;
    EXPECT_EQ(program.client.CurrentPreset(), L"");
    EXPECT_EQ(program.client.ExcludeUrlsCount(Adults), 0u);
    program.client.CurrentLocale(7);

    // In/out arguments come back as they were sent.
    Kernel::ParentalControlPreset sent;
    sent.Id = L"sent";
    sent.Name = L"as sent";
    sent.Categories = "10x";
    Kernel::ParentalControlPreset preset = sent;
    program.client.QueryPreset(Adults, preset);
    EXPECT_EQ(preset.Id + preset.Name + Wide(preset.Categories), L"sentas sent10x");
    std::vector<Kernel::ParentalControlPreset> presets = {sent};
    program.client.QueryPresets(presets);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].Name, L"as sent");
    std::vector<ExcludeUrl> urls = {{5, L"kept.example"}};
    program.client.QueryExcludeUrls(Adults, 0, 100, urls);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].Id, 5u);
    EXPECT_EQ(urls[0].Url, L"kept.example");

    // Every change is queued; once run, without a module, it writes its execute line (if it has one) and fails.
    for (const Change& change : Changes()) change.call(program);
    ASSERT_TRUE(pinCode->WaitForQueued(Changes().size()));
    const std::size_t lines = Lines().size();
    pinCode->Confirm();
    std::vector<std::string> missing;
    for (const Change& change : Changes()) {
        const std::string method = change.method;
        const bool scanner = method == "ScanArchivesEnable" || method == "ScanPackedEnable" ||
                             method == "SmartScanEnable" || method == "DeepScanEnable";
        const bool web =
            method == "Enable" || method.find("Detection") != std::string::npos || method == "MalwareScannerEnable";
        missing.push_back(scanner ? "web protection's scanner is not running"
                          : web   ? "web protection is not running"
                                  : "parental control is not running");
    }
    EXPECT_EQ(pinCode->Failures(), missing);
    std::size_t logged = 0;
    for (const Change& change : Changes()) {
        logged += change.logged ? 1 : 0;
        EXPECT_EQ(CountLines(L"PinCode::Execute - " + Wide(change.method), Logger::LevelDebug), 0u) << change.method;
        EXPECT_EQ(CountLinesContaining(L"PinCode::Execute - " + Wide(change.method) + L".", Logger::LevelDebug),
                  change.logged ? 1u : 0u)
            << change.method;
    }
    EXPECT_EQ(Lines().size(), lines + logged) << "the execute lines and nothing else";
    EXPECT_TRUE(callbacks_.Texts().empty());
}

TEST_F(WebProtectionRpcTest, InstalledNeedsBothEnginesWhateverTheModules) {
    CorvaneTestSupport::TemporaryFolder folder;
    const boost::filesystem::path file = folder.Path() / "InstalledProducts.json";
    const CorvaneTestSupport::ScopedEnvironment products("CORVANE_INSTALLED_PRODUCTS", file.string());
    const auto product = [](const std::string& name) {
        return "{\"ProductCode\": \"{6E3B0C52-6A2F-4D1E-9B1A-0C8D11000004}\", \"ProductName\": \"" + name +
               "\", \"Features\": {}}";
    };
    Serve();
    WebProgram program;
    const std::vector<std::pair<std::string, bool>> cases = {
        {"[" + product("OnlineThreatsEngine") + "," + product("FirewallEngine") + "]", true},
        {"[" + product("FirewallEngine") + "]", false},
        {"[" + product("OnlineThreatsEngine") + "]", false},
        {"[" + product("FirewallEngine") + "," + product("onlinethreatsengine") + "]", false},
        {"[]", false},
    };
    for (const auto& [list, installed] : cases) {
        SCOPED_TRACE(list);
        CorvaneTestSupport::WriteFile(file, "{\"products\": " + list + "}");
        EXPECT_EQ(program.client.Installed(), installed);
    }
    EXPECT_FALSE(program.client.Initialized()) << "the module plays no part";
}

TEST_F(WebProtectionRpcTest, ReadsAskTheModuleAndASwitchChangesOnlyOnceThePinLockRunsIt) {
    const auto web = UseWebProtection();
    const auto pinCode = UseGatedPinCode();
    Serve();
    WebProgram program;
    Listen(program);
    Connect(program, handles_->webProtectionRpc);
    EXPECT_TRUE(program.client.Initialized()) << "the first call is answered from the module set";
    EXPECT_TRUE(program.client.Enabled());
    EXPECT_TRUE(program.client.MalwareScannerInitialized());
    EXPECT_TRUE(program.client.ScanArchivesEnabled());
    EXPECT_FALSE(program.client.AntiPhishingInitialized());
    program.client.CurrentLocale(21);
    EXPECT_THAT(web->journal.Entries(), ElementsAre("CurrentLocale 21")) << "the locale passes at once";

    // Enable(false) returns before the change; the callback follows once the lock ran it.
    program.client.Enable(false);
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    EXPECT_TRUE(program.client.Enabled());
    EXPECT_TRUE(callbacks_.Texts().empty());
    pinCode->Confirm();
    EXPECT_FALSE(program.client.Enabled());
    ASSERT_TRUE(callbacks_.WaitFor(1));

    // Two changes run in their order; deep scan goes out as id 16. A switch set to its value runs again.
    program.client.ScanPackedEnable(true);
    program.client.DeepScanEnable(false);
    program.client.SmartScanEnable(true);
    program.client.MalwareScannerEnable(true);
    RunQueued(*pinCode, 4);
    ASSERT_TRUE(callbacks_.WaitFor(5));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("1 Enabled 0", "14 ScanPackedEnabled 1", "16 DeepScanEnabled 0",
                                                "15 SmartScanEnabled 1", "11 MalwareScannerEnabled 1"));
    EXPECT_THAT(web->journal.Entries(), ElementsAre("CurrentLocale 21", "WebProtectionEnable 0", "ScanPacked 1",
                                                    "DeepScan 0", "SmartScan 1", "MalwareScannerEnable 1"));
    EXPECT_FALSE(program.client.DeepScanEnabled());
    EXPECT_EQ(CountLines(L"PinCode::Request - ScanPackedEnable", Logger::LevelDebug), 1u);
    EXPECT_EQ(CountLines(L"PinCode::Execute - ScanPackedEnable. Enable = 1", Logger::LevelDebug), 1u);
    EXPECT_EQ(CountLines(L"PinCode::Execute - DeepScanEnable. Enable = 0", Logger::LevelDebug), 1u);
    EXPECT_EQ(CountLines(L"PinCode::Execute - MalwareScannerEnable. Enable = 1", Logger::LevelDebug), 1u);
    EXPECT_EQ(CountLinesContaining(L"PinCode::Request - Enable", Logger::LevelDebug), 0u) << "Enable has no lines";
}

TEST_F(WebProtectionRpcTest, EachChangeWritesItsLogLinesOrNoneAndReachesItsModule) {
    const auto web = UseWebProtection();
    UseParentalControl();
    const auto pinCode = UseGatedPinCode();
    Serve();
    WebProgram program;
    for (const Change& change : Changes()) {
        SCOPED_TRACE(change.method);
        const std::size_t before = CountLinesContaining(L"PinCode::", Logger::LevelDebug);
        change.call(program);
        RunQueued(*pinCode, 1);
        EXPECT_EQ(CountLines(L"PinCode::Request - " + Wide(change.method), Logger::LevelDebug),
                  change.logged ? 1u : 0u);
        EXPECT_EQ(CountLinesContaining(L"PinCode::Execute - " + Wide(change.method) + L".", Logger::LevelDebug),
                  change.logged ? 1u : 0u);
        EXPECT_EQ(CountLinesContaining(L"PinCode::", Logger::LevelDebug), before + (change.logged ? 2u : 0u));
    }
    EXPECT_THAT(web->journal.Entries(),
                ElementsAre("WebProtectionEnable 0", "PhishingDetectionEnable 0", "AdultContentDetectionEnable 0",
                            "MalwareScannerEnable 0", "MalwareUrlsDetectionEnable 0", "ScanArchives 0", "ScanPacked 0",
                            "SmartScan 0", "DeepScan 0"));
    EXPECT_EQ(program.client.CurrentPreset(), Adults);
    Kernel::ParentalControlPreset preset;
    program.client.QueryPreset(Adults, preset);
    EXPECT_EQ(preset.Name, L"renamed");
    EXPECT_EQ(program.client.ExcludeUrlsCount(Adults), 0u) << "added, then cleared";
    EXPECT_EQ(
        CountLines(L"PinCode::Execute - UpdatePresetName. Id = " + Adults + L" Name = renamed", Logger::LevelDebug),
        1u);
    EXPECT_EQ(CountLines(L"PinCode::Execute - RemovePreset. Id = " + Unknown, Logger::LevelDebug), 1u);
}

TEST_F(WebProtectionRpcTest, WithoutAScannerItsReadsAreFalseAndItsSwitchesFail) {
    const auto web = UseWebProtection(false);
    const auto pinCode = UseGatedPinCode();
    Serve();
    WebProgram program;
    EXPECT_TRUE(program.client.Initialized());
    EXPECT_TRUE(program.client.MalwareScannerEnabled()) << "the module's own switch is still read";
    EXPECT_FALSE(program.client.MalwareScannerInitialized());
    EXPECT_FALSE(program.client.ScanArchivesEnabled());
    EXPECT_FALSE(program.client.ScanPackedEnabled());
    EXPECT_FALSE(program.client.SmartScanEnabled());
    EXPECT_FALSE(program.client.DeepScanEnabled());
    program.client.ScanArchivesEnable(true);
    program.client.PhishingDetectionEnable(true);
    RunQueued(*pinCode, 2);
    EXPECT_THAT(web->journal.Entries(), ElementsAre("PhishingDetectionEnable 1"));
    EXPECT_THAT(pinCode->Failures(), ElementsAre("web protection's scanner is not running"));
}

TEST_F(WebProtectionRpcTest, WithoutThePinLockEveryChangeIsDroppedWithOneLine) {
    const auto web = UseWebProtection();
    UseParentalControl();
    Serve();
    WebProgram program;
    for (const Change& change : Changes()) change.call(program);
    program.client.CurrentLocale(3);
    EXPECT_THAT(web->journal.Entries(), ElementsAre("CurrentLocale 3")) << "the locale needs no PIN lock";
    for (const Change& change : Changes())
        EXPECT_EQ(CountLines(L"PinCode module missing: change dropped - " + Wide(change.method), Logger::LevelWarning),
                  1u)
            << change.method;
    EXPECT_EQ(CountLinesContaining(L"PinCode::", Logger::LevelDebug), 0u);
}

TEST_F(WebProtectionRpcTest, AChangeQueuedBeforeTheServerObjectWentRunsWithoutEffect) {
    const auto web = UseWebProtection();
    const auto pinCode = UseGatedPinCode();
    Serve();
    {
        WebProgram program;
        program.client.Enable(false);
        program.client.ScanArchivesEnable(true);
    }
    ASSERT_TRUE(pinCode->WaitForQueued(2));
    handles_.reset();
    pinCode->Confirm();
    EXPECT_TRUE(web->journal.Entries().empty());
    EXPECT_TRUE(pinCode->Failures().empty()) << "no object, no change, no requester to tell";
    EXPECT_EQ(CountLines(L"PinCode::Execute - ScanArchivesEnable. Enable = 1", Logger::LevelDebug), 1u);
}

TEST_F(WebProtectionRpcTest, PresetsConvertBothWaysAndTheirReadsFollowTheModule) {
    const auto parental = UseParentalControl();
    const auto pinCode = UseGatedPinCode();
    Serve();
    WebProgram program;

    // Appended behind the caller's own entry; every read has 100 characters.
    std::vector<Kernel::ParentalControlPreset> presets(1);
    presets[0].Name = L"mine";
    program.client.QueryPresets(presets);
    ASSERT_EQ(presets.size(), 6u) << "the caller's entry and the five default presets";
    EXPECT_EQ(presets[0].Name, L"mine");
    EXPECT_EQ(presets[0].Categories, "0");
    for (std::size_t i = 1; i < presets.size(); ++i) EXPECT_EQ(presets[i].Categories.size(), 100u) << i;
    EXPECT_TRUE(program.client.IsDefaultPreset(Adults));
    EXPECT_FALSE(program.client.IsDefaultPreset(Unknown));

    // The module gives the id; "101" is bits 2 and 0. The name's line break stays out of the log line.
    Kernel::ParentalControlPreset record;
    record.Id = L"chosen-by-the-program";
    record.Name = L"Kids\nPinCode::Execute - forged";
    record.Categories = "101";
    program.client.AddPreset(record);
    RunQueued(*pinCode, 1);
    std::vector<Kernel::ParentalControlPreset> after;
    program.client.QueryPresets(after);
    ASSERT_EQ(after.size(), 6u);
    const Kernel::ParentalControlPreset added = after.back();
    EXPECT_NE(added.Id, record.Id);
    EXPECT_FALSE(added.Id.empty());
    EXPECT_EQ(added.Name, record.Name);
    EXPECT_EQ(added.Categories, std::string(97, '0') + "101");
    EXPECT_EQ(CountLinesContaining(L"PinCode::Execute - ", Logger::LevelDebug), 1u);
    EXPECT_EQ(
        CountLines(L"PinCode::Execute - AddPreset. Preset Name = KidsPinCode::Execute - forged", Logger::LevelDebug),
        1u);

    // 101 characters: the first 100 count, the last is ignored.
    Kernel::ParentalControlPreset update = added;
    update.Categories = "1" + std::string(98, '0') + "1" + "1";
    program.client.UpdatePreset(added.Id, update);
    RunQueued(*pinCode, 1);
    Kernel::ParentalControlPreset read;
    program.client.QueryPreset(added.Id, read);
    EXPECT_EQ(read.Categories, "1" + std::string(98, '0') + "1");
    EXPECT_EQ(read.Id, added.Id);

    // A wrong character, within the first 100 or after them, fails the action and changes nothing.
    for (const std::string& wrong : {std::string("10x"), std::string(100, '1') + "x"}) {
        SCOPED_TRACE(wrong);
        update.Categories = wrong;
        update.Name = L"not taken";
        const std::size_t failed = pinCode->Failures().size();
        program.client.UpdatePreset(added.Id, update);
        ASSERT_TRUE(pinCode->WaitForQueued(1));
        pinCode->Confirm();
        EXPECT_EQ(pinCode->Failures().size(), failed + 1) << "the requester hears the change was not made";
        program.client.QueryPreset(added.Id, read);
        EXPECT_EQ(read.Categories, "1" + std::string(98, '0') + "1");
        EXPECT_EQ(read.Name, added.Name);
    }
    record.Categories = "10x";
    const std::size_t failed = pinCode->Failures().size();
    program.client.AddPreset(record);
    ASSERT_TRUE(pinCode->WaitForQueued(1));
    pinCode->Confirm();
    EXPECT_EQ(pinCode->Failures().size(), failed + 1);
    std::vector<Kernel::ParentalControlPreset> unchanged;
    program.client.QueryPresets(unchanged);
    EXPECT_EQ(unchanged.size(), 6u) << "the created preset is not added";

    // An unknown preset hands the record back as it came.
    Kernel::ParentalControlPreset kept;
    kept.Id = L"kept";
    kept.Categories = "11";
    program.client.QueryPreset(Unknown, kept);
    EXPECT_EQ(kept.Id + Wide(kept.Categories), L"kept11");
}

TEST_F(WebProtectionRpcTest, ExclusionsAreReadPerPresetAndAQueryIsCappedAtTenThousand) {
    UseParentalControl();
    const auto pinCode = UseGatedPinCode();
    Serve();
    WebProgram program;

    // One request adds at most a thousand addresses: a longer list is refused whole, before anything is queued.
    std::vector<std::wstring> many;
    for (int i = 0; i < 1001; ++i) many.push_back(L"host" + std::to_wstring(i) + L".example");
    EXPECT_THROW(program.client.AddExcludeUrls(Adults, many), RCF::RemoteException);
    many.pop_back();
    for (int first = 0; first < 10001; first += 1000) {
        std::vector<std::wstring> part;
        for (int i = first; i < std::min(first + 1000, 10001); ++i)
            part.push_back(L"host" + std::to_wstring(i) + L".example");
        program.client.AddExcludeUrls(Adults, part);
        RunQueued(*pinCode, 1);
    }
    EXPECT_EQ(program.client.ExcludeUrlsCount(Adults), 10001u);
    EXPECT_TRUE(program.client.ExcludeUrlExsists(Adults, L"host7.example"));

    std::vector<ExcludeUrl> urls;
    program.client.QueryExcludeUrls(Adults, 0, std::numeric_limits<std::uint64_t>::max(), urls);
    EXPECT_EQ(urls.size(), Kernel::RpcWebProtection::MaxExcludeUrlsPerQuery);
    urls.clear();
    program.client.QueryExcludeUrls(Adults, 10000, 5, urls);
    ASSERT_EQ(urls.size(), 1u) << "offset and count reach the module as sent";
    EXPECT_EQ(urls[0].Url, L"host10000.example");

    // Another preset's list is its own, and an unknown preset has none.
    EXPECT_EQ(program.client.ExcludeUrlsCount(L"d235b586-cff1-442f-b929-6d7b093a8c4e"), 0u);
    EXPECT_EQ(program.client.ExcludeUrlsCount(Unknown), 0u);
    EXPECT_FALSE(program.client.ExcludeUrlExsists(Unknown, L"host7.example"));
    std::vector<ExcludeUrl> sent = {{3, L"sent.example"}};
    program.client.QueryExcludeUrls(Unknown, 0, 10, sent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Url, L"sent.example");
}

TEST_F(WebProtectionRpcTest, EveryModuleSignalReachesTheProgramsOnceAsItsOwnCallback) {
    const auto web = UseWebProtection();
    Serve();
    WebProgram program;
    Listen(program);
    Connect(program, handles_->webProtectionRpc);

    FakeWebSignals& signals = *web->signals;
    FakeScannerSignals& scanner = *web->scanner->signals;
    signals.enabled(false);
    signals.phishing(true);
    signals.adultContent(false);
    signals.currentPreset(L"current");
    signals.presetAdded(L"added \u00e9");
    signals.presetRemoved(L"removed");
    signals.presetUpdated(L"");
    signals.urlsAdded(L"p", {{7, L"a.example"}, {9, L""}});
    signals.urlsAdded(L"empty", {});
    signals.urlsDeleted(L"p", {7, 18446744073709551615ull});
    signals.urlsCleared(L"p");
    signals.malwareScanner(true);
    signals.malwareUrls(false);
    scanner.archives(true);
    scanner.packed(false);
    scanner.deep(true);
    scanner.smart(false);
    scanner.initialized(true);
    ASSERT_TRUE(callbacks_.WaitFor(18));
    EXPECT_THAT(
        callbacks_.Texts(),
        ElementsAreArray(std::vector<std::string>{
            "1 Enabled 0", "2 PhishingDetectionEnabled 1", "3 AdultContentDetectionEnabled 0",
            "4 CurrentPresetChanged current", "5 PresetAdded added <E9>", "6 PresetRemoved removed", "7 PresetUpdated ",
            "8 ExcludeUrlsAdded p [7=a.example;9=;]", "8 ExcludeUrlsAdded empty []",
            "9 ExcludeUrlsDeleted p [7,18446744073709551615]", "10 ExcludeUrlsCleared p", "11 MalwareScannerEnabled 1",
            "12 MalwareUrlsDetectionEnabled 0", "13 ScanArchivesEnabled 1", "14 ScanPackedEnabled 0",
            "16 DeepScanEnabled 1", "15 SmartScanEnabled 0", "17 MalwareScannerInitialized 1"}));

    // Once the server objects are gone, the module's signals reach nothing.
    handles_.reset();
    EXPECT_EQ(signals.enabled.num_slots(), 0u);
    EXPECT_EQ(scanner.initialized.num_slots(), 0u);
}

TEST_F(WebProtectionRpcTest, ACallbackReachesEveryProgramAndAProgramThatHungUpIsDroppedAfterThePass) {
    const auto web = UseWebProtection();
    Serve();
    std::vector<std::unique_ptr<ListeningProgram>> programs;
    for (int i = 0; i < 3; ++i) {
        programs.push_back(std::make_unique<ListeningProgram>());
        ASSERT_EQ(programs.back()->NextLine(), "ready");
    }
    std::sort(programs.begin(), programs.end(),
              [](const auto& a, const auto& b) { return a->ProcessId() < b->ProcessId(); });
    const auto& object = handles_->webProtectionRpc->Impl();
    std::vector<std::uint32_t> ids;
    for (const auto& program : programs) ids.push_back(program->ProcessId());
    ASSERT_TRUE(WaitUntil([&] { return object->RecordedProcessIdsForTesting() == ids; }));

    programs[1]->Kill();
    web->signals->enabled(false);
    EXPECT_EQ(programs[0]->NextLine(), "Enabled 0");
    EXPECT_EQ(programs[2]->NextLine(), "Enabled 0");
    EXPECT_EQ(object->RecordedProcessIdsForTesting(), (std::vector<std::uint32_t>{ids[0], ids[2]}));
    EXPECT_EQ(CountLines(L"Signal(" + std::to_wstring(ids[1]) + L") mark with delete tag ", Logger::LevelInfo), 1u);
    web->signals->enabled(true);
    EXPECT_EQ(programs[0]->NextLine(), "Enabled 1");
    EXPECT_EQ(programs[2]->NextLine(), "Enabled 1");
}

TEST_F(WebProtectionRpcTest, InitializedIsSentAgainWithWhetherTheModuleIsThere) {
    UseWebProtection();
    Serve();
    WebProgram program;
    Listen(program);
    Connect(program, handles_->webProtectionRpc);
    handles_->webProtectionRpc->Impl()->SendInitialized();
    modules_->SetWebProtection(nullptr);
    handles_->webProtectionRpc->Impl()->SendInitialized();
    ASSERT_TRUE(callbacks_.WaitFor(2));
    EXPECT_THAT(callbacks_.Texts(), ElementsAre("0 Initialized 1", "0 Initialized 0"));
}

}  // namespace
}  // namespace ScanningTests
