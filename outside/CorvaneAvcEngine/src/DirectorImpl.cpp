/*
 * Wires up the engine's objects and hands out the same options and signals on each call; because
 * both share one SignalsImpl, a switch made through the options reaches handlers connected through
 * the signals.
 */
#include "DirectorImpl.h"

#include "Logger/Log.h"

namespace CorvaneAvcEngine {
namespace Detail {

// Members initialise in header order: signals_ before options_, which takes it, and parameters_
// before location_, which dereferences it. With no location set, loc1 is used.
DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)),
      signals_(DllHelper::Create<SignalsImpl>()),
      options_(DllHelper::Create<OptionsImpl>(signals_)),
      location_(parameters_->DefinitionsLocation().value_or(CorvaneCommon::DefinitionsLocationType::loc1)) {}

boost::intrusive_ptr<IOptions> DirectorImpl::Options() { return options_; }

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

void DirectorImpl::ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum location) {
    CORVANE_LOG(L"CorvaneAvcEngine", Logger::LevelInfo,
                L"reload engine. location=" << static_cast<std::int32_t>(location));
    location_ = location;
}

}  // namespace Detail
}  // namespace CorvaneAvcEngine
