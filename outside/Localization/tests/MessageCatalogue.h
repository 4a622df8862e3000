#pragma once

#include <map>
#include <string>

namespace LocalizationTest {

// The bytes of a GNU message catalogue (".mo", UTF-8) holding these translations.
std::string MessageCatalogue(const std::map<std::string, std::string>& translations);

}  // namespace LocalizationTest
