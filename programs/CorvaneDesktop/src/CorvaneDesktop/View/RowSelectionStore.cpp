#include "CorvaneDesktop/View/RowSelectionStore.h"

#include "CorvaneDesktop/Main.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/session.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

boost::shared_ptr<sqlitepp::session> RowSelectionStore::Open(const char* function, const std::string& create) {
    boost::shared_ptr<sqlitepp::session> store;
    try {
        store = boost::make_shared<sqlitepp::session>(std::string(":memory:"));
        store->exec(create);
    } catch (const std::exception& error) {
        LogError(function, error);
    }
    return store;
}

void RowSelectionStore::LogError(const char* function, const std::exception& error) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
}

}  // namespace View
}  // namespace CorvaneDesktop
