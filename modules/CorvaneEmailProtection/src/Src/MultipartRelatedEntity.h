#pragma once

#include "BaseEntity.h"

namespace CorvaneEmailProtection {

// multipart/related: only the root (the first part that got an entity) gets the notice; the images and other
// resources it refers to never do.
class MultipartRelatedEntity : public BaseEntity {
  public:
    using BaseEntity::BaseEntity;
    bool InjectContent(const Footer& footer) override;
};

}  // namespace CorvaneEmailProtection
