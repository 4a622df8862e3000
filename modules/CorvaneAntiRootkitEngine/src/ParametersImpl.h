#pragma once

#include "CorvaneAntiRootkitEngine/IParameters.h"

namespace CorvaneAntiRootkitEngine {
namespace Detail {

// Keeps nothing of its own: the logger goes to the library's logger holder, which every log line of the module
// goes through.
template <class Interface>
class ParametersImpl : public Interface {
  public:
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
};

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
