#include "DirectorImpl.h"

#include "CorvaneAntiMalwareEngine/IObjectDetails.h"
#include "CorvaneAntiMalwareEngine/IOptions.h"
#include "CorvaneAntiMalwareEngine/IScanner.h"
#include "CorvaneAntiMalwareEngine/ISignals.h"
#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneParentalControl/ISignals.h"
#include "CorvaneWebProtection/IMalwareScannerOptions.h"
#include "DllHelper/DllObject.h"
#include "Error.h"
#include "ExceptionHelper/Exception.h"
#include "Log.h"
#include "MalwareScanner.h"
#include "PlatformHelpers/SystemHelper/SafeModeGuard.h"
#include "StringHelper/LoggedUrl.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <exception>
#include <vector>

namespace CorvaneWebProtection {
namespace Detail {

namespace {

typedef void(ProxyCleanup)();

std::wstring DiagnosticText() { return StringHelper::ToWide(boost::current_exception_diagnostic_information()); }

std::wstring ShownType(const std::string& type) { return type.empty() ? L"null" : StringHelper::ToWide(type); }

std::atomic<std::uint16_t> interceptedPort{80};

}  // namespace

void DirectorImpl::SetInterceptedPortForTesting(std::uint16_t port) { interceptedPort = port; }

DirectorImpl::DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters) : parameters_(parameters) {
    try {
        Construct();
    } catch (const boost::exception&) {
        // The members made so far go with the object; the proxy was not started, so no clean-up is due.
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(boost::current_exception_diagnostic_information()));
    }
}

DirectorImpl::~DirectorImpl() {
    // The proxy's threads call into this object until its clean-up returns: it goes before every member.
    DeInit();
}

void DirectorImpl::Construct() {
    SystemHelper::SafeModeGuard guard("CorvaneWebProtection can't be loaded in safe mode.");
    InitBdpTypes();
    InitSignals();
    InitOptions();
    SetWebProtectionDepencies();
    InitTrustedHosts();
    CreateMalwareUrls();
    CreateMalwareScanner();
    InitInterceptor();
}

void DirectorImpl::InitBdpTypes() {
    CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::InitBdpTypes", Logger::LevelInfo,
                               L"init bd types");
    callbacks_ = _BdpCallbacks{};
    callbacks_.on_message = &DirectorImpl::ScanMessage;
}

void DirectorImpl::InitSignals() {
    CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::InitSignals", Logger::LevelInfo,
                               L"init signals");
    signals_ = DllHelper::Create<Detail::Signals>();
}

void DirectorImpl::InitOptions() {
    CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::InitOptions", Logger::LevelInfo,
                               L"init options");
    options_ = DllHelper::Create<Detail::Options>(signals_);
}

void DirectorImpl::SetWebProtectionDepencies() {
    const char* const function = "CorvaneWebProtection::Detail::DirectorImpl::SetWebProtectionDepencies";
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelInfo, L"set web protection depencies");
    webProtectionEnabled_ = options_->WebProtectionEnabled();
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelInfo, L"web_protection_enabled_ = " << webProtectionEnabled_);
    UpdateFeaturesState();
    ConnectParentalControlSignals();

    const auto handler = [this, function](std::atomic<bool>& target, const wchar_t* name, bool update) {
        return [this, &target, name, update, function](bool value) {
            target.exchange(value);
            CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelInfo, name << value);
            if (update) UpdateFeaturesState();
        };
    };
    enabledConnection_ = signals_->Enabled(handler(webProtectionEnabled_, L"web_protection_enabled_ = ", true));
    phishingDetectionConnection_ = signals_->PhishingDetectionEnabled(
        handler(phishingDetectionEnabled_, L"phishing_detection_enabled_ = ", false));
    adultContentDetectionConnection_ = signals_->AdultContentDetectionEnabled(
        handler(adultContentDetectionEnabled_, L"adult_content_detection_enabled_ = ", false));
    malwareScannerConnection_ =
        signals_->MalwareScannerEnabled(handler(malwareScannerEnabled_, L"malware_scanner_enabled_ = ", false));
    malwareUrlsDetectionConnection_ = signals_->MalwareUrlsDetectionEnabled(
        handler(malwareUrlsDetectionEnabled_, L"malware_urls_detection_enabled_ = ", false));
}

void DirectorImpl::UpdateFeaturesState() {
    const char* const function = "CorvaneWebProtection::Detail::DirectorImpl::UpdateFeaturesState";
    phishingDetectionEnabled_ = options_->PhishingDetectionEnabled();
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelInfo,
                               L"phishing_detection_enabled_ = " << phishingDetectionEnabled_);
    adultContentDetectionEnabled_ = options_->AdultContentDetectionEnabled();
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelInfo,
                               L"adult_content_detection_enabled_ = " << adultContentDetectionEnabled_);
    malwareScannerEnabled_ = options_->MalwareScannerEnabled();
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelInfo, L"malware_scanner_enabled_ = " << malwareScannerEnabled_);
    malwareUrlsDetectionEnabled_ = options_->MalwareUrlsDetectionEnabled();
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelInfo,
                               L"malware_urls_detection_enabled_ = " << malwareUrlsDetectionEnabled_);
}

void DirectorImpl::ConnectParentalControlSignals() {
    const auto parentalControl = parameters_->ParentalControl();
    if (!parentalControl) return;
    const auto source = parentalControl->Signals();
    if (!source) return;
    const boost::intrusive_ptr<Detail::Signals> signals = signals_;
    // A handler runs on the parental-control module's thread: nothing of ours may end that thread, so a subscriber's
    // exception stops here. List arguments are copied first, so a subscriber never sees the module's own list.
    const auto guarded = [](const auto& raise) {
        try {
            raise();
        } catch (const std::exception& error) {
            CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::ConnectParentalControlSignals",
                                       Logger::LevelError, StringHelper::ToWide(error.what()));
        } catch (...) {
            CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::ConnectParentalControlSignals",
                                       Logger::LevelError, L"unknown exception in a parental control handler");
        }
    };
    currentPresetChangedConnection_ = source->CurrentPresetChanged(
        [signals, guarded](const std::wstring& id) { guarded([&] { signals->currentPresetChanged(id); }); });
    presetAddedConnection_ =
        source->PresetAdded([signals, guarded](const std::wstring& id) { guarded([&] { signals->presetAdded(id); }); });
    presetRemovedConnection_ = source->PresetRemoved(
        [signals, guarded](const std::wstring& id) { guarded([&] { signals->presetRemoved(id); }); });
    presetUpdatedConnection_ = source->PresetUpdated(
        [signals, guarded](const std::wstring& id) { guarded([&] { signals->presetUpdated(id); }); });
    excludeUrlsAddedConnection_ = source->ExcludeUrlsAdded(
        [signals, guarded](const std::wstring& id, const std::vector<CorvaneParentalControl::ExcludeUrl>& urls) {
            const std::vector<CorvaneParentalControl::ExcludeUrl> copy = urls;
            guarded([&] { signals->excludeUrlsAdded(id, copy); });
        });
    excludeUrlsDeletedConnection_ =
        source->ExcludeUrlsDeleted([signals, guarded](const std::wstring& id, const std::vector<std::uint64_t>& ids) {
            const std::vector<std::uint64_t> copy = ids;
            guarded([&] { signals->excludeUrlsDeleted(id, copy); });
        });
    excludeUrlsClearedConnection_ = source->ExcludeUrlsCleared(
        [signals, guarded](const std::wstring& id) { guarded([&] { signals->excludeUrlsCleared(id); }); });
}

void DirectorImpl::InitTrustedHosts() { trustedHosts_ = TrustedHosts(TrustedHosts::CloudLookupHost()); }

void DirectorImpl::CreateMalwareUrls() {
    try {
        malwareUrls_ = boost::make_shared<MalwareUrls>();
    } catch (const boost::exception&) {
        CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::CreateMalwareUrls", Logger::LevelError,
                                   DiagnosticText());
    }
}

void DirectorImpl::CreateMalwareScanner() {
    try {
        const auto pool = DllHelper::Create<CorvaneWebProtection::MalwareScanner>(options_->Session());
        malwareScanner_ = pool;
        pool->SetAntiMalwareEngine(parameters_->AntiMalwareEngine());
    } catch (const boost::exception&) {
        CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::CreateMalwareScanner",
                                   Logger::LevelError, DiagnosticText());
    }
}

void DirectorImpl::InitInterceptor() {
    const char* const function = "CorvaneWebProtection::Detail::DirectorImpl::InitInterceptor";
    library_ = boost::make_shared<DllHelper::Dll>(ProxyLibrary);
    std::uint16_t ports[] = {interceptedPort};
    std::uint32_t version = SdkVersion;
    const DllHelper::Detail::DllFunction<decltype(BDP_PROXY_INIT_C)> init(library_, "BDP_PROXY_INIT_C");
    const DllHelper::Detail::DllFunction<decltype(BDP_PROXY_SET_OPTION)> setOption(library_, "BDP_PROXY_SET_OPTION");
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelInfo, L"Setting max body size to " << MaxBodySize << L" bytes");
    const std::uint32_t maxBodySize = MaxBodySize;
    if (const _BdpStatus status = setOption("max_body_size", &maxBodySize); status != BDP_SUCCESS)
        CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelError, L"Couldn't set max body size. Error = " << status);
    const _BdpStatus status = init(&interface_, this, &callbacks_, &version, ports, 1);
    if (status != BDP_SUCCESS) {
        CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelError, L"Could not initialize http interceptor");
        Error::CheckError(status);
    }
    interceptorStarted_ = true;
    if (version != SdkVersion)
        CORVANE_WEB_PROTECTION_LOG(
            function, Logger::LevelInfo,
            L"Different SDK interfaces. Proxy version is " << version << L" , and required is " << SdkVersion);
}

void DirectorImpl::DeInit() {
    if (!interceptorStarted_) return;
    try {
        const DllHelper::Detail::DllFunction<ProxyCleanup> cleanup(library_, "BDP_PROXY_CLEANUP_C");
        cleanup();
    } catch (const boost::exception&) {
        CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::DeInit", Logger::LevelError,
                                   DiagnosticText());
    }
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

boost::intrusive_ptr<IOptions> DirectorImpl::Options() { return options_; }

void DirectorImpl::StartMalwareUrlsUpdater() {
    if (malwareUrls_) malwareUrls_->StartUpdater();
}

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> DirectorImpl::AntiMalwareEngine() {
    return parameters_->AntiMalwareEngine();
}

void DirectorImpl::AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) {
    if (parameters_->AntiMalwareEngine()) return;
    parameters_->AntiMalwareEngine(director);
    if (malwareScanner_) malwareScanner_->SetAntiMalwareEngine(parameters_->AntiMalwareEngine());
}

boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> DirectorImpl::AntiPhishing() {
    return parameters_->AntiPhishing();
}

void DirectorImpl::AntiPhishing(const boost::intrusive_ptr<CorvaneAntiPhishing::IDirector>& director) {
    if (!parameters_->AntiPhishing()) parameters_->AntiPhishing(director);
}

boost::intrusive_ptr<CorvaneParentalControl::IDirector> DirectorImpl::ParentalControl() {
    return parameters_->ParentalControl();
}

void DirectorImpl::ParentalControl(const boost::intrusive_ptr<CorvaneParentalControl::IDirector>& director) {
    if (parameters_->ParentalControl()) return;
    parameters_->ParentalControl(director);
    ConnectParentalControlSignals();
}

boost::intrusive_ptr<IMalwareScanner> DirectorImpl::MalwareScanner() { return malwareScanner_; }

bool DirectorImpl::MalwareUrlsInitialized() { return !!malwareUrls_; }

void DirectorImpl::ResetWebProtection() {
    CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::ResetWebProtection", Logger::LevelInfo,
                               L"Reset web protection");
    options_->ResetWebProtection();
    if (malwareScanner_) malwareScanner_->Options()->Reset();
}

void DirectorImpl::ResetAdultContentDetection() {
    CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::ResetAdultContentDetection",
                               Logger::LevelInfo, L"Reset adult content detection");
    options_->ResetAdultContentDetection();
}

std::int32_t DirectorImpl::ScanMessage(void* context, _BdpMessage message) {
    if (!context) {
        CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::Detail::DirectorImpl::ScanMessage", Logger::LevelError,
                                   L"No self");
        return 1;
    }
    return static_cast<DirectorImpl*>(context)->OnMessage(message);
}

std::int32_t DirectorImpl::OnMessage(_BdpMessage handle) {
    const char* const function = "CorvaneWebProtection::Detail::DirectorImpl::ScanMessage";
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug,
                               L"Scanning message. WebProtection enabled = " << webProtectionEnabled_);
    if (!webProtectionEnabled_) return 1;
    try {
        HttpMessage message(interface_, handle);
        message.LogHeaders();
        const std::wstring url = message.Request().Url();
        CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug, L"Scanning URL = " << StringHelper::LoggedUrl(url));
        if (InternalFilter(message)) {
            CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug,
                                       L"Internal filter skip URL = " << StringHelper::LoggedUrl(url));
            return 1;
        }
        if (IsDangerous(message)) ChangeMessage(message);
    } catch (const boost::exception&) {
        CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelError, DiagnosticText());
    } catch (const std::exception& error) {
        CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    return 1;
}

bool DirectorImpl::InternalFilter(const HttpMessage& message) const {
    return trustedHosts_.Skips(message.Request().Url());
}

bool DirectorImpl::IsDangerous(HttpMessage& message) {
    const _BdpBody& body = message.Body();
    if (body.size != 0 && body.kind == BDP_BODY_MEMORY && ScanBody(message)) return true;
    if (message.IsResponse()) return ScanReplyMessage(message);
    return ScanForMalwareUrls(message.Request().Url());
}

bool DirectorImpl::ScanBody(HttpMessage& message) {
    const _BdpBody& body = message.Body();
    if (ScanForMalware(body.data, static_cast<std::uint32_t>(body.size))) return true;
    const char* bytes = static_cast<const char*>(body.data);
    const std::string text(bytes, std::find(bytes, bytes + body.size, '\0'));
    return ScanForPhishing(text, message.Request().Url());
}

bool DirectorImpl::ScanReplyMessage(const HttpMessage& message) {
    const char* const function = "CorvaneWebProtection::Detail::DirectorImpl::ScanReplyMessage";
    const std::string type = message.ContentType();
    const HttpMessage request = message.Request();
    const std::wstring url = request.Url();
    CORVANE_WEB_PROTECTION_LOG(
        function, Logger::LevelDebug,
        L"Response Content-Type = " << ShownType(type) << L" from URL = " << StringHelper::LoggedUrl(url));
    const std::int32_t status = message.StatusCode();
    if (status == 200 && type.find("text/html") != std::string::npos) return ScanForAdultContent(request.Host());
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug,
                               L"Internal filter skip Status = " << status << L" Content-Type = " << ShownType(type)
                                                                 << L" from URL = " << StringHelper::LoggedUrl(url));
    return false;
}

bool DirectorImpl::ScanForMalware(const void* bytes, std::uint32_t size) {
    const char* const function = "CorvaneWebProtection::Detail::DirectorImpl::ScanForMalware";
    const bool enabled = malwareScannerEnabled_;
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug, L"scan for malware. malware_scanner_enabled_=" << enabled);
    if (!enabled || !malwareScanner_) return false;
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug, L"Before ScanForMalware. buffer_size " << size);
    bool found = false;
    if (const auto scanner = malwareScanner_->PopScanner()) {
        CorvaneAntiMalwareEngine::IScanner* const raw = scanner.get();
        try {
            const boost::signals2::scoped_connection connection = scanner->Signals()->ScanProgress(
                [&found, raw](boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> details,
                              CorvaneAntiMalwareEngine::ScanAction::Enum*) {
                    const char* const handler = "CorvaneWebProtection::Detail::DirectorImpl::ScanForMalware";
                    if (found) {
                        CORVANE_WEB_PROTECTION_LOG(handler, Logger::LevelDebug, L"Stopping scan");
                        try {
                            raw->Options()->StopScan();
                        } catch (const boost::exception&) {
                            CORVANE_WEB_PROTECTION_LOG(handler, Logger::LevelDebug, DiagnosticText());
                        }
                        return;
                    }
                    const auto status = details->ObjectStatus();
                    if (status != CorvaneAntiMalwareEngine::ObjectStatus::Infected &&
                        status != CorvaneAntiMalwareEngine::ObjectStatus::Suspicious)
                        return;
                    CORVANE_WEB_PROTECTION_LOG(handler, Logger::LevelDebug,
                                               L"Found malware "
                                                   << details->ParentContainers() << L" | " << details->InnerObject()
                                                   << L". Status = "
                                                   << CorvaneAntiMalwareEngine::ObjectStatus::ToString(status));
                    found = true;
                });
            CorvaneAntiMalwareEngine::ObjectStatus::Enum objectStatus{};
            CorvaneAntiMalwareEngine::ThreatType::Enum threatType{};
            std::wstring threatName;
            scanner->ScanBuffer(CorvaneAntiMalwareEngine::ObjectType::File, const_cast<void*>(bytes), size,
                                objectStatus, threatType, threatName, true);
        } catch (const boost::exception&) {
            CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelError, DiagnosticText());
        }
        malwareScanner_->PushScanner(scanner);
    }
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug,
                               L"After ScanForMalware. is dangerous = " << (found ? L"true" : L"false"));
    return found;
}

bool DirectorImpl::ScanForPhishing(const std::string& body, const std::wstring& url) {
    const char* const function = "CorvaneWebProtection::Detail::DirectorImpl::ScanForPhishing";
    const bool enabled = phishingDetectionEnabled_;
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug,
                               L"scan for phishing. phishing detection enabled=" << enabled);
    if (!enabled) return false;
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug, L"Before ScanForPhishing URL = " << StringHelper::LoggedUrl(url));
    bool dangerous = false;
    if (const auto antiPhishing = parameters_->AntiPhishing())
        dangerous = antiPhishing->Scan(body, url) == 1;
    else
        CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug, L"No antiphishing module");
    CORVANE_WEB_PROTECTION_LOG(
        function, Logger::LevelDebug,
        L"After ScanForPhishing URL = " << StringHelper::LoggedUrl(url) << L" is dangerous = " << dangerous);
    return dangerous;
}

bool DirectorImpl::ScanForMalwareUrls(const std::wstring& url) {
    const char* const function = "CorvaneWebProtection::Detail::DirectorImpl::ScanForMalwareUrls";
    const bool enabled = malwareUrlsDetectionEnabled_;
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug,
                               L"scan for malware urls. malware_urls_detection_enabled_=" << enabled);
    if (!enabled || !malwareUrls_) return false;
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug,
                               L"before scan at malwareurls. url=" << StringHelper::LoggedUrl(url));
    const bool dangerous = malwareUrls_->Dangerous(url);
    CORVANE_WEB_PROTECTION_LOG(
        function, Logger::LevelDebug,
        L"after scan at malwareurls. url=" << StringHelper::LoggedUrl(url) << L" is dangerous=" << dangerous);
    return dangerous;
}

bool DirectorImpl::ScanForAdultContent(const std::wstring& host) {
    const char* const function = "CorvaneWebProtection::Detail::DirectorImpl::ScanForAdultContent";
    const bool enabled = adultContentDetectionEnabled_;
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug,
                               L"scan for adult content. parental control enabled=" << enabled);
    if (!enabled) return false;
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug, L"Before ScanForAdultContent URL = " << host);
    bool dangerous = false;
    if (const auto parentalControl = parameters_->ParentalControl()) dangerous = parentalControl->IsHostBlocked(host);
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug,
                               L"After ScanForAdultContent URL = " << host << L" is dangerous = " << dangerous);
    return dangerous;
}

void DirectorImpl::ChangeMessage(HttpMessage& message) {
    const char* const function = "CorvaneWebProtection::Detail::DirectorImpl::ChangeMessage";
    const std::wstring url = message.Request().Url();
    if (message.IsResponse()) {
        CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug, L"Replace response");
        WriteBlockPage(message, url);
        return;
    }
    CORVANE_WEB_PROTECTION_LOG(function, Logger::LevelDebug, L"Replace request");
    const std::int32_t on = 1;
    Error::CheckError(interface_.set_attribute(message.Handle(), "auto_response", &on));
    HttpMessage answer = message.AutoResponse();
    WriteBlockPage(answer, url);
}

void DirectorImpl::WriteBlockPage(HttpMessage& target, const std::wstring& url) {
    target.SetVersion();
    target.SetStatusCode();
    target.SetStatusReason("OK");
    Error::CheckError(interface_.remove_headers(target.Handle(), nullptr));
    target.SetContentType("text/html; charset=UTF-8");
    // The page names the address as the user typed it, without any user name or password.
    const std::string page = options_->BlockPageFor(WithoutUserInfo(url));
    _BdpBody body{};
    body.kind = BDP_BODY_MEMORY;
    body.size = page.size();
    body.data = const_cast<char*>(page.data());
    Error::CheckError(interface_.set_body(target.Handle(), &body));
}

}  // namespace Detail
}  // namespace CorvaneWebProtection
