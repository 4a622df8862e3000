#include "BaseMessage.h"

#include "Log.h"
#include "StringHelper/StringHelper.h"

#include <mimetic/mimetic.h>

#include <boost/regex.hpp>

#include <iterator>

namespace CorvaneEmailProtection {

std::string BaseMessage::GetSenderAddress() const {
    const mimetic::MailboxList& senders = entity_.header().from();
    if (senders.empty()) {
        CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::BaseMessage::GetSenderAddress", Logger::LevelError,
                                     L"Mailbox list is empty");
        return std::string();
    }
    const mimetic::Mailbox& first = senders.front();
    return first.mailbox() + "@" + first.domain();
}

std::string BaseMessage::GetSubjectCharset() const {
    const std::string& subject = entity_.header().subject();
    CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::BaseMessage::GetSubjectCharset", Logger::LevelDebug,
                                 L"subject field=" << StringHelper::ToWide(subject));
    static const boost::regex encodedWord("=\\?(\\S+?)\\?[BbQq]\\?.*?\\?=");
    boost::smatch match;
    if (boost::regex_search(subject, match, encodedWord)) return match[1].str();
    CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::BaseMessage::GetSubjectCharset", Logger::LevelInfo,
                                 L"Couldn't find charset in subject");
    return entity_.header().contentType().param("charset");
}

std::string BaseMessage::Base64(const std::string& bytes) {
    std::string encoded;
    mimetic::Base64::Encoder encoder(0);
    mimetic::encode(bytes.begin(), bytes.end(), encoder, std::back_inserter(encoded));
    return encoded;
}

std::string BaseMessage::MakeEncodedWord(const std::string& text, const std::string& charset) {
    return "=?" + charset + "?B?" + Base64(text) + "?=";
}

void BaseMessage::PrependToSubject(const std::string& text, const std::string& charset, const char* function) {
    const std::string old = static_cast<const mimetic::MimeEntity&>(entity_).header().subject();
    const std::string word = MakeEncodedWord(text, charset);
    CORVANE_EMAIL_PROTECTION_LOG(function, Logger::LevelDebug,
                                 L"Appending to subject encoded word. Subject = "
                                     << StringHelper::ToWide(old) << L". EncodedWord = " << StringHelper::ToWide(word)
                                     << L" . Charset = " << StringHelper::ToWide(charset));
    entity_.header().subject(word + old);
}

}  // namespace CorvaneEmailProtection
