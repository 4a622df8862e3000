#pragma once

#include "CorvaneRealTimeProtection/IDirector.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcRealTimeProtectionImplData>;

// The server object of IRpcRealTimeProtection: whether on-access protection is installed and running, its switch and
// scan settings, and the detections it dealt with. Reads go to the module on every call; every change waits for
// the PIN lock, and a change that lowers protection is refused to a caller outside the administrators first.
// The module's fourteen signals go to every recorded program.
//
// Threads: the methods run on the interface server's threads, queued changes on the PIN lock's action worker, the
// relays on whichever module thread raised the signal. The connections change only in AttachSignals (before the
// object serves, and again on the kernel's thread that created the module late).
class RpcRealTimeProtection final : public Detail::SignalsEmiterImpl<RpcRealTimeProtectionImplData>,
                                    public RpcRealTimeProtectionImplData,
                                    public boost::enable_shared_from_this<RpcRealTimeProtection> {
  public:
    RpcRealTimeProtection();
    ~RpcRealTimeProtection();

    // Connects the module's signals to the callbacks, each replacing its earlier connection; nothing without the
    // module.
    void AttachSignals();
    // Takes the module set, attaches and tells the connected programs whether the module is there.
    void SetModules(boost::shared_ptr<Modules> modules);

    bool Installed();
    bool Initialized();
    void Enable(bool enable);
    bool Enabled();
    void ScanNetworkFiles(bool scan);
    bool ScanNetworkFiles();
    void ScanAction(CorvaneAntiMalwareEngine::ScanAction::Enum action);
    CorvaneAntiMalwareEngine::ScanAction::Enum ScanAction();
    void ScanArchivedFiles(bool scan);
    bool ScanArchivedFiles();
    void ScanEmails(bool scan);
    bool ScanEmails();
    void DeepScan(bool scan);
    bool DeepScan();
    void SmartScan(bool scan);
    bool SmartScan();
    void ScanBootSectors(bool scan);
    bool ScanBootSectors();
    bool FileSizeLimitEnabled();
    void EnableFileSizeLimit(bool enable);
    void MaxFileSize(std::uint64_t size);
    std::uint64_t MaxFileSize();

    // The rows' conditions (IRpcRealTimeProtection.h): an action that leaves a detected file where it is; a size
    // limit other than none.
    static bool LeavesDetections(CorvaneAntiMalwareEngine::ScanAction::Enum action);
    static bool SetsLimit(std::uint64_t size);

  private:
    boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> Director() const;
    boost::intrusive_ptr<CorvaneRealTimeProtection::IOptions> Options() const;

    boost::signals2::scoped_connection enabled_;
    boost::signals2::scoped_connection scanNetworkFiles_;
    boost::signals2::scoped_connection threatQuarantined_;
    boost::signals2::scoped_connection threatDisinfected_;
    boost::signals2::scoped_connection threatDeleted_;
    boost::signals2::scoped_connection scanFailed_;
    boost::signals2::scoped_connection detectionNotCleaned_;
    boost::signals2::scoped_connection scanArchivedFiles_;
    boost::signals2::scoped_connection scanEmails_;
    boost::signals2::scoped_connection deepScan_;
    boost::signals2::scoped_connection smartScan_;
    boost::signals2::scoped_connection scanBootSectors_;
    boost::signals2::scoped_connection scanActionChanged_;
    boost::signals2::scoped_connection fileSizeLimit_;
    boost::signals2::scoped_connection maxFileSize_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(RealTimeProtection)
