#pragma once

#include "CorvaneScannerScheduler/IDirector.h"
#include "CorvaneScannerScheduler/IParameters.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneScannerScheduler {
namespace Detail {

// The scan scheduler. The stand-in holds the scanner it was given but schedules nothing yet, so a reset has
// nothing to restore.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);

    void Reset() override;
    void Stop() override;
    void Join() override;

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
};

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
