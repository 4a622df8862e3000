#include "Database.h"

#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/exception.h"
#include "sqlitepp/sqlitepp.h"

#include <cstdint>

namespace CorvaneIgnoreList {
namespace Detail {

Database::Database(const boost::filesystem::path& path) {
    try {
        // Excluded paths: the service's user alone reads them.
        session.open_private(path.string());
        // An administrator's exclusion is stored on a data disk others filled.
        session.hold_room(CorvaneCommon::StoreRoomOn(path.parent_path()));
        // AUTOINCREMENT: an id handed out once is never handed out again, so a program that still shows a deleted
        // entry can never delete a newer one by it.
        session.exec(
            "create table if not exists exclude_extensions(id integer primary key autoincrement, extension text "
            "not null);"
            "create table if not exists exclude_paths(id integer primary key autoincrement, path text not null, "
            "device integer not null default 0, inode integer not null default 0)");
        // A list from before identities were kept: its entries keep none (inode 0).
        std::int64_t columns = 0;
        sqlitepp::statement statement(session);
        statement << "select count(*) from pragma_table_info('exclude_paths') where name='inode'",
            sqlitepp::into(columns);
        statement.exec();
        statement.finalize();
        if (columns == 0)
            session.exec(
                "alter table exclude_paths add column device integer not null default 0;"
                "alter table exclude_paths add column inode integer not null default 0");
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
