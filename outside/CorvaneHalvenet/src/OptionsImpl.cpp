/*
 * The sharing switch is held by enabled_, built from a file name, a key and a default; Enable logs
 * every request and gives Set a callback that raises the signal.
 */
#include "OptionsImpl.h"

#include "Logger/Log.h"

#include <utility>

namespace CorvaneHalvenet {
namespace Detail {

OptionsImpl::OptionsImpl(boost::intrusive_ptr<SignalsImpl> signals)
    : signals_(std::move(signals)),
      enabled_(L"CorvaneHalvenet", "Halvenet.json", StoredKey(Setting::Enabled()), Setting::Enabled::DefaultValue()) {}

void OptionsImpl::Enable(bool enable) {
    CORVANE_LOG(L"CorvaneHalvenet", Logger::LevelInfo, L"threat sharing enable=" << enable);
    enabled_.Set(enable, [this](bool value) { signals_->enabled(value); });
}

bool OptionsImpl::Enabled() { return enabled_.Value(); }

}  // namespace Detail
}  // namespace CorvaneHalvenet
