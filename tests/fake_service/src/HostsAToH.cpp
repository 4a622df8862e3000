// The hosts of the interfaces from A to H.

#include "FakeService/FakeService.h"

namespace FakeService {
namespace Detail {

// Each explicit instantiation compiles the defined members of Host for its type here, including
// those nothing calls, so errors in them show when this is built. A program may hold only one such
// definition per type.
template class Host<CorvaneServiceKernel::RpcApplicationData>;
template class Host<CorvaneServiceKernel::RpcApplicationUpdaterData>;
template class Host<CorvaneServiceKernel::RpcAvcEngineData>;
template class Host<CorvaneServiceKernel::RpcDefinitionsUpdaterData>;
template class Host<CorvaneServiceKernel::RpcDefinitionsUpdaterSchedulerData>;
template class Host<CorvaneServiceKernel::RpcEmailProtectionData>;
template class Host<CorvaneServiceKernel::RpcFeedbackData>;
template class Host<CorvaneServiceKernel::RpcGamingModeData>;
template class Host<CorvaneServiceKernel::RpcHalvenetData>;

}  // namespace Detail
}  // namespace FakeService
