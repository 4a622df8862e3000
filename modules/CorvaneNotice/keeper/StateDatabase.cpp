#include "StateDatabase.h"

#include "FileSystemHelper/Folder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

#include <sqlitepp/sqlitepp.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace CorvaneNotice {
namespace Detail {

StateDatabase::StateDatabase(std::string fileName) : fileName_(std::move(fileName)) {}

boost::filesystem::path StateDatabase::Path() const { return CorvaneCommon::DataFolder() / "Options" / fileName_; }

void StateDatabase::Prepare() {
    const boost::filesystem::path path = Path();
    // The Options folder belongs to the service: made with the suite's own folder helper and mode.
    if (FileSystemHelper::Folder::Create(path.parent_path(), 0755).Get() < 0)
        throw std::runtime_error("Couldn't make the folder " + path.parent_path().string() + ": " +
                                 std::strerror(errno));
    sqlitepp::session session(path.string());
    session.exec("create table if not exists dismissed(id text primary key)");
    session.exec("create table if not exists showed(id text primary key)");
}

void StateDatabase::Insert(const char* text, const std::wstring& id) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    sqlitepp::session session(Path().string());
    sqlitepp::statement statement(session);
    statement << text, sqlitepp::use(id);
    statement.exec();
}

bool StateDatabase::Lookup(const char* text, const std::wstring& id) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    try {
        sqlitepp::session session(Path().string());
        sqlitepp::statement statement(session);
        statement << text, sqlitepp::use(id);
        return statement.exec();
    } catch (const std::exception&) {
        return false;
    }
}

// A second mark of the same item changes nothing and is no failure.
void StateDatabase::AddShown(const std::wstring& id) { Insert("insert or ignore into showed(id) values(:id)", id); }

void StateDatabase::AddDismissed(const std::wstring& id) {
    Insert("insert or ignore into dismissed(id) values(:id)", id);
}

bool StateDatabase::IsShown(const std::wstring& id) { return Lookup("select 1 from showed where id=:id", id); }

bool StateDatabase::IsDismissed(const std::wstring& id) { return Lookup("select 1 from dismissed where id=:id", id); }

}  // namespace Detail
}  // namespace CorvaneNotice
