#include "BaseEntity.h"

#include "ExceptionHelper/Exception.h"
#include "Log.h"

#include <mimetic/mimetic.h>

#include <boost/algorithm/string/predicate.hpp>

#include <iterator>
#include <string>

namespace CorvaneEmailProtection {

namespace {

enum class Mechanism { None, QuotedPrintable, Base64, Unchanged, Unsupported };

Mechanism MechanismOf(const std::string& mechanism) {
    if (mechanism.empty()) return Mechanism::None;
    if (boost::iequals(mechanism, "quoted-printable")) return Mechanism::QuotedPrintable;
    if (boost::iequals(mechanism, "base64")) return Mechanism::Base64;
    if (boost::iequals(mechanism, "7bit") || boost::iequals(mechanism, "8bit") || boost::iequals(mechanism, "binary"))
        return Mechanism::Unchanged;
    return Mechanism::Unsupported;
}

template <class Codec>
std::string Coded(const std::string& text, Codec codec, bool decode) {
    std::string result;
    if (decode)
        mimetic::decode(text.begin(), text.end(), codec, std::back_inserter(result));
    else
        mimetic::encode(text.begin(), text.end(), codec, std::back_inserter(result));
    return result;
}

std::string Text(const mimetic::istring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

void BaseEntity::DecodeBody(mimetic::Body* body, const mimetic::ContentTransferEncoding& encoding) {
    const std::string mechanism = Text(encoding.mechanism());
    CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::BaseEntity::DecodeBody", Logger::LevelDebug,
                                 L"Decoding with " << mechanism.c_str());
    switch (MechanismOf(mechanism)) {
        case Mechanism::QuotedPrintable:
            body->assign(Coded(*body, mimetic::QP::Decoder(), true));
            break;
        case Mechanism::Base64:
            body->assign(Coded(*body, mimetic::Base64::Decoder(), true));
            break;
        case Mechanism::None:
        case Mechanism::Unchanged:
            break;
        case Mechanism::Unsupported:
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Not supported encoding " + mechanism));
    }
}

void BaseEntity::EncodeBody(mimetic::Body* body, const mimetic::ContentTransferEncoding& encoding) {
    const std::string mechanism = Text(encoding.mechanism());
    CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::BaseEntity::EncodeBody", Logger::LevelDebug,
                                 L"Encoding with " << mechanism.c_str());
    switch (MechanismOf(mechanism)) {
        case Mechanism::QuotedPrintable: {
            mimetic::QP::Encoder encoder(false);
            encoder.maxlen(76);
            body->assign(Coded(*body, encoder, false));
            break;
        }
        case Mechanism::Base64:
            body->assign(Coded(*body, mimetic::Base64::Encoder(76), false));
            break;
        case Mechanism::None:
        case Mechanism::Unchanged:
            break;
        case Mechanism::Unsupported:
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Not supported encoding " + mechanism));
    }
}

EntityKind::Enum BaseEntity::ClassifyEntity(const mimetic::MimeEntity& part) {
    const mimetic::ContentType& type = part.header().contentType();
    const std::string major = Text(type.type());
    const std::string minor = Text(type.subtype());
    if (boost::iequals(major, "multipart")) {
        if (boost::iequals(minor, "mixed")) return EntityKind::MultipartMixed;
        if (boost::iequals(minor, "alternative")) return EntityKind::MultipartAlternative;
        if (boost::iequals(minor, "related")) return EntityKind::MultipartRelated;
        return EntityKind::Other;
    }
    if (boost::iequals(major, "text")) {
        if (boost::iequals(minor, "html")) return EntityKind::TextHtml;
        if (boost::iequals(minor, "plain")) return EntityKind::TextPlain;
    }
    return EntityKind::Other;
}

bool BaseEntity::IsAttachment(const mimetic::MimeEntity& part) {
    return boost::iequals(Text(part.header().contentDisposition().type()), "attachment");
}

void BaseEntity::EditBody(const std::function<void(std::string&)>& edit) {
    const mimetic::MimeEntity& part = *part_;
    // A copy: the const header never adds a missing field.
    const mimetic::ContentTransferEncoding encoding = part.header().contentTransferEncoding();
    mimetic::Body& body = part_->body();
    DecodeBody(&body, encoding);
    // The body is the text: edited where it lies.
    edit(body);
    EncodeBody(&body, encoding);
}

BaseEntity::Ptr BaseEntity::GetRoot() const { return children_.empty() ? Ptr() : children_.front(); }

}  // namespace CorvaneEmailProtection
