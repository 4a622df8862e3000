#pragma once

#include <boost/shared_ptr.hpp>

namespace CorvaneServiceKernel {

class Modules;

struct RpcApplicationData;
struct RpcApplicationUpdaterData;
struct RpcAvcEngineData;
struct RpcDefinitionsUpdaterData;
struct RpcDefinitionsUpdaterSchedulerData;
struct RpcEmailProtectionData;
struct RpcFeedbackData;
struct RpcGamingModeData;
struct RpcHalvenetData;
struct RpcIgnoreListData;
struct RpcIncompatiblesData;
struct RpcNetworkProtectionData;
struct RpcNoticeData;
struct RpcNotificationCenterData;
struct RpcPinCodeData;
struct RpcPromoData;
struct RpcQuarantineData;
struct RpcRealTimeProtectionData;
struct RpcRealTimeProtectionHistoryData;
struct RpcResetData;
struct RpcScannerData;
struct RpcScannerHistoryData;
struct RpcScannerSchedulerData;
struct RpcTimeData;
struct RpcWebProtectionData;

// The data part of each server object: which interface it serves (`Data`) and its reference to the kernel's
// module set. The reference is given before the object's server starts serving (see RPCServer) and not changed
// afterwards, so no call ever finds it half set; an empty one is a missing module set, and the object then
// answers as it does for a missing module. The set only holds it: the modules outlive every server object that
// holds the reference, whatever the kernel releases first.

struct RpcApplicationImplData {
    typedef RpcApplicationData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcApplicationUpdaterImplData {
    typedef RpcApplicationUpdaterData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcAvcEngineImplData {
    typedef RpcAvcEngineData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcDefinitionsUpdaterImplData {
    typedef RpcDefinitionsUpdaterData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcDefinitionsUpdaterSchedulerImplData {
    typedef RpcDefinitionsUpdaterSchedulerData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcEmailProtectionImplData {
    typedef RpcEmailProtectionData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcFeedbackImplData {
    typedef RpcFeedbackData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcGamingModeImplData {
    typedef RpcGamingModeData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcHalvenetImplData {
    typedef RpcHalvenetData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcIgnoreListImplData {
    typedef RpcIgnoreListData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcIncompatiblesImplData {
    typedef RpcIncompatiblesData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcNetworkProtectionImplData {
    typedef RpcNetworkProtectionData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcNoticeImplData {
    typedef RpcNoticeData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcNotificationCenterImplData {
    typedef RpcNotificationCenterData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcPinCodeImplData {
    typedef RpcPinCodeData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcPromoImplData {
    typedef RpcPromoData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcQuarantineImplData {
    typedef RpcQuarantineData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcRealTimeProtectionImplData {
    typedef RpcRealTimeProtectionData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcRealTimeProtectionHistoryImplData {
    typedef RpcRealTimeProtectionHistoryData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcResetImplData {
    typedef RpcResetData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcScannerImplData {
    typedef RpcScannerData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcScannerHistoryImplData {
    typedef RpcScannerHistoryData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcScannerSchedulerImplData {
    typedef RpcScannerSchedulerData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcTimeImplData {
    typedef RpcTimeData Data;
    boost::shared_ptr<Modules> modules;
};

struct RpcWebProtectionImplData {
    typedef RpcWebProtectionData Data;
    boost::shared_ptr<Modules> modules;
};

}  // namespace CorvaneServiceKernel
