#include "OptionsImpl.h"

#include "Logger/Log.h"

namespace CorvaneAvcEngine {
namespace Detail {

void OptionsImpl::Enable(bool enable) {
    CORVANE_LOG(L"CorvaneAvcEngine", Logger::LevelInfo, L"behaviour monitoring enable=" << enable);
    enabled_ = enable;
}

}  // namespace Detail
}  // namespace CorvaneAvcEngine
