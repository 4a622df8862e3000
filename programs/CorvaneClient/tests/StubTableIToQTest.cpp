// Every declared stub of the interfaces from I to Q against the fake service.

#include "StubTableTestSupport.h"

namespace StubTableTests {

typedef ::testing::Types<RpcIgnoreListData, RpcIncompatiblesData, RpcNetworkProtectionData, RpcNoticeData,
                         RpcNotificationCenterData, RpcPinCodeData, RpcPromoData, RpcQuarantineData>
    IToQInterfaces;
INSTANTIATE_TYPED_TEST_SUITE_P(IToQ, StubTableTest, IToQInterfaces);

}  // namespace StubTableTests
