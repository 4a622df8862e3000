/*
 * Hands out the library's factory, takes the logger the library writes to, and builds a test
 * driver on the state of an existing factory.
 */
#include "MarkupFrame/Exports.h"
#include "ExceptionHelper/Exception.h"
#include "FactoryImpl.h"
#include "Logger/LoggerHolder.h"
#include "TestDriverImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<MarkupFrame::IFactory> GetFactory() {
    return DllHelper::Create<MarkupFrame::Detail::FactoryImpl>();
}

CORVANE_EXPORT void SetLoggerInstance(boost::shared_ptr<Logger::ILogger> logger) {
    Logger::LoggerHolder::Instance().Set(logger);
}

CORVANE_EXPORT boost::intrusive_ptr<MarkupFrame::ITestDriver> GetTestDriver(
    boost::intrusive_ptr<MarkupFrame::IFactory> factory) {
    // The cast gives null for a null pointer as well as for another implementation, so both throw.
    const auto* impl = dynamic_cast<const MarkupFrame::Detail::FactoryImpl*>(factory.get());
    if (!impl) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No factory of this library"));
    return DllHelper::Create<MarkupFrame::Detail::TestDriverImpl>(impl->State());
}
