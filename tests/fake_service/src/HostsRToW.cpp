// The hosts of the interfaces from R to W.

#include "FakeService/FakeService.h"

namespace FakeService {
namespace Detail {

template class Host<CorvaneServiceKernel::RpcRealTimeProtectionData>;
template class Host<CorvaneServiceKernel::RpcRealTimeProtectionHistoryData>;
template class Host<CorvaneServiceKernel::RpcResetData>;
template class Host<CorvaneServiceKernel::RpcScannerData>;
template class Host<CorvaneServiceKernel::RpcScannerHistoryData>;
template class Host<CorvaneServiceKernel::RpcScannerSchedulerData>;
template class Host<CorvaneServiceKernel::RpcTimeData>;
template class Host<CorvaneServiceKernel::RpcWebProtectionData>;

}  // namespace Detail
}  // namespace FakeService
