/*
 * Holds a whole message in memory and changes it there. Construction loads the bytes into the MIME
 * tree and then builds the entity tree over it, so a footer goes through the entities while
 * subject and body changes go to the MIME tree directly. Both ways of writing serialize that same
 * MIME tree, so they include whatever was changed before the call.
 */
#include "MessageFromBuffer.h"

#include "DescriptorOutput.h"
#include "EntityFactory.h"
#include "ExceptionHelper/Exception.h"
#include "Log.h"
#include "MessageLimits.h"
#include "StringConverter.h"
#include "StringHelper/StringHelper.h"

#include <mimetic/mimetic.h>

#include <fstream>

namespace CorvaneEmailProtection {

namespace {

constexpr char Function[] = "CorvaneEmailProtection::MessageFromBuffer::";

std::string F(const char* operation) { return std::string(Function) + operation; }

}  // namespace

MessageFromBuffer::MessageFromBuffer(const char* data, std::size_t size) {
    CORVANE_EMAIL_PROTECTION_LOG(F("MessageFromBuffer"), Logger::LevelDebug,
                                 L"Creating message from buffer. buffer size = " << size);
    MessageLimits::Load(data, data + size, entity_);
    // Must follow Load, because the entities are made over the parts that Load put into entity_.
    // Either step may throw, and then no message object exists.
    ParseEntities();
    LogMessageInfo();
}

void MessageFromBuffer::ParseEntities() {
    root_ = EntityFactory::CreateEntity(entity_);
    // Only an unsupported top-level part is fatal. Unsupported parts further down are left out of
    // the entity tree and do not end up here.
    if (!root_) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't parse message"));
    CORVANE_EMAIL_PROTECTION_LOG(F("ParseEntities"), Logger::LevelInfo, L"Message was successfully parsed");
}

void MessageFromBuffer::LogMessageInfo() const {
    // Reading through a const reference keeps mimetic from adding an empty Message-Id or
    // Content-Type field just because it was logged.
    const mimetic::MimeEntity& entity = entity_;
    CORVANE_EMAIL_PROTECTION_LOG(F("LogMessageInfo"), Logger::LevelDebug,
                                 L"Message-Id : " << StringHelper::ToWide(entity.header().messageid().str()));
    const std::string boundary = entity.header().contentType().param("boundary");
    CORVANE_EMAIL_PROTECTION_LOG(
        F("LogMessageInfo"), Logger::LevelDebug,
        L"Boundary : " << (boundary.empty() ? std::wstring(L"<empty>") : StringHelper::ToWide(boundary)));
}

bool MessageFromBuffer::AppendFooter(const Footer& footer) {
    CORVANE_EMAIL_PROTECTION_LOG(F("AppendFooter"), Logger::LevelDebug, L"Appending footer");
    return root_->InjectContent(footer);
}

void MessageFromBuffer::AppendToSubject(const std::string& text, const std::string& charset) {
    PrependToSubject(text, charset, "CorvaneEmailProtection::MessageFromBuffer::AppendToSubject");
}

void MessageFromBuffer::ReplaceBody(const std::wstring& content) {
    CORVANE_EMAIL_PROTECTION_LOG(F("ReplaceBody"), Logger::LevelDebug, L"Replacing body with content - " << content);
    // The parts stay in the tree, but a text/plain message no longer writes them.
    entity_.body().assign(std::string());
    std::string utf8;
    if (!StringConverter::ToString(content, "utf-8", utf8)) {
        CORVANE_EMAIL_PROTECTION_LOG(F("ReplaceBody"), Logger::LevelError, L"Couldn't convert content to utf-8");
        return;
    }
    // The header has to agree with the body assigned at the end: base64 of UTF-8 text. These
    // fields are changed only once the conversion has succeeded.
    mimetic::ContentType& type = entity_.header().contentType();
    type.type("text");
    type.subtype("plain");
    type.param("charset", "utf-8");
    entity_.header().contentTransferEncoding(mimetic::ContentTransferEncoding("base64"));
    const std::string encoded = Base64(utf8);
    std::string body;
    // Breaks the base64 into lines of 76 characters. A full line gets a newline even when it is
    // the last: 200 characters give lines of 76, 76 and 48 with two newlines, and 152 give two
    // lines with a newline after each.
    for (std::size_t at = 0; at < encoded.size(); at += 76) {
        body.append(encoded, at, 76);
        if (at + 76 <= encoded.size()) body += '\n';
    }
    entity_.body().assign(body);
}

void MessageFromBuffer::WriteToFile(const boost::filesystem::path& path) {
    CORVANE_EMAIL_PROTECTION_LOG(F("WriteToFile"), Logger::LevelDebug, L"Writing to file " << path.wstring());
    std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't write output file " + path.string()));
    out << entity_;
}

void MessageFromBuffer::WriteTo(int descriptor, const boost::filesystem::path& name) {
    CORVANE_EMAIL_PROTECTION_LOG(F("WriteTo"), Logger::LevelDebug, L"Writing to file " << name.wstring());
    DescriptorOutput output(descriptor, name);
    std::ostream out(&output);
    out << entity_;
    // The stream's own flush writes nothing, so without this call the last, partly filled buffer
    // would be lost. It also raises a write error that the stream met earlier and only recorded.
    output.Finish();
}

}  // namespace CorvaneEmailProtection
