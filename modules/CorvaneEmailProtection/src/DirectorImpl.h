#pragma once

#include "CorvaneAntiMalwareEngine/IScanner.h"
#include "CorvaneEmailProtection/IDirector.h"
#include "CorvaneEmailProtection/IParameters.h"
#include "DllHelper/Dll.h"
#include "OptionsImpl.h"
#include "Pop3Callbacks.h"
#include "SignalsImpl.h"
#include "TempFiles.h"
#include "WhiteListImpl.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace sqlitepp {
class session;
}

namespace CorvaneEmailProtection {
class IMessage;

namespace Detail {

// E-mail protection: starts the POP3 proxy library with its callback and judges every retrieved message. The
// message's raw bytes are scanned for malware, then, unless malware was found or the sender is on the safe list,
// judged by the anti-spam module; the message model is built only to mark the verdict, and a malware message the
// model cannot take is replaced by a blocking message built from its header.
//
// Threads: constructed and destroyed on the kernel's thread; OnScanMessage runs on the proxy's worker threads,
// several messages at once, from InitInterceptor until DeInit. Each scan uses a scanner of its own from the pool,
// whose lock is held only to take, make or give back a scanner, never during a scan. The switch is an atomic copy
// kept current by the Enabled signal. The safe list is published once, after the proxy has started, through an
// atomic pointer: a callback sees either nothing or the finished list.
class DirectorImpl : public IDirector {
  public:
    static boost::intrusive_ptr<IDirector> Create(const boost::intrusive_ptr<IParameters>& parameters);

    // Throws ExceptionHelper::Exception (safe mode, a missing collaborator, the engine, the proxy library);
    // nothing of the half-built director stays, and a proxy that had started is stopped first.
    explicit DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters);
    ~DirectorImpl() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    boost::intrusive_ptr<IOptions> Options() override;
    boost::intrusive_ptr<IWhiteList> WhiteList() override;
    boost::intrusive_ptr<CorvaneAntiSpam::IDirector> AntiSpam() override;
    // The table's settings through the object that keeps each: the switch through the options, the level through the
    // anti-spam engine's options.
    bool Enabled() override;
    void Enable(bool enable) override;
    CorvaneAntiSpam::ProtectionLevel::Enum AggresivityLevel() override;
    void AggresivityLevel(CorvaneAntiSpam::ProtectionLevel::Enum level) override;

    // For the tests: the folder of the module's temporary files and the number of pooled scanners.
    const boost::filesystem::path& TemporaryFolder() const { return tempFiles_->Folder(); }
    std::size_t PooledScanners();

    // What the engine made of a message's bytes.
    enum class MalwareScan { Clean, Malware, Incomplete };

  private:
    void ValidateParameters();
    void CreateSession();
    void InitInterceptor();
    void DeInit();

    _BdpScanResult OnScanMessage(BdpIMessage* message);
    _BdpScanResult ScanAndMark(BdpIMessage* message);
    // Hands back the marked model, or without one the blocking message; failing that, the blocking message from
    // memory; failing even that, withholds the message.
    _BdpScanResult Block(BdpIMessage* message, const std::string& header, const boost::shared_ptr<IMessage>& model,
                         std::uint64_t size);
    bool InExclutions(const std::string& sender);
    MalwareScan ScanForMalware(const BdpMessageBody& body);
    std::int32_t ScanEmail(const BdpMessageBody& body);
    std::int32_t ScanFile(int fd);
    std::int32_t ScanBuffer(const void* buffer, std::uint64_t size);
    // Writes the text (about `bytes` long) into a new file of a private folder and hands it to the proxy; the file
    // goes once the proxy has taken its copy.
    void HandBack(BdpIMessage* message, std::uint64_t bytes,
                  const std::function<void(int, const boost::filesystem::path&)>& write);
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> PopScanner();
    void PushScanner(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>& scanner);

    boost::intrusive_ptr<IParameters> parameters_;
    std::unique_ptr<TempFiles> tempFiles_;
    boost::shared_ptr<DllHelper::Dll> library_;
    bool interceptorStarted_ = false;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> scanner_;
    boost::intrusive_ptr<SignalsImpl> signals_;
    boost::intrusive_ptr<OptionsImpl> options_;
    std::atomic<bool> emailProtectionEnabled_{true};
    boost::recursive_mutex poolMutex_;
    std::deque<boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner>> pool_;
    // Owned by whiteListHolder_, published through whiteList_ once made; both live until destruction.
    boost::intrusive_ptr<WhiteListImpl> whiteListHolder_;
    std::atomic<IWhiteList*> whiteList_{nullptr};
    boost::shared_ptr<sqlitepp::session> session_;
    Pop3Callbacks callbacks_;
};

}  // namespace Detail
}  // namespace CorvaneEmailProtection
