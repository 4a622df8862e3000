#include "SignalsImpl.h"

namespace CorvaneAntiSpam {
namespace Detail {

boost::signals2::connection SignalsImpl::AggresivityLevelChanged(
    const boost::function<void(ProtectionLevel::Enum level)>& handler) {
    return aggresivityLevelChanged_.connect(handler);
}

void SignalsImpl::FireAggresivityLevelChanged(ProtectionLevel::Enum level) { aggresivityLevelChanged_(level); }

}  // namespace Detail
}  // namespace CorvaneAntiSpam
