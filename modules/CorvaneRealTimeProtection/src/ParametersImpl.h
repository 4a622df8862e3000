/*
 * Declares a plain holder through which the module receives its engine, ignore list, history and
 * logger. Each getter returns its own counted reference, so a caller's pointer stays valid even if
 * the setter later replaces the field.
 */
#pragma once

#include "CorvaneRealTimeProtection/IParameters.h"

namespace CorvaneRealTimeProtection {
namespace Detail {

// The collaborators the kernel hands over; the logger goes to the library's logger holder, which keeps it weakly.
class ParametersImpl : public IParameters {
  public:
    void Logger(const boost::shared_ptr<::Logger::ILogger>& logger) override;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() const override;
    void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> IgnoreList() const override;
    void IgnoreList(const boost::intrusive_ptr<CorvaneIgnoreList::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> RealTimeProtectionHistory() const override;
    void RealTimeProtectionHistory(
        const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director) override;

  private:
    // These three start out null, and the getters return them unchecked, so a caller that reads
    // one before its setter has run gets null. The pointers have no guard of their own: setting
    // one while another thread reads it would be a data race.
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> engine_;
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList_;
    boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> history_;
};

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
