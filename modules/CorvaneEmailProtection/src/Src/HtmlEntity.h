#pragma once

#include "BaseEntity.h"

namespace CorvaneEmailProtection {

// A text/html part that is not an attachment: the notice's HTML form goes before the closing body tag, or at the
// end of the text when the part has no such tag after its opening one.
class HtmlEntity : public BaseEntity {
  public:
    using BaseEntity::BaseEntity;
    bool InjectContent(const Footer& footer) override;
};

}  // namespace CorvaneEmailProtection
