#include "StringConverter.h"

#include "Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/predicate.hpp>

namespace CorvaneEmailProtection {

bool StringConverter::ToString(const std::wstring& text, const std::string& charset, std::string& output) {
    if (boost::iequals(charset, "UTF-8")) {
        output = StringHelper::ToNarrow(text, StringHelper::CodePageUtf8);
        return true;
    }
    if (boost::iequals(charset, "us-ascii")) {
        output = StringHelper::ToNarrow(text, StringHelper::CodePageUsAscii);
        return true;
    }
    CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::StringConverter::ToString", Logger::LevelError,
                                 L"Charset " << StringHelper::ToWide(charset) << L" is not supported");
    return false;
}

}  // namespace CorvaneEmailProtection
