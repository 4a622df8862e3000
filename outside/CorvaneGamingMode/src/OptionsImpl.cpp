/*
 * Switching gaming mode here logs the request and sets an atomic flag, raising no signal.
 */
#include "OptionsImpl.h"

#include "Logger/Log.h"

namespace CorvaneGamingMode {
namespace Detail {

void OptionsImpl::Enable(bool enable) {
    CORVANE_LOG(L"CorvaneGamingMode", Logger::LevelInfo, L"gaming mode enable=" << enable);
    enabled_ = enable;
}

}  // namespace Detail
}  // namespace CorvaneGamingMode
