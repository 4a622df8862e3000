#include "MultipartAlternativeEntity.h"

namespace CorvaneEmailProtection {

bool MultipartAlternativeEntity::InjectContent(const Footer& footer) {
    bool taken = false;
    for (const Ptr& child : children_) taken = child->InjectContent(footer) || taken;
    return taken;
}

}  // namespace CorvaneEmailProtection
