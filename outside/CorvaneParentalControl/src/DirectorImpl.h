#pragma once

#include "CorvaneParentalControl/IDirector.h"
#include "CorvaneParentalControl/IParameters.h"
#include "SignalsImpl.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneParentalControl {
namespace Detail {

// Parental control. The stand-in has no presets yet, so a reset has nothing to restore.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);

    boost::intrusive_ptr<ISignals> Signals() override;
    bool IsHostBlocked(const std::wstring& host) override;
    void Reset() override;
    void Stop() override;
    void Join() override;

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
};

}  // namespace Detail
}  // namespace CorvaneParentalControl
