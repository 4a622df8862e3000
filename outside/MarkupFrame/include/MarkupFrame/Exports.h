#pragma once

#include "Logger/ILogger.h"
#include "MarkupFrame/IFactory.h"
#include "MarkupFrame/ITestDriver.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

// The entry points of "MarkupFrame.dll", as programs bind them by name (DllHelper::Detail::DllFunction).
namespace MarkupFrame {

// "GetFactory": a new factory.
typedef boost::intrusive_ptr<IFactory>(GetFactoryFunction)();
// "SetLoggerInstance": the library logs through this logger; it keeps only a weak reference.
typedef void(SetLoggerInstanceFunction)(boost::shared_ptr<Logger::ILogger> logger);
// "GetTestDriver": the test driver of a factory of this library.
typedef boost::intrusive_ptr<ITestDriver>(GetTestDriverFunction)(boost::intrusive_ptr<IFactory> factory);

}  // namespace MarkupFrame
