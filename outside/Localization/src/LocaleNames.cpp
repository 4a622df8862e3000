#include "LocaleNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Localization {
namespace Detail {

namespace {

struct Known {
    const char* code;
    const char* name;
};

const Known knownLocales[] = {
    {"en", "en_US"},  {"de", "de_DE"}, {"fr", "fr_FR"}, {"es", "es_ES"},
    {"it", "it_IT"},  {"ch", "zh_CN"}, {"ge", "ka_GE"}, {"ru", "ru_RU"},
    {"pl", "pl_PL"},  {"pt", "pt_PT"}, {"uk", "uk_UA"}, {"hu", "hu_HU"},
    {"nl", "nl_NL"},  {"ja", "ja_JP"}, {"hy", "hy_AM"}, {"sr", "sr_RS.UTF-8@latin"},
    {"src", "sr_RS"}, {"hr", "hr_HR"}, {"id", "id_ID"}, {"be", "be_BY"},
    {"tr", "tr_TR"},  {"th", "th_TH"},
};

}  // namespace

std::string LocaleName(const std::string& code) {
    std::string lower = code;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Known& known : knownLocales) {
        if (lower != known.code) continue;
        // A name with a variant carries its encoding already, before the variant, where boost::locale wants it.
        if (std::strchr(known.name, '@')) return known.name;
        return std::string(known.name) + ".UTF-8";
    }
    return lower + ".UTF-8";
}

std::string CataloguePath(const std::string& code, const std::string& component) {
    return "locale/" + code + "/LC_MESSAGES/" + component + ".mo";
}

}  // namespace Detail
}  // namespace Localization
