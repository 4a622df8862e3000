// Every declared stub of the interfaces from R to W against the fake service.

#include "StubTableTestSupport.h"

namespace StubTableTests {

typedef ::testing::Types<RpcRealTimeProtectionData, RpcRealTimeProtectionHistoryData, RpcResetData, RpcScannerData,
                         RpcScannerHistoryData, RpcScannerSchedulerData, RpcTimeData, RpcWebProtectionData>
    RToWInterfaces;
INSTANTIATE_TYPED_TEST_SUITE_P(RToW, StubTableTest, RToWInterfaces);

}  // namespace StubTableTests
