#pragma once

#include "BaseEntity.h"

namespace CorvaneEmailProtection {

// The entity tree over a MIME tree: text/plain and text/html parts that are not attachments, and the mixed,
// alternative and related multiparts with the entities of their parts in order. Every other part gets none (logged
// "Unsupported content type"), stays in the MIME tree and is written back with it.
class EntityFactory {
  public:
    // Empty when the part is not supported.
    static BaseEntity::Ptr CreateEntity(mimetic::MimeEntity& part);

  private:
    static BaseEntity::Ptr CreateMultiPartEntity(mimetic::MimeEntity& part, EntityKind::Enum kind);
};

}  // namespace CorvaneEmailProtection
