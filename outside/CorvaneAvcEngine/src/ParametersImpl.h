/*
 * Declares the settings object that CreateParameters returns and DirectorImpl holds for its whole
 * life, most settings being an overloaded pair of const getter and setter.
 */
#pragma once

#include "CorvaneAvcEngine/IParameters.h"

namespace CorvaneAvcEngine {
namespace Detail {

// A plain store: nothing happens until CreateDirector.
class ParametersImpl : public IParameters {
  public:
    // Has no getter or field beside it, since the logger is not kept in this object.
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> IgnoreList() const override;
    void IgnoreList(const boost::intrusive_ptr<CorvaneIgnoreList::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> RealTimeProtectionHistory() const override;
    void RealTimeProtectionHistory(
        const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director) override;
    boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> DefinitionsLocation() const override;
    void DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::Enum location) override;

  private:
    // A counted reference: the object set here stays alive at least until it is replaced or this
    // store is destroyed.
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList_;
    boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> realTimeProtectionHistory_;
    // Optional, so that "never set" differs from each real location; no setter empties it again.
    boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> definitionsLocation_;
};

}  // namespace Detail
}  // namespace CorvaneAvcEngine
