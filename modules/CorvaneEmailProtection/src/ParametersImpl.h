#pragma once

#include "CorvaneEmailProtection/IParameters.h"

namespace CorvaneEmailProtection {
namespace Detail {

// Filled by the kernel on one thread before it asks for the director; read by the director afterwards.
class ParametersImpl : public IParameters {
  public:
    ~ParametersImpl() override;

    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
    boost::intrusive_ptr<CorvaneAntiSpam::IDirector> AntiSpam() const override;
    void AntiSpam(const boost::intrusive_ptr<CorvaneAntiSpam::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() const override;
    void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) override;

  private:
    boost::intrusive_ptr<CorvaneAntiSpam::IDirector> antiSpam_;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> antiMalwareEngine_;
};

}  // namespace Detail
}  // namespace CorvaneEmailProtection
