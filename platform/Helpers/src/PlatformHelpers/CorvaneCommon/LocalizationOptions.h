#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>

// The one interface language of every program of the suite, kept in the data folder's Options/Language.db: an
// SQLite database with the one table "options(id integer primary key, locale_id integer)" whose row 1 holds the
// index of the language. The service is its only writer; every program reads it. A namespace, so that each
// program adds the reading it needs (with its own log lines) beside the format's one reader.
namespace CorvaneCommon {
namespace LocalizationOptions {

// The data folder's Options/Language.db.
boost::filesystem::path LanguageFile();

// Stores `localeId` as row 1, replacing the row that was there. Makes the Options folder when it is missing, and
// the file, readable by everyone (0644) and without a write-ahead log, since user programs read it. A failure is
// logged (level 4000), the row keeps its old value and CorvaneCommon::StoreWriteFailed ("the language could not be
// stored: " and the reason) tells the caller.
void SaveLocale(std::uint64_t localeId);

// Row 1's locale_id as stored. Opens the file read-only and never creates it. Throws, without a log line, when the
// file, the table or the row is missing or cannot be read (ExceptionHelper::Exception or sqlitepp::exception,
// with the reason as the text); readers then go on with 0, English.
std::int64_t ReadLocale();
// The same, for a reader to whom a file without row 1 is no error: false (and `localeId` unchanged) then. Throws
// as ReadLocale for everything else.
bool ReadLocale(std::int64_t& localeId);

}  // namespace LocalizationOptions
}  // namespace CorvaneCommon
