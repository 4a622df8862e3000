#include "OptionsImpl.h"

#include "Logger/Log.h"

namespace CorvaneHalvenet {
namespace Detail {

void OptionsImpl::Enable(bool enable) {
    CORVANE_LOG(L"CorvaneHalvenet", Logger::LevelInfo, L"threat sharing enable=" << enable);
    enabled_ = enable;
}

}  // namespace Detail
}  // namespace CorvaneHalvenet
