#pragma once

#include "BaseEntity.h"

namespace CorvaneEmailProtection {

// A text/plain part that is not an attachment: the notice's plain-text form goes at the end of its text.
class PlainTextEntity : public BaseEntity {
  public:
    using BaseEntity::BaseEntity;
    bool InjectContent(const Footer& footer) override;
};

}  // namespace CorvaneEmailProtection
