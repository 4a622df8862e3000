#pragma once

#include "Localization/LanguageEntry.h"

#include <boost/filesystem/path.hpp>

namespace CorvaneCommon {

// The 22 interface languages the desktop and the tray offer, a new table on every call, ids equal to positions.
// The codes are the programs' own ("ch" Chinese, "ge" Georgian, "src" Serbian in Cyrillic script).
Localization::LanguageTable LanguageTable();

// The data folder's Options/Language.db, where the service keeps the language the user chose.
boost::filesystem::path LanguageDatabasePath();

}  // namespace CorvaneCommon
