#include "MarkupFrame/Exports.h"
#include "BrowserView.h"
#include "ExceptionHelper/Exception.h"
#include "FactoryImpl.h"
#include "Logger/LoggerHolder.h"
#include "TestDriverImpl.h"
#include "TrayPublisher.h"

#include <optional>

namespace {

using MarkupFrame::Detail::BrowserView;
using MarkupFrame::Detail::FactoryState;
using MarkupFrame::Detail::IViewObserver;

// The icons go to the session bus; with the browser view on, the browser also follows the model and answers the
// dialogs unless the program names another responder.
FactoryState::Views LibraryViews(const std::shared_ptr<FactoryState>& state) {
    FactoryState::Views views;
    views.observers.push_back(std::make_shared<MarkupFrame::Detail::TrayPublisher>(state));
    if (const std::optional<BrowserView::Settings> settings = BrowserView::ReadSettings()) {
        const boost::intrusive_ptr<BrowserView> browser = DllHelper::Create<BrowserView>(state, *settings);
        views.observers.push_back(std::shared_ptr<IViewObserver>(browser.get(), [browser](IViewObserver*) {}));
        views.responder = browser;
    }
    return views;
}

}  // namespace

CORVANE_EXPORT boost::intrusive_ptr<MarkupFrame::IFactory> GetFactory() {
    return DllHelper::Create<MarkupFrame::Detail::FactoryImpl>(LibraryViews);
}

CORVANE_EXPORT void SetLoggerInstance(boost::shared_ptr<Logger::ILogger> logger) {
    Logger::LoggerHolder::Instance().Set(logger);
}

CORVANE_EXPORT boost::intrusive_ptr<MarkupFrame::ITestDriver> GetTestDriver(
    boost::intrusive_ptr<MarkupFrame::IFactory> factory) {
    const auto* impl = dynamic_cast<const MarkupFrame::Detail::FactoryImpl*>(factory.get());
    if (!impl) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No factory of this library"));
    return DllHelper::Create<MarkupFrame::Detail::TestDriverImpl>(impl->State());
}
