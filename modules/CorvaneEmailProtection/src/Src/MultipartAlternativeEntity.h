#pragma once

#include "BaseEntity.h"

namespace CorvaneEmailProtection {

// multipart/alternative: every alternative gets the notice.
class MultipartAlternativeEntity : public BaseEntity {
  public:
    using BaseEntity::BaseEntity;
    bool InjectContent(const Footer& footer) override;
};

}  // namespace CorvaneEmailProtection
