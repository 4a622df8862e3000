#pragma once

#include "CorvaneHalvenet/IDirector.h"
#include "CorvaneHalvenet/IParameters.h"
#include "OptionsImpl.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneHalvenet {
namespace Detail {

// Community threat sharing. The stand-in keeps only the switch; it shares nothing.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);

    void Stop() override;
    void Join() override;
    boost::intrusive_ptr<IOptions> Options() override;
    boost::intrusive_ptr<ISignals> Signals() override;

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    const boost::intrusive_ptr<OptionsImpl> options_;
};

}  // namespace Detail
}  // namespace CorvaneHalvenet
