#pragma once

#include "CorvaneWebProtection/IParameters.h"

#include <boost/thread/recursive_mutex.hpp>

namespace CorvaneWebProtection {
namespace Detail {

// Filled by the kernel before it asks for the director, then read by the director at every use of a collaborator
// while the kernel may hand a late one over. Each slot has its own lock, held only while the pointer is read or
// replaced: callers get their own reference and use the collaborator without it.
class ParametersImpl : public IParameters {
  public:
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() const override;
    void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> AntiPhishing() const override;
    void AntiPhishing(const boost::intrusive_ptr<CorvaneAntiPhishing::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneParentalControl::IDirector> ParentalControl() const override;
    void ParentalControl(const boost::intrusive_ptr<CorvaneParentalControl::IDirector>& director) override;

  private:
    mutable boost::recursive_mutex antiMalwareEngineLock_;
    mutable boost::recursive_mutex antiPhishingLock_;
    mutable boost::recursive_mutex parentalControlLock_;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> antiMalwareEngine_;
    boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> antiPhishing_;
    boost::intrusive_ptr<CorvaneParentalControl::IDirector> parentalControl_;
};

}  // namespace Detail
}  // namespace CorvaneWebProtection
