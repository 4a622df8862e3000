#pragma once

#include "BaseEntity.h"
#include "BaseMessage.h"

#include <cstddef>

namespace CorvaneEmailProtection {

// A message parsed whole into memory, with the entity tree over its text parts. It exists only fully parsed:
// the constructor throws when the message is beyond the module's limits or has no part the module can mark.
class MessageFromBuffer : public BaseMessage {
  public:
    // Copies what it parses: the bytes may go once it returns.
    MessageFromBuffer(const char* data, std::size_t size);

    bool AppendFooter(const Footer& footer) override;
    void AppendToSubject(const std::string& text, const std::string& charset) override;
    void ReplaceBody(const std::wstring& content) override;
    // Creates or truncates the file; throws ExceptionHelper::Exception "Couldn't write output file <path>".
    void WriteToFile(const boost::filesystem::path& path) override;
    void WriteTo(int descriptor, const boost::filesystem::path& name) override;

  private:
    void ParseEntities();
    void LogMessageInfo() const;

    BaseEntity::Ptr root_;
};

}  // namespace CorvaneEmailProtection
