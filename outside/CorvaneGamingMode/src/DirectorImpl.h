#pragma once

#include "CorvaneGamingMode/IDirector.h"
#include "CorvaneGamingMode/IParameters.h"
#include "OptionsImpl.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneGamingMode {
namespace Detail {

// Gaming mode. The stand-in keeps only the switch.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);

    boost::intrusive_ptr<IOptions> Options() override;
    void Stop() override;
    void Join() override;

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<OptionsImpl> options_;
};

}  // namespace Detail
}  // namespace CorvaneGamingMode
