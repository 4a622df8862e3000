#pragma once

#include "CorvaneAvcEngine/IDirector.h"
#include "CorvaneAvcEngine/IParameters.h"
#include "OptionsImpl.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>

namespace CorvaneAvcEngine {
namespace Detail {

// Behaviour monitoring. The stand-in keeps the switch and the definitions location it was last given; it
// watches nothing, so it needs no definitions to start and raises no alert.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);

    boost::intrusive_ptr<IOptions> Options() override;
    void ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum location) override;
    boost::intrusive_ptr<ISignals> Signals() override;

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    const boost::intrusive_ptr<OptionsImpl> options_;
    std::atomic<CorvaneCommon::DefinitionsLocationType::Enum> location_;
};

}  // namespace Detail
}  // namespace CorvaneAvcEngine
