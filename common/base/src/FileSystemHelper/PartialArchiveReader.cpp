/*
 * Unpacks one zip member through minizip in pieces of the caller's choosing. The constructor
 * leaves the archive open on that member, and each Read continues where the last one stopped,
 * adding to a running total that is held against the size limit. The end of the data closes the
 * member, and later calls then answer false at once.
 */
#include "FileSystemHelper/PartialArchiveReader.h"

#include "ExceptionHelper/Exception.h"

#include <minizip/unzip.h>

#include <climits>

namespace FileSystemHelper {

namespace {

void Throw(const std::string& message) { BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(message)); }

}  // namespace

PartialArchiveReader::PartialArchiveReader(const boost::filesystem::path& archive, const std::string& member,
                                           std::uint64_t sizeLimit)
    : member_(member), sizeLimit_(sizeLimit) {
    // A Linux path is its bytes: the native form reaches minizip unchanged, whatever those bytes are.
    unzFile file = unzOpen64(archive.native().c_str());
    if (!file) Throw("couldn't open zip file");
    // Owned from here on, so the handle is closed even when a later step of the constructor
    // throws.
    archive_.reset(file, [](void* handle) { unzClose(handle); });
    int result = unzGoToFirstFile(file);
    if (result != UNZ_OK) Throw("couldn't find first file in zip. error=" + std::to_string(result));
    result = unzLocateFile(file, member.c_str(), 1);
    if (result != UNZ_OK)
        Throw("couldn't locate file in zip. file name=" + member + ". error=" + std::to_string(result));
    result = unzOpenCurrentFile(file);
    if (result != UNZ_OK) Throw("couldn't open file in zip. file name=" + member + ". error=" + std::to_string(result));
}

bool PartialArchiveReader::Read(std::vector<unsigned char>* buffer, std::uint64_t size) {
    if (ended_) return false;
    buffer->clear();
    // minizip returns the byte count as an int, which bounds a piece; a size of zero would read
    // nothing and look like the end of the member.
    if (size == 0 || size > static_cast<std::uint64_t>(INT_MAX)) Throw("couldn't read file. invalid piece size");
    buffer->resize(static_cast<std::size_t>(size));
    const int read = unzReadCurrentFile(archive_.get(), buffer->data(), static_cast<unsigned>(size));
    if (read < 0) Throw("couldn't read file. error=" + std::to_string(read));
    if (read == 0) {
        // Closing the member is what compares its CRC; a mismatch means the member was changed or damaged.
        ended_ = true;
        const int result = unzCloseCurrentFile(archive_.get());
        if (result != UNZ_OK) Throw("couldn't read file. damaged file in zip. error=" + std::to_string(result));
        return false;
    }
    read_ += static_cast<std::uint64_t>(read);
    // Counts the bytes really unpacked. With a limit of 10 and pieces of 4, the totals 4 and 8
    // pass and 12 throws, so at most one piece is unpacked past the limit.
    if (read_ > sizeLimit_)
        Throw("couldn't read file. file in zip is larger than " + std::to_string(sizeLimit_) + " bytes");
    buffer->resize(static_cast<std::size_t>(read));
    return true;
}

}  // namespace FileSystemHelper
