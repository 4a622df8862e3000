#include "HtmlEntity.h"

#include "Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/regex.hpp>

namespace CorvaneEmailProtection {

bool HtmlEntity::InjectContent(const Footer& footer) {
    CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::HtmlEntity::InjectContent", Logger::LevelInfo,
                                 L"Inserting content to html. Content = " << StringHelper::ToWide(footer.html));
    EditBody([&](std::string& text) {
        // The lazy opening and the greedy group put the insertion point at the last closing tag after the first
        // opening one, in any letter case.
        static const boost::regex body(".*?<body.*?>(.*)<\\/body>.*", boost::regex::perl | boost::regex::icase);
        boost::smatch match;
        if (boost::regex_match(text, match, body)) {
            text.insert(static_cast<std::size_t>(match[1].second - text.cbegin()), footer.html);
        } else {
            CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::HtmlEntity::InjectContent", Logger::LevelError,
                                         L"Couldn't find BODY tag. Attaching to the body end");
            text += footer.html;
        }
    });
    return true;
}

}  // namespace CorvaneEmailProtection
