#pragma once

#include "CorvaneDefinitionsUpdater/IParameters.h"

#include "Logger/LoggerHolder.h"

namespace CorvaneDefinitionsUpdater {
namespace Detail {

// Keeps nothing of its own: the logger goes to the library's logger holder.
template <class Interface>
class ParametersImpl : public Interface {
  public:
    void Logger(const boost::shared_ptr<::Logger::ILogger>& logger) override {
        ::Logger::LoggerHolder::Instance().Set(logger);
    }
};

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdater
