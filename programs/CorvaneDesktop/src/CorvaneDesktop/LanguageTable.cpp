#include "CorvaneDesktop/LanguageTable.h"

#include "CorvaneClient/CorvaneCommon/LanguageTable.h"

namespace CorvaneDesktop {

// The table and the database the tray shares.
Localization::LanguageTable LanguageTable() { return CorvaneCommon::LanguageTable(); }

boost::filesystem::path LanguageDatabasePath() { return CorvaneCommon::LanguageDatabasePath(); }

}  // namespace CorvaneDesktop
