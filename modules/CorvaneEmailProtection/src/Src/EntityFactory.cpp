/*
 * Builds a tree of entities that mirrors the supported parts of a parsed MIME message.
 * CreateEntity classifies one part, makes a leaf for readable text, and hands multiparts to
 * CreateMultiPartEntity, which calls CreateEntity again for each child. The two functions recurse
 * into each other until the leaves are reached. An empty pointer is the signal for an unsupported
 * part: below a multipart it is skipped, while at the top it reaches the caller.
 */
#include "EntityFactory.h"

#include "HtmlEntity.h"
#include "Log.h"
#include "MultipartAlternativeEntity.h"
#include "MultipartMixedEntity.h"
#include "MultipartRelatedEntity.h"
#include "PlainTextEntity.h"
#include "StringHelper/StringHelper.h"

#include <mimetic/mimetic.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/make_shared.hpp>

namespace CorvaneEmailProtection {

namespace {

constexpr char CreateEntityFunction[] = "CorvaneEmailProtection::MessageFromBuffer::CreateEntity";
constexpr char CreateMultiPartEntityFunction[] = "CorvaneEmailProtection::MessageFromBuffer::CreateMultiPartEntity";

std::wstring ContentTypeText(const mimetic::MimeEntity& part) {
    return StringHelper::ToWide(part.header().contentType().str());
}

}  // namespace

BaseEntity::Ptr EntityFactory::CreateEntity(mimetic::MimeEntity& part) {
    // mimetic's non-const header accessors add a field that is missing, so classification reads
    // through a const reference and leaves the part as it was received.
    const mimetic::MimeEntity& constPart = part;
    const EntityKind::Enum kind = BaseEntity::ClassifyEntity(constPart);
    if (kind == EntityKind::TextPlain && !BaseEntity::IsAttachment(constPart)) {
        CORVANE_EMAIL_PROTECTION_LOG(CreateEntityFunction, Logger::LevelInfo, L"Created PlainTextEntity");
        return boost::make_shared<PlainTextEntity>(&part);
    }
    if (kind == EntityKind::TextHtml && !BaseEntity::IsAttachment(constPart)) {
        CORVANE_EMAIL_PROTECTION_LOG(CreateEntityFunction, Logger::LevelInfo, L"Created HtmlEntity");
        return boost::make_shared<HtmlEntity>(&part);
    }
    // The type is copied into a std::string because mimetic's istring has its own character
    // traits. A text/plain attachment gets this far too, is not a multipart, and ends at the error
    // below.
    const mimetic::istring& type = constPart.header().contentType().type();
    if (boost::iequals(std::string(type.begin(), type.end()), "multipart")) return CreateMultiPartEntity(part, kind);
    CORVANE_EMAIL_PROTECTION_LOG(CreateEntityFunction, Logger::LevelError,
                                 L"Unsupported content type " << ContentTypeText(constPart));
    return BaseEntity::Ptr();
}

BaseEntity::Ptr EntityFactory::CreateMultiPartEntity(mimetic::MimeEntity& part, EntityKind::Enum kind) {
    BaseEntity::Ptr entity;
    switch (kind) {
        case EntityKind::MultipartMixed:
            CORVANE_EMAIL_PROTECTION_LOG(CreateMultiPartEntityFunction, Logger::LevelInfo,
                                         L"Created MultipartMixedEntity");
            entity = boost::make_shared<MultipartMixedEntity>(&part);
            break;
        case EntityKind::MultipartAlternative:
            CORVANE_EMAIL_PROTECTION_LOG(CreateMultiPartEntityFunction, Logger::LevelInfo,
                                         L"Created MultipartAlternativeEntity");
            entity = boost::make_shared<MultipartAlternativeEntity>(&part);
            break;
        case EntityKind::MultipartRelated:
            CORVANE_EMAIL_PROTECTION_LOG(CreateMultiPartEntityFunction, Logger::LevelInfo,
                                         L"Created MultipartRelatedEntity");
            entity = boost::make_shared<MultipartRelatedEntity>(&part);
            break;
        // A multipart of another subtype, such as multipart/signed, stops here without its
        // children being visited, so no text inside it gets an entity.
        default:
            CORVANE_EMAIL_PROTECTION_LOG(CreateMultiPartEntityFunction, Logger::LevelError,
                                         L"Unsupported content type " << ContentTypeText(part));
            return entity;
    }
    for (mimetic::MimeEntity* child : part.body().parts()) {
        const BaseEntity::Ptr childEntity = CreateEntity(*child);
        // An unsupported child does not fail its parent: multipart/mixed with a text/plain part
        // and an image gives an entity with one child. If no child is supported, the multipart
        // entity is still returned, without children.
        if (childEntity) entity->AddChild(childEntity);
    }
    return entity;
}

}  // namespace CorvaneEmailProtection
