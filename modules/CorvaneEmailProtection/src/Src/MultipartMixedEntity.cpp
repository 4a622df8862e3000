#include "MultipartMixedEntity.h"

namespace CorvaneEmailProtection {

bool MultipartMixedEntity::InjectContent(const Footer& footer) {
    for (auto child = children_.rbegin(); child != children_.rend(); ++child)
        if ((*child)->InjectContent(footer)) return true;
    return false;
}

}  // namespace CorvaneEmailProtection
