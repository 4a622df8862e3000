#pragma once

#include "WscProduct.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

namespace sqlitepp {
class session;
}

namespace CorvaneServiceKernel {

// WscStatus.db in the data folder's Options folder: which product kinds were handed to the registrar, one row
// per kind, so that each registration is made once per installation. Rows are only ever added. Every operation
// opens a session of its own and lets no exception out; only the registration thread uses the database.
class WindowsSentrivoDbHelper {
  public:
    // An open session with the table made; empty when the database cannot be opened (logged). The Options
    // folder is not created here.
    static boost::shared_ptr<sqlitepp::session> OpenSession();
    // False too when the database cannot be read (logged).
    static bool IsProductRegistered(WscProduct::Enum product);
    // Stores the kind unless it is stored already; a failure is logged.
    static void SaveRegistration(WscProduct::Enum product);

    static boost::filesystem::path DatabasePath();
};

}  // namespace CorvaneServiceKernel
