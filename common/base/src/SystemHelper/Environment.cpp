/*
 * Looks up a variable by its name in UTF-8 and widens the value, keeping undecodable bytes as
 * escapes.
 */
#include "SystemHelper/Environment.h"

#include "StringHelper/StringHelper.h"

#include <cstdlib>

namespace SystemHelper {

std::wstring Environment::Variable(const std::wstring& name) {
    const char* value = std::getenv(StringHelper::ToNarrow(name).c_str());
    return value ? StringHelper::ToWide(value) : std::wstring();
}

}  // namespace SystemHelper
