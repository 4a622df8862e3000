/*
 * Handles a message that stays in its file, with only the top-level header parsed into entity_.
 * Subject and body changes are made in entity_ and take effect on writing. If the body was
 * replaced, entity_ is serialized alone; otherwise the start of the file is read again, its
 * Subject value is swapped, and the remaining bytes are copied unchanged. All reads go through
 * source_ at explicit offsets, so a message can be written more than once.
 */
#include "MessageFromFile.h"

#include "DescriptorOutput.h"
#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/File.h"
#include "Log.h"
#include "MessageLimits.h"
#include "StringConverter.h"
#include "StringHelper/StringHelper.h"

#include <mimetic/mimetic.h>

#include <boost/algorithm/string/predicate.hpp>

#include <cerrno>
#include <ostream>

#include <fcntl.h>
#include <unistd.h>

namespace CorvaneEmailProtection {

namespace {

std::string F(const char* operation) { return std::string("CorvaneEmailProtection::MessageFromFile::") + operation; }

// Up to `size` bytes from `offset`; fewer only at the end of the file.
std::size_t ReadAt(int fd, char* data, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's file position alone. This matters for a duplicate of the
        // proxy's handle, because duplicates share one position. A short read continues where it
        // stopped: after 600 of 1000 bytes, the next call asks for 400 at offset + 600.
        const ssize_t got = ::pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't read message file"));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// A new file only: nothing in its place is followed or overwritten.
FileSystemHelper::Descriptor CreateOutput(const boost::filesystem::path& path, const std::string& failure) {
    // O_EXCL makes the open fail when the name already exists, so a file the caller has created
    // itself must go through WriteTo instead. Mode 0600 gives access to the owner only.
    FileSystemHelper::Descriptor output(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (output.Get() < 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(failure + path.string()));
    return output;
}

}  // namespace

MessageFromFile::MessageFromFile(const boost::filesystem::path& path)
    : source_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), path_(path) {
    if (source_.Get() < 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't open mime file. Path = " + path.string()));
    Parse();
}

// Takes over the descriptor and closes it with the message. The path is not opened here; it serves
// for error and log text.
MessageFromFile::MessageFromFile(FileSystemHelper::Descriptor source, const boost::filesystem::path& path)
    : source_(std::move(source)), path_(path) {
    if (source_.Get() < 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't open mime file. Path = " + path.string()));
    Parse();
}

void MessageFromFile::Parse() {
    // Only the top-level header is parsed; it has to end within the head, as the parser is not given more.
    std::string head(HeadSize + 4, '\0');
    // Shrinks the string to what was really read, so a file shorter than the head does not reach
    // the parser with zero bytes behind it.
    head.resize(ReadAt(source_.Get(), head.data(), head.size(), 0));
    MessageLimits::LoadHeader(head.data(), head.data() + head.size(), entity_);
}

// Leaves the message as it is; the false result tells the caller that no part took the notice.
bool MessageFromFile::AppendFooter(const Footer&) {
    CORVANE_EMAIL_PROTECTION_LOG(F("AppendFooter"), Logger::LevelInfo, L"Can't append footer. Not implemented");
    return false;
}

void MessageFromFile::AppendToSubject(const std::string& text, const std::string& charset) {
    PrependToSubject(text, charset, "CorvaneEmailProtection::MessageFromFile::AppendToSubject");
}

void MessageFromFile::ReplaceBody(const std::wstring& content) {
    CORVANE_EMAIL_PROTECTION_LOG(F("ReplaceBody"), Logger::LevelDebug, L"Replacing body with content - " << content);
    // Set before the conversion, so even when that fails a later write takes the replacement path
    // and does not copy the source's body.
    replace_body_ = true;
    entity_.body().assign(std::string());
    std::string utf8;
    if (!StringConverter::ToString(content, "utf-8", utf8)) {
        CORVANE_EMAIL_PROTECTION_LOG(F("ReplaceBody"), Logger::LevelError, L"Couldn't convert content to utf-8");
        return;
    }
    mimetic::ContentType& type = entity_.header().contentType();
    type.type("text");
    type.subtype("plain");
    type.param("charset", "utf-8");
    entity_.header().contentTransferEncoding(mimetic::ContentTransferEncoding("base64"));
    std::string encoded;
    // The encoder breaks its output into lines of 76 characters itself, so no separate wrapping
    // loop is needed.
    mimetic::Base64::Encoder encoder(76);
    mimetic::encode(utf8.begin(), utf8.end(), encoder, std::back_inserter(encoded));
    entity_.body().assign(encoded);
}

void MessageFromFile::WriteToFile(const boost::filesystem::path& path) {
    // The head is read and changed before the output exists: a source that fails never leaves an output behind.
    std::string head;
    const std::int32_t inserted = PrepareHead(&head);
    // The failure text depends on the kind of write, replacement or updated copy; CreateOutput
    // adds the path to it.
    const FileSystemHelper::Descriptor out =
        CreateOutput(path, replace_body_ ? "Couldn't write output file " : "Couldn't open output file ");
    Write(out.Get(), path, head, inserted);
}

void MessageFromFile::WriteTo(int descriptor, const boost::filesystem::path& name) {
    std::string head;
    const std::int32_t inserted = PrepareHead(&head);
    Write(descriptor, name, head, inserted);
}

std::int32_t MessageFromFile::PrepareHead(std::string* head) const {
    // A replacement is written from entity_ alone, so the head stays empty and the source is not
    // read again.
    if (replace_body_) return 0;
    ReadHeaders(head);
    return ReplaceHeaders(head);
}

void MessageFromFile::Write(int out, const boost::filesystem::path& name, const std::string& head,
                            std::int32_t inserted) const {
    // Expects head and inserted exactly as PrepareHead returned them for the current
    // replace_body_; both are ignored for a replacement.
    CORVANE_EMAIL_PROTECTION_LOG(F("WriteToFile"), Logger::LevelDebug,
                                 L"Writing file " << name.wstring() << L". replace_body = " << replace_body_);
    if (replace_body_)
        WriteReplacementMessage(out, name, entity_);
    else
        WriteUpdatedMessage(out, name, head, inserted);
}

// Finds the raw value of the first field with this name, from just after the colon up to the line
// break that ends it. For "Subject: Hi\r\n" at the start of the head, begin is 8 and end is 11, so
// the leading space belongs to the value. On false, begin and end are left untouched.
bool MessageFromFile::FindHeaderValue(const std::string& head, const std::string& name, std::size_t& begin,
                                      std::size_t& end) {
    // The header block ends at the first empty line; a "Subject:" line in a body is not a field.
    std::size_t headerEnd = head.find("\r\n\r\n");
    // Adding 2 keeps the line break of the last field inside the block; without it, a field
    // directly before the empty line would have no end to find.
    headerEnd = headerEnd == std::string::npos ? head.size() : headerEnd + 2;
    for (std::size_t line = 0; line < headerEnd;) {
        // The bounds test comes first so that the index stays inside the block. Requiring the
        // colon right after the name keeps a longer name such as "Subject-X" from matching.
        if (line + name.size() < headerEnd && head[line + name.size()] == ':' &&
            boost::iequals(head.substr(line, name.size()), name)) {
            const std::size_t value = line + name.size() + 1;
            for (std::size_t crlf = head.find("\r\n", value); crlf != std::string::npos && crlf < headerEnd;
                 crlf = head.find("\r\n", crlf + 2)) {
                // A line that starts with a space or tab continues the value, so the search goes
                // on to the next line break. For "Subject: a\r\n b\r\n" the end is 14, not 10, and
                // the whole folded value gets replaced.
                if (crlf + 2 < head.size() && (head[crlf + 2] == ' ' || head[crlf + 2] == '\t')) continue;
                begin = value;
                end = crlf;
                return true;
            }
            return false;
        }
        const std::size_t next = head.find("\r\n", line);
        if (next == std::string::npos) break;
        line = next + 2;
    }
    return false;
}

void MessageFromFile::ReadHeaders(std::string* head) const {
    // Reads the raw bytes again instead of serializing entity_, so all header fields but the
    // subject keep their original form and order. A missing Subject throws here, before
    // WriteToFile has created its output.
    head->assign(HeadSize, '\0');
    head->resize(ReadAt(source_.Get(), head->data(), HeadSize, 0));
    std::size_t begin = 0, end = 0;
    if (!FindHeaderValue(*head, "Subject", begin, end))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't read Subject. Limit was reached. Limit = " +
                                                         std::to_string(HeadSize)));
}

std::int32_t MessageFromFile::ReplaceHeaders(std::string* head) const {
    // entity_ carries the subject as AppendToSubject left it, while head still has the bytes from
    // the file; comparing the two shows whether anything has to change.
    const std::string value = entity_.header().subject();
    std::size_t begin = 0, end = 0;
    if (!FindHeaderValue(*head, "Subject", begin, end)) {
        CORVANE_EMAIL_PROTECTION_LOG(F("ReplaceHeaders"), Logger::LevelError, L"Couldn't find subject");
        return 0;
    }
    const std::string old = head->substr(begin, end - begin);
    if (old == value) {
        CORVANE_EMAIL_PROTECTION_LOG(F("ReplaceHeaders"), Logger::LevelDebug, L"Subject isn't changed");
        return 0;
    }
    CORVANE_EMAIL_PROTECTION_LOG(F("ReplaceHeaders"), Logger::LevelDebug,
                                 L"Replacing subject from \"" << StringHelper::ToWide(old) << L"\" to \""
                                                              << StringHelper::ToWide(value) << L"\"");
    head->replace(begin, end - begin, value);
    // The result is the change in length, negative when the new value is shorter: from 10 to 34
    // bytes gives 24. WriteUpdatedMessage needs it to find its place in the source.
    return static_cast<std::int32_t>(value.size()) - static_cast<std::int32_t>(old.size());
}

void MessageFromFile::WriteUpdatedMessage(int out, const boost::filesystem::path& output, const std::string& head,
                                          std::int32_t inserted) const {
    CORVANE_EMAIL_PROTECTION_LOG(
        F("WriteUpdatedMessage"), Logger::LevelDebug,
        L"Copying file " << path_.wstring() << L" to " << output.wstring() << L" with inserted bytes = " << inserted);
    // The source was opened when the message was made: a failing source never leaves an output behind.
    const std::int64_t size = FileSystemHelper::File::GetSize(source_.Get());
    DescriptorOutput::WriteAll(out, head.data(), head.size(), output);
    // The end of the bytes the head was read from.
    std::uint64_t position = static_cast<std::uint64_t>(static_cast<std::int64_t>(head.size()) - inserted);
    char chunk[1024];
    while (static_cast<std::int64_t>(position) < size) {
        // Limits the last read to what remains of the size taken at the start: 2500 bytes go out
        // as 1024, 1024 and 452. Bytes added to the source after that are not copied.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(sizeof chunk, size - static_cast<std::int64_t>(position)));
        const std::size_t got = ReadAt(source_.Get(), chunk, want, position);
        // The source has become shorter since its size was taken; without this stop, position
        // would no longer advance and the loop would not end.
        if (got == 0) break;
        DescriptorOutput::WriteAll(out, chunk, got, output);
        position += got;
    }
}

void MessageFromFile::WriteReplacementMessage(int out, const boost::filesystem::path& output,
                                              const mimetic::MimeEntity& entity) {
    CORVANE_EMAIL_PROTECTION_LOG(F("WriteReplacementMessage"), Logger::LevelDebug,
                                 L"Creating replacement message in " << output.wstring());
    DescriptorOutput buffer(out, output);
    std::ostream text(&buffer);
    text << entity;
    // Needed after the stream output, as the rest of the buffer is written and earlier write
    // errors are thrown only here.
    buffer.Finish();
}

}  // namespace CorvaneEmailProtection
