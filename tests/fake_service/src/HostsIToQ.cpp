// The hosts of the interfaces from I to Q.

#include "FakeService/FakeService.h"

namespace FakeService {
namespace Detail {

template class Host<CorvaneServiceKernel::RpcIgnoreListData>;
template class Host<CorvaneServiceKernel::RpcIncompatiblesData>;
template class Host<CorvaneServiceKernel::RpcNetworkProtectionData>;
template class Host<CorvaneServiceKernel::RpcNoticeData>;
template class Host<CorvaneServiceKernel::RpcNotificationCenterData>;
template class Host<CorvaneServiceKernel::RpcPinCodeData>;
template class Host<CorvaneServiceKernel::RpcPromoData>;
template class Host<CorvaneServiceKernel::RpcQuarantineData>;

}  // namespace Detail
}  // namespace FakeService
