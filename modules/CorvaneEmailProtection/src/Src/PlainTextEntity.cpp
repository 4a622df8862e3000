#include "PlainTextEntity.h"

#include "Log.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneEmailProtection {

bool PlainTextEntity::InjectContent(const Footer& footer) {
    CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::PlainTextEntity::InjectContent", Logger::LevelInfo,
                                 L"Inserting content to text. Content = " << StringHelper::ToWide(footer.text));
    EditBody([&](std::string& text) { text += footer.text; });
    return true;
}

}  // namespace CorvaneEmailProtection
