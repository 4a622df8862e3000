#pragma once

#include "BaseMessage.h"
#include "FileSystemHelper/Descriptor.h"

#include <cstdint>
#include <string>

namespace CorvaneEmailProtection {

// A message too large to hold in memory: only its top-level header is parsed. A subject change rewrites the first
// 1,048,576 bytes of the file in memory and streams the rest; a body replacement writes only the new header and
// body. The source is only ever read, through the descriptor opened when the message was made.
class MessageFromFile : public BaseMessage {
  public:
    static constexpr std::size_t HeadSize = 1024 * 1024;

    // Opens the file; throws ExceptionHelper::Exception "Couldn't open mime file. Path = <path>".
    explicit MessageFromFile(const boost::filesystem::path& path);
    // Over a descriptor already open for reading; the path only names it in log lines and errors.
    MessageFromFile(FileSystemHelper::Descriptor source, const boost::filesystem::path& path);

    // A message kept in its file takes no notice: false.
    bool AppendFooter(const Footer& footer) override;
    void AppendToSubject(const std::string& text, const std::string& charset) override;
    void ReplaceBody(const std::wstring& content) override;
    // Creates the file, which must not exist (the caller names a new file in a private folder).
    void WriteToFile(const boost::filesystem::path& path) override;
    void WriteTo(int descriptor, const boost::filesystem::path& name) override;

    // The byte range of a field's raw value in a header: from after the colon to the CR LF that ends the field,
    // folds included. The name matches without regard to case, as a whole name at the start of a line, within the
    // header block.
    static bool FindHeaderValue(const std::string& head, const std::string& name, std::size_t& begin, std::size_t& end);

  private:
    void Parse();
    // The first HeadSize bytes (fewer when the file is shorter); throws when the Subject does not end within them.
    void ReadHeaders(std::string* head) const;
    // Puts the parsed header's Subject into the head; the change of the head's length.
    std::int32_t ReplaceHeaders(std::string* head) const;
    // The head with the changed Subject and the change of its length; nothing when the body is replaced.
    std::int32_t PrepareHead(std::string* head) const;
    // Writes the changed head and the rest of the source, or the replacement, into `out`.
    void Write(int out, const boost::filesystem::path& name, const std::string& head, std::int32_t inserted) const;
    void WriteUpdatedMessage(int out, const boost::filesystem::path& output, const std::string& head,
                             std::int32_t inserted) const;
    static void WriteReplacementMessage(int out, const boost::filesystem::path& output,
                                        const mimetic::MimeEntity& entity);

    bool replace_body_ = false;
    FileSystemHelper::Descriptor source_;
    boost::filesystem::path path_;
};

}  // namespace CorvaneEmailProtection
