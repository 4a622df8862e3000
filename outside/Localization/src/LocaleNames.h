#pragma once

#include <string>

namespace Localization {
namespace Detail {

// The boost::locale name ("ru_RU.UTF-8") of a language code of the programs' tables. The tables use some codes
// that are no ISO 639-1 codes ("ch" Chinese, "ge" Georgian, "src" Serbian in Cyrillic script); a code the list
// does not know is taken as a language name of its own.
std::string LocaleName(const std::string& code);

// The path inside the skin of a language's message catalogue for a program.
std::string CataloguePath(const std::string& code, const std::string& component);

}  // namespace Detail
}  // namespace Localization
