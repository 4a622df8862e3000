#pragma once

#include "Footer.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace CorvaneEmailProtection {

// One e-mail message as the module marks it: read its sender and subject charset, tag its subject, add the
// clean-message notice or replace its content, and write it into a new file. Nothing reaches the disk before
// WriteToFile. Made only by MessageFactory and held through a shared pointer; one thread at a time.
class IMessage {
  public:
    // Empty when the message names no sender.
    virtual std::string GetSenderAddress() const = 0;
    // True when at least one part took the notice.
    virtual bool AppendFooter(const Footer& footer) = 0;
    // Puts the text, as an encoded word labelled with the charset, in front of the subject.
    virtual void AppendToSubject(const std::string& text, const std::string& charset) = 0;
    // Makes the message a UTF-8 text/plain message in base64 holding only this text.
    virtual void ReplaceBody(const std::wstring& content) = 0;
    // The charset of the subject's first encoded word, else the message's; may be empty.
    virtual std::string GetSubjectCharset() const = 0;
    virtual void WriteToFile(const boost::filesystem::path& path) = 0;
    // Writes the message into a file the caller has just created, empty, and opened for writing; `name` only names
    // it in errors. Throws ExceptionHelper::Windows "Couldn't write file <name>" when a write fails.
    virtual void WriteTo(int descriptor, const boost::filesystem::path& name) = 0;

  protected:
    ~IMessage() = default;
};

}  // namespace CorvaneEmailProtection
