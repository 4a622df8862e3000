#pragma once

#include "CorvaneAvcEngine/IOptions.h"
#include "RecordedState/RecordedSwitch.h"
#include "SignalsImpl.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneAvcEngine {
namespace Detail {

// Behaviour monitoring on or off; it starts on. Kept in the Options folder's AvcEngine.json, so that it survives
// a restart of the service.
class OptionsImpl : public IOptions {
  public:
    explicit OptionsImpl(boost::intrusive_ptr<SignalsImpl> signals);

    void Enable(bool enable) override;
    bool Enabled() override;

  private:
    const boost::intrusive_ptr<SignalsImpl> signals_;
    RecordedState::RecordedSwitch enabled_;
};

}  // namespace Detail
}  // namespace CorvaneAvcEngine
