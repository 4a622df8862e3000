#pragma once

#include "CorvaneWebProtection/IDirector.h"
#include "CorvaneWebProtection/IParameters.h"
#include "DllHelper/Dll.h"
#include "HttpMessage.h"
#include "MalwareUrls.h"
#include "OptionsImpl.h"
#include "SignalsImpl.h"
#include "TrustedHosts.h"
#include "VendorSdk/HttpProxy.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <atomic>
#include <cstdint>
#include <string>

namespace CorvaneWebProtection {
namespace Detail {

// Web protection: starts the HTTP proxy with its message callback and judges every request and response the proxy
// intercepts (malware in the body through the scanner pool, phishing through the anti-phishing module, the address
// on the malware-URL list, the host under parental control); a dangerous one is answered with the block page.
//
// Threads: ScanMessage runs on the proxy's worker threads, many at once, from the moment the proxy is started in the
// constructor until DeInit (the destructor's first step) has returned; the proxy guarantees that no callback runs
// after its clean-up. The checks share only the atomic switches, the constant trusted hosts and collaborators read
// from the parameters object at each use. The switches are written by the option signals' handlers on the thread
// that changed a setting. The parental-control handlers run on the thread that module raises its signals on.
class DirectorImpl : public IDirector {
  public:
    // The proxy library's name; DllHelper looks for it in the program's own folder only.
    static constexpr const char* ProxyLibrary = "httproxy.dll";
    static constexpr std::uint32_t SdkVersion = 65538;
    static constexpr std::uint32_t MaxBodySize = 1024 * 1024;

    // Runs the nine construction steps; throws ExceptionHelper::Exception carrying the failing step's diagnostic
    // text (or the step's own exception when it is not of the boost family). On success the proxy is running.
    explicit DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters);
    ~DirectorImpl() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    boost::intrusive_ptr<IOptions> Options() override;
    void StartMalwareUrlsUpdater() override;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() override;
    void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> AntiPhishing() override;
    void AntiPhishing(const boost::intrusive_ptr<CorvaneAntiPhishing::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneParentalControl::IDirector> ParentalControl() override;
    void ParentalControl(const boost::intrusive_ptr<CorvaneParentalControl::IDirector>& director) override;
    boost::intrusive_ptr<IMalwareScanner> MalwareScanner() override;
    bool MalwareUrlsInitialized() override;
    void ResetWebProtection() override;
    void ResetAdultContentDetection() override;

    // The proxy's message callback; always answers 1, what it changes in the message decides the message's fate.
    static std::int32_t ScanMessage(void* context, _BdpMessage message);

    // The one port whose traffic the proxy hands over, 80; tests without the right to serve on it use another.
    static void SetInterceptedPortForTesting(std::uint16_t port);

  private:
    void Construct();
    void InitBdpTypes();
    void InitSignals();
    void InitOptions();
    void SetWebProtectionDepencies();
    void UpdateFeaturesState();
    void ConnectParentalControlSignals();
    void InitTrustedHosts();
    void CreateMalwareUrls();
    void CreateMalwareScanner();
    void InitInterceptor();
    void DeInit();

    std::int32_t OnMessage(_BdpMessage message);
    bool InternalFilter(const HttpMessage& message) const;
    bool IsDangerous(HttpMessage& message);
    bool ScanBody(HttpMessage& message);
    bool ScanReplyMessage(const HttpMessage& message);
    bool ScanForMalware(const void* bytes, std::uint32_t size);
    bool ScanForPhishing(const std::string& body, const std::wstring& url);
    bool ScanForMalwareUrls(const std::wstring& url);
    bool ScanForAdultContent(const std::wstring& host);
    void ChangeMessage(HttpMessage& message);
    void WriteBlockPage(HttpMessage& target, const std::wstring& url);

    // Declared in the reverse of the order they go: the library last, the scanner pool first.
    boost::shared_ptr<DllHelper::Dll> library_;
    _BdpMessageInterface interface_{};
    _BdpCallbacks callbacks_{};
    boost::intrusive_ptr<IParameters> parameters_;
    boost::intrusive_ptr<Detail::Signals> signals_;
    boost::intrusive_ptr<Detail::Options> options_;
    TrustedHosts trustedHosts_;
    std::atomic<bool> webProtectionEnabled_{false};
    std::atomic<bool> phishingDetectionEnabled_{false};
    std::atomic<bool> adultContentDetectionEnabled_{false};
    std::atomic<bool> malwareScannerEnabled_{false};
    std::atomic<bool> malwareUrlsDetectionEnabled_{false};
    boost::signals2::scoped_connection enabledConnection_;
    boost::signals2::scoped_connection phishingDetectionConnection_;
    boost::signals2::scoped_connection adultContentDetectionConnection_;
    boost::signals2::scoped_connection malwareScannerConnection_;
    boost::signals2::scoped_connection malwareUrlsDetectionConnection_;
    boost::signals2::scoped_connection currentPresetChangedConnection_;
    boost::signals2::scoped_connection presetAddedConnection_;
    boost::signals2::scoped_connection presetRemovedConnection_;
    boost::signals2::scoped_connection presetUpdatedConnection_;
    boost::signals2::scoped_connection excludeUrlsAddedConnection_;
    boost::signals2::scoped_connection excludeUrlsDeletedConnection_;
    boost::signals2::scoped_connection excludeUrlsClearedConnection_;
    boost::shared_ptr<MalwareUrls> malwareUrls_;
    boost::intrusive_ptr<IMalwareScanner> malwareScanner_;
    // Set once the proxy was started, so that a failed construction never calls the clean-up.
    bool interceptorStarted_ = false;
};

}  // namespace Detail
}  // namespace CorvaneWebProtection
