#include "DirectorImpl.h"

#include "CorvaneCommon/ComponentId.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "PlatformSoap/Soap.h"
#include "StringHelper/StringHelper.h"
#include "UpdateServerPlatform.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/scope_exit.hpp>

#include <cwctype>

namespace CorvaneApplicationUpdater {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneApplicationUpdater";

using CorvaneUpdaterKernel::ComponentId;

// The components looked up as installed, in this order.
const ComponentId::Enum InstalledLookups[] = {ComponentId::AntimalwareEngine,   ComponentId::FirewallEngine,
                                              ComponentId::OnlineThreatsEngine, ComponentId::AntispamEngine,
                                              ComponentId::AvcEngine,           ComponentId::CorvaneInstaller};

constexpr std::size_t MaximumNotes = 4096;
constexpr std::size_t MaximumUrl = 2048;

bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// Text from the services made fit for the log: control characters removed, cut to 200 characters.
std::wstring LogSafe(const std::wstring& text) {
    std::wstring safe;
    for (const wchar_t c : text) {
        if (safe.size() >= 200) break;
        if (!IsControl(c)) safe += c;
    }
    return safe;
}

// Notes reach the programs' windows: cut to 4,096 characters, control characters other than line feed and tab
// removed.
std::wstring CleanNotes(const std::wstring& notes) {
    std::wstring clean;
    for (const wchar_t c : notes.substr(0, MaximumNotes))
        if (!IsControl(c) || c == L'\n' || c == L'\t') clean += c;
    return clean;
}

// The programs open the update address (the tray starts the web installer with it): only an https address of at
// most 2,048 characters without white space or control characters.
bool IsAcceptableUrl(const std::wstring& url) {
    if (url.size() > MaximumUrl || url.compare(0, 8, L"https://") != 0 || url.size() == 8) return false;
    for (const wchar_t c : url)
        if (IsControl(c) || std::iswspace(c)) return false;
    return true;
}

std::wstring Diagnostic() { return StringHelper::ToWide(boost::current_exception_diagnostic_information()); }

}  // namespace

constexpr boost::chrono::milliseconds DirectorImpl::Period;

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                           boost::shared_ptr<const TimeHelper::Clock> clock,
                           boost::shared_ptr<const UpdateServices> services)
    : parameters_(std::move(parameters)),
      clock_(std::move(clock)),
      canceller_(std::make_shared<Platform::Soap::Canceller>()),
      services_(services ? std::move(services) : UpdateServices::Web(canceller_)),
      signals_(DllHelper::Create<SignalsImpl>()) {
    scheduler_ = boost::thread([this] { Schedule(); });
}

DirectorImpl::~DirectorImpl() {
    StopScheduler();
    Stop();
    JoinScheduler();
    Join();
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

void DirectorImpl::Schedule() {
    try {
        for (;;) {
            clock_->Sleep(std::chrono::milliseconds(Period.count()));
            boost::this_thread::interruption_point();
            CheckForNewVersion();
        }
    } catch (const boost::thread_interrupted&) {
    } catch (const std::exception&) {
        CORVANE_LOG(Component, Logger::LevelError, Diagnostic());
    }
}

void DirectorImpl::CheckForNewVersion() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Checking for new application version started");
    bool idle = false;
    if (!busy_.compare_exchange_strong(idle, true)) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Application updater is busy");
        return;
    }
    try {
        boost::lock_guard<boost::mutex> lock(checkMutex_);
        // The previous check has cleared the busy flag and is ending: wait for it rather than leave it running
        // under a director that may be destroyed.
        if (check_.joinable()) check_.join();
        check_ = boost::thread([this] { CheckForNewVersionInternal(); });
    } catch (const std::exception&) {
        // No check thread to clear the flag: later checks must not be refused for ever.
        busy_.store(false);
        CORVANE_LOG(Component, Logger::LevelError, L"couldn't start the check. " << Diagnostic());
    }
}

void DirectorImpl::Stop() {
    // First, so that a web call in progress ends even while another thread waits for the check in Join.
    canceller_->Cancel();
    boost::lock_guard<boost::mutex> lock(checkMutex_);
    if (check_.joinable()) check_.interrupt();
}

void DirectorImpl::Join() {
    boost::lock_guard<boost::mutex> lock(checkMutex_);
    if (check_.joinable()) check_.join();
}

void DirectorImpl::StopScheduler() {
    if (scheduler_.joinable()) scheduler_.interrupt();
}

void DirectorImpl::JoinScheduler() {
    if (scheduler_.joinable() && scheduler_.get_id() != boost::this_thread::get_id()) scheduler_.join();
}

void DirectorImpl::UpdateInfo(boost::intrusive_ptr<IComponents>& components, std::wstring& url) {
    boost::lock_guard<boost::recursive_mutex> lock(updateInfoMutex_);
    url = url_;
    components = components_;
}

bool DirectorImpl::ForceUpdate() { return force_.load(); }

bool DirectorImpl::LastCheckCompleted() { return completed_.load(); }

void DirectorImpl::CheckForNewVersionInternal() {
    BOOST_SCOPE_EXIT_ALL(this) { busy_.store(false); };
    completed_.store(false);
    try {
        const boost::intrusive_ptr<ComponentsImpl> installed = LoadInstalledComponents();
        const boost::intrusive_ptr<ComponentsImpl> server = LoadServerComponents();
        const boost::intrusive_ptr<ComponentsImpl> updates = FindComponentsForUpdate(*installed, *server);
        if (updates->Count() == 0) {
            completed_.store(true);
            CORVANE_LOG(Component, Logger::LevelInfo, L"no new version available");
            return;
        }
        std::wstring url;
        if (!services_->GetVersionInfo(url)) {
            CORVANE_LOG(Component, Logger::LevelError, L"couldn't get version info");
            return;
        }
        completed_.store(true);
        if (!url.empty() && !IsAcceptableUrl(url)) {
            CORVANE_LOG(Component, Logger::LevelError, L"update url refused: " << LogSafe(url));
            url.clear();
        }
        if (url.empty()) {
            CORVANE_LOG(Component, Logger::LevelError, L"couldn't get version info");
            return;
        }
        const bool force = IsForceUpdate(*installed, *server);
        SetUpdateInfo(updates, url, force);
        signals_->newVersionAvailable(updates, url, force);
    } catch (const boost::thread_interrupted&) {
    } catch (const std::exception&) {
        CORVANE_LOG(Component, Logger::LevelError, Diagnostic());
    }
}

boost::intrusive_ptr<ComponentsImpl> DirectorImpl::LoadInstalledComponents() const {
    CORVANE_LOG(Component, Logger::LevelInfo, L"LoadInstalledComponents");
    auto installed = DllHelper::Create<ComponentsImpl>();
    for (const ComponentId::Enum id : InstalledLookups) {
        const auto product = MsiHelper::Product::FindByName(ComponentId::ToString(id));
        if (!product) continue;
        CORVANE_LOG(Component, Logger::LevelInfo, L"Found installed component. Component id=" << id);
        auto component = DllHelper::Create<ComponentImpl>(id);
        component->InstalledVersion(product->Version());
        installed->Add(component);
    }
    return installed;
}

boost::intrusive_ptr<ComponentsImpl> DirectorImpl::LoadServerComponents() const {
    CORVANE_LOG(Component, Logger::LevelInfo, L"loading server components");
    auto server = DllHelper::Create<ComponentsImpl>();
    std::wstring deployPlatform = CorvaneCommon::UpdateServerPlatform::LoadFromFile();
    if (deployPlatform.empty()) deployPlatform = L"prod";
    std::wstring installedVersion;
    if (const auto application = MsiHelper::Product::FindByName(ComponentId::ToString(ComponentId::CorvaneInstaller)))
        installedVersion = MsiHelper::Version::ToString(application->Version());
    std::vector<ServerComponent> records;
    if (!services_->GetComponents(deployPlatform, L"x64", std::wstring(), installedVersion, records))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("couldn't get server components"));
    for (const ServerComponent& record : records) {
        try {
            auto component = DllHelper::Create<ComponentImpl>(ComponentId::FromString(record.Id));
            component->AvailableVersion(MsiHelper::Version::FromString(record.Version));
            if (!record.Notes.empty()) component->Notes(CleanNotes(record.Notes));
            server->Add(component);
        } catch (const ExceptionHelper::Exception&) {
            CORVANE_LOG(
                Component, Logger::LevelError,
                L"Unsupported component id. Id=" << LogSafe(record.Id) << L" version=" << LogSafe(record.Version));
        }
    }
    return server;
}

boost::intrusive_ptr<ComponentsImpl> DirectorImpl::FindComponentsForUpdate(const ComponentsImpl& installed,
                                                                           const ComponentsImpl& server) const {
    auto updates = DllHelper::Create<ComponentsImpl>();
    for (std::uint64_t index = 0; index < installed.Count(); ++index) {
        const auto mine = installed.InternalGet(index);
        const auto offered = server.Find(mine->Id());
        if (!offered || !offered->AvailableVersion() || !mine->InstalledVersion()) continue;
        if (offered->AvailableVersion()->Value() <= mine->InstalledVersion()->Value()) continue;
        auto update = DllHelper::Create<ComponentImpl>(mine->Id());
        update->InstalledVersion(*mine->InstalledVersion());
        update->AvailableVersion(*offered->AvailableVersion());
        if (offered->Notes()) update->Notes(*offered->Notes());
        updates->Add(update);
    }
    return updates;
}

bool DirectorImpl::IsForceUpdate(const ComponentsImpl& installed, const ComponentsImpl& server) const {
    const std::wstring name = ComponentId::ToString(ComponentId::CorvaneInstaller);
    const auto offered = server.Find(ComponentId::CorvaneInstaller);
    if (!offered) CORVANE_LOG(Component, Logger::LevelError, L"Couldn't find server component. Id = " << name);
    if (!offered || !offered->AvailableVersion()) {
        CORVANE_LOG(Component, Logger::LevelError, L"Couldn't get server version");
        return false;
    }
    const auto mine = installed.Find(ComponentId::CorvaneInstaller);
    if (!mine) CORVANE_LOG(Component, Logger::LevelError, L"Couldn't find installed component. Id = " << name);
    if (!mine || !mine->InstalledVersion()) {
        CORVANE_LOG(Component, Logger::LevelError, L"Couldn't get client version");
        return false;
    }
    const MsiHelper::Version serverVersion = *offered->AvailableVersion();
    const MsiHelper::Version clientVersion = *mine->InstalledVersion();
    if (serverVersion == clientVersion) {
        CORVANE_LOG(Component, Logger::LevelInfo,
                    L"server version == client version == " << MsiHelper::Version::ToString(serverVersion));
        return false;
    }
    bool force = false;
    if (!services_->ForceUpdate(MsiHelper::Version::ToString(clientVersion),
                                MsiHelper::Version::ToString(serverVersion), force)) {
        CORVANE_LOG(Component, Logger::LevelError, L"couldn't check for force update");
        return false;
    }
    return force;
}

void DirectorImpl::SetUpdateInfo(const boost::intrusive_ptr<ComponentsImpl>& updates, const std::wstring& url,
                                 bool force) {
    boost::lock_guard<boost::recursive_mutex> lock(updateInfoMutex_);
    CORVANE_LOG(Component, Logger::LevelInfo,
                L"Set update info. Url = " << url << L" ForceUpdate = " << (force ? 1 : 0));
    components_ = updates;
    url_ = url;
    force_.exchange(force);
}

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
