#include "MultipartRelatedEntity.h"

#include "Log.h"

namespace CorvaneEmailProtection {

bool MultipartRelatedEntity::InjectContent(const Footer& footer) {
    const Ptr root = GetRoot();
    if (!root) {
        CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::MultipartRelatedEntity::InjectContent",
                                     Logger::LevelError, L"Couldn't get root");
        return false;
    }
    return root->InjectContent(footer);
}

}  // namespace CorvaneEmailProtection
