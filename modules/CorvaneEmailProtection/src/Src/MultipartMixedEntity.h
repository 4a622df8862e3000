#pragma once

#include "BaseEntity.h"

namespace CorvaneEmailProtection {

// multipart/mixed: the notice goes to the last part that takes it, which in a mail with attachments is the text
// before them.
class MultipartMixedEntity : public BaseEntity {
  public:
    using BaseEntity::BaseEntity;
    bool InjectContent(const Footer& footer) override;
};

}  // namespace CorvaneEmailProtection
