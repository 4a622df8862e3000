#pragma once

#include <boost/shared_ptr.hpp>

namespace CorvaneServiceKernel {

class Modules;
template <class Data, class Object>
class RPCServer;

struct RpcApplicationUpdaterData;
class RpcApplicationUpdater;
struct RpcGamingModeData;
class RpcGamingMode;
struct RpcResetData;
class RpcReset;
struct RpcTimeData;
class RpcTime;
struct RpcDefinitionsUpdaterData;
class RpcDefinitionsUpdater;
struct RpcDefinitionsUpdaterSchedulerData;
class RpcDefinitionsUpdaterScheduler;
struct RpcIgnoreListData;
class RpcIgnoreList;
struct RpcQuarantineData;
class RpcQuarantine;
struct RpcScannerHistoryData;
class RpcScannerHistory;
struct RpcScannerData;
class RpcScanner;
struct RpcScannerSchedulerData;
class RpcScannerScheduler;
struct RpcRealTimeProtectionData;
class RpcRealTimeProtection;
struct RpcIncompatiblesData;
class RpcIncompatibles;
struct RpcEmailProtectionData;
class RpcEmailProtection;
struct RpcWebProtectionData;
class RpcWebProtection;
struct RpcNetworkProtectionData;
class RpcNetworkProtection;
struct RpcPromoData;
class RpcPromo;
struct RpcFeedbackData;
class RpcFeedback;
struct RpcHalvenetData;
class RpcHalvenet;
struct RpcNotificationCenterData;
class RpcNotificationCenter;
struct RpcNoticeData;
class RpcNotice;
struct RpcAvcEngineData;
class RpcAvcEngine;
struct RpcRealTimeProtectionHistoryData;
class RpcRealTimeProtectionHistory;
struct RpcPinCodeData;
class RpcPinCode;
struct RpcApplicationData;
class RpcApplication;

// The kernel's 25 interface servers. Constructing the set brings the interfaces up one by one, in a fixed order
// that ends with the application interface: a program that reaches it finds every other interface served.
// Destroying it takes the application interface down first (its server object tells the connected programs
// that the service closes) and the PIN code interface last. Each server object gets the module set before its
// interface is served.
//
// Threads: built and destroyed on the thread that builds or tears down the kernel's remote-call servers. The
// members are set by the constructor and cleared by the destructor only, so the kernel reads them without a
// lock while the set exists.
class RpcHandles {
  public:
    // An empty module set is a missing one: every interface is still served, each answering as for a missing
    // module. Throws what the start of a server throws (RCF::Exception); the servers already made are taken
    // down again first.
    explicit RpcHandles(boost::shared_ptr<Modules> modules);
    ~RpcHandles();

    RpcHandles(const RpcHandles&) = delete;
    RpcHandles& operator=(const RpcHandles&) = delete;

    boost::shared_ptr<RPCServer<RpcApplicationUpdaterData, RpcApplicationUpdater>> applicationUpdaterRpc;
    boost::shared_ptr<RPCServer<RpcGamingModeData, RpcGamingMode>> gamingModeRpc;
    boost::shared_ptr<RPCServer<RpcResetData, RpcReset>> resetRpc;
    boost::shared_ptr<RPCServer<RpcTimeData, RpcTime>> timeRpc;
    boost::shared_ptr<RPCServer<RpcDefinitionsUpdaterData, RpcDefinitionsUpdater>> definitionsUpdaterRpc;
    boost::shared_ptr<RPCServer<RpcDefinitionsUpdaterSchedulerData, RpcDefinitionsUpdaterScheduler>>
        definitionsUpdaterSchedulerRpc;
    boost::shared_ptr<RPCServer<RpcIgnoreListData, RpcIgnoreList>> ignoreListRpc;
    boost::shared_ptr<RPCServer<RpcQuarantineData, RpcQuarantine>> quarantineRpc;
    boost::shared_ptr<RPCServer<RpcScannerHistoryData, RpcScannerHistory>> scannerHistoryRpc;
    boost::shared_ptr<RPCServer<RpcScannerData, RpcScanner>> scannerRpc;
    boost::shared_ptr<RPCServer<RpcScannerSchedulerData, RpcScannerScheduler>> scannerSchedulerRpc;
    boost::shared_ptr<RPCServer<RpcRealTimeProtectionData, RpcRealTimeProtection>> realTimeProtectionRpc;
    boost::shared_ptr<RPCServer<RpcIncompatiblesData, RpcIncompatibles>> incompatiblesRpc;
    boost::shared_ptr<RPCServer<RpcEmailProtectionData, RpcEmailProtection>> emailProtectionRpc;
    boost::shared_ptr<RPCServer<RpcWebProtectionData, RpcWebProtection>> webProtectionRpc;
    boost::shared_ptr<RPCServer<RpcNetworkProtectionData, RpcNetworkProtection>> networkProtectionRpc;
    boost::shared_ptr<RPCServer<RpcPromoData, RpcPromo>> promoRpc;
    boost::shared_ptr<RPCServer<RpcFeedbackData, RpcFeedback>> feedbackRpc;
    boost::shared_ptr<RPCServer<RpcHalvenetData, RpcHalvenet>> halvenetRpc;
    boost::shared_ptr<RPCServer<RpcNotificationCenterData, RpcNotificationCenter>> notificationCenterRpc;
    boost::shared_ptr<RPCServer<RpcNoticeData, RpcNotice>> noticeRpc;
    boost::shared_ptr<RPCServer<RpcAvcEngineData, RpcAvcEngine>> avcEngineRpc;
    boost::shared_ptr<RPCServer<RpcRealTimeProtectionHistoryData, RpcRealTimeProtectionHistory>>
        realTimeProtectionHistoryRpc;
    boost::shared_ptr<RPCServer<RpcPinCodeData, RpcPinCode>> pinCodeRpc;
    boost::shared_ptr<RPCServer<RpcApplicationData, RpcApplication>> applicationRpc;
    boost::shared_ptr<Modules> modules;

  private:
    void CreatePinCodeRpc();
    void CreateApplicationUpdaterRpc();
    void CreateGamingModeRpc();
    void CreateResetRpc();
    void CreateTimeRpc();
    void CreateDefinittionsUpdaterRpc();
    void CreateDefinittionsUpdaterSchedulerRpc();
    void CreateIgnoreListRpc();
    void CreateQuarantineRpc();
    void CreateScannerHistoryRpc();
    void CreateScannerRpc();
    void CreateScannerSchedulerRpc();
    void CreateRealTimeProtectionHistoryRpc();
    void CreateRealTimeProtectionRpc();
    void CreateIncompatiblesRpc();
    void CreateEmailProtectionRpc();
    void CreateWebProtectionRpc();
    void CreateNetworkProtectionRpc();
    void CreatePromoRpc();
    void CreateFeedbackRpc();
    void CreateHalvenetRpc();
    void CreateNotificationCenterRpc();
    void CreateNoticeRpc();
    void CreateAvcEngineRpc();
    void CreateApplicationRpc();
};

}  // namespace CorvaneServiceKernel
