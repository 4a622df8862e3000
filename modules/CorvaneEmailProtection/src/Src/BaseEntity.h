#pragma once

#include "Footer.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mimetic {
class Body;
class ContentTransferEncoding;
class MimeEntity;
}  // namespace mimetic

namespace CorvaneEmailProtection {

// The kind of a MIME part, from its Content-Type.
struct EntityKind {
    enum Enum : std::int32_t {
        Other = 0,
        TextPlain = 1,
        TextHtml = 2,
        MultipartMixed = 3,
        MultipartRelated = 4,
        MultipartAlternative = 5,
    };
};

// One part of a message that can carry the clean-message notice: a text part that is not an attachment, or one of
// the three multipart kinds that hold them. It points into the message's MIME tree, which the message owns and
// which outlives it; a multipart entity owns its children, in the order of their parts. One thread at a time.
class BaseEntity {
  public:
    typedef boost::shared_ptr<BaseEntity> Ptr;

    explicit BaseEntity(mimetic::MimeEntity* part) : part_(part) {}
    virtual ~BaseEntity() = default;

    // Places the notice in this part or its parts, changing their bodies in the MIME tree; true when a text part
    // took it. A body in a transfer encoding that cannot be decoded throws before it is changed.
    virtual bool InjectContent(const Footer& footer) = 0;

    // The body in place of its transfer-encoded form, and back. An empty mechanism, 7bit, 8bit and binary leave it
    // as it is; quoted-printable and base64 (any letter case) are coded; anything else throws
    // ExceptionHelper::Exception "Not supported encoding <mechanism>" and leaves the body alone.
    static void DecodeBody(mimetic::Body* body, const mimetic::ContentTransferEncoding& encoding);
    static void EncodeBody(mimetic::Body* body, const mimetic::ContentTransferEncoding& encoding);
    // Reading a part's fields never adds a missing one.
    static EntityKind::Enum ClassifyEntity(const mimetic::MimeEntity& part);
    static bool IsAttachment(const mimetic::MimeEntity& part);

    void AddChild(const Ptr& child) { children_.push_back(child); }
    const std::vector<Ptr>& Children() const { return children_; }
    // The first child, or empty.
    Ptr GetRoot() const;

  protected:
    // Decodes the part's body, lets `edit` change the text and encodes it again with the encoding the part's
    // header names at that moment.
    void EditBody(const std::function<void(std::string&)>& edit);

    std::vector<Ptr> children_;
    mimetic::MimeEntity* part_;
};

}  // namespace CorvaneEmailProtection
