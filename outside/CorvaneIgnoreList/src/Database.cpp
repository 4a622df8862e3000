#include "Database.h"

#include "CorvaneCommon/ProductFolder.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/exception.h"

namespace CorvaneIgnoreList {
namespace Detail {

Database::Database(const boost::filesystem::path& path) {
    try {
        // Excluded paths: the service's user alone reads them.
        session.open_private(path.string());
        // AUTOINCREMENT: an id handed out once is never handed out again, so a program that still shows a deleted
        // entry can never delete a newer one by it.
        session.exec(
            "create table if not exists exclude_extensions(id integer primary key autoincrement, extension text "
            "not null);"
            "create table if not exists exclude_paths(id integer primary key autoincrement, path text not null)");
    } catch (const sqlitepp::exception& error) {
        session.close();
        CORVANE_LOG(L"CorvaneIgnoreList", Logger::LevelError,
                    L"Couldn't open database. Path: " << StringHelper::ToWide(path.string()) << L". Error: "
                                                      << StringHelper::ToWide(error.what()));
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't open database. Path: " + path.string() + ". Error: " + error.what()));
    }
}

boost::filesystem::path Database::DefaultPath() { return CorvaneCommon::DataFolder() / "Options" / "IgnoreList.db"; }

}  // namespace Detail
}  // namespace CorvaneIgnoreList
