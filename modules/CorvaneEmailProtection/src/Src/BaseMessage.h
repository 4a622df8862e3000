#pragma once

#include "IMessage.h"

#include <mimetic/mimeentity.h>

#include <string>

namespace CorvaneEmailProtection {

// What both message forms share: the parsed MIME entity (the whole tree in memory, or only the top-level header
// for a message kept in its file), the sender and the subject's charset.
class BaseMessage : public IMessage {
  public:
    std::string GetSenderAddress() const override;
    std::string GetSubjectCharset() const override;

    // "=?<charset>?B?<base64 of the bytes>?=" on one line; the charset only labels the bytes.
    static std::string MakeEncodedWord(const std::string& text, const std::string& charset);
    // The base64 form of the bytes without line breaks.
    static std::string Base64(const std::string& bytes);

  protected:
    BaseMessage() = default;
    ~BaseMessage() = default;

    // The subject with the encoded word in front; the field moves to the end of the header, as the parser's
    // setter puts it.
    void PrependToSubject(const std::string& text, const std::string& charset, const char* function);

    mimetic::MimeEntity entity_;
};

}  // namespace CorvaneEmailProtection
