#pragma once

#include "CorvaneDefinitionsUpdaterScheduler/IParameters.h"

namespace CorvaneDefinitionsUpdaterScheduler {
namespace Detail {

// Holds the updater the scheduler drives; the logger goes to the library's logger holder.
class ParametersImpl : public IParameters {
  public:
    void Logger(const boost::shared_ptr<::Logger::ILogger>& logger) override;
    boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> DefinitionsUpdater() const override;
    void DefinitionsUpdater(const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector>& director) override;

  private:
    boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> updater_;
};

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdaterScheduler
