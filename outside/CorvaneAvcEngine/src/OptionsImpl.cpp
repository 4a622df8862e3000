/*
 * Keeps the on/off switch in a RecordedSwitch and announces it through the shared SignalsImpl.
 */
#include "OptionsImpl.h"

#include "Logger/Log.h"

#include <utility>

namespace CorvaneAvcEngine {
namespace Detail {

OptionsImpl::OptionsImpl(boost::intrusive_ptr<SignalsImpl> signals)
    : signals_(std::move(signals)),
      enabled_(L"CorvaneAvcEngine", "AvcEngine.json", StoredKey(Setting::Enabled()), Setting::Enabled::DefaultValue()) {
}

void OptionsImpl::Enable(bool enable) {
    CORVANE_LOG(L"CorvaneAvcEngine", Logger::LevelInfo, L"behaviour monitoring enable=" << enable);
    // The signal carries the value handed to the callback, and RecordedSwitch decides when the
    // callback runs, not this method.
    enabled_.Set(enable, [this](bool value) { signals_->enabled(value); });
}

bool OptionsImpl::Enabled() { return enabled_.Value(); }

}  // namespace Detail
}  // namespace CorvaneAvcEngine
