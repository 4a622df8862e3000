#pragma once

#include "BdpMessageBody.h"
#include "FileSystemHelper/Descriptor.h"
#include "IMessage.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace CorvaneEmailProtection {

// Makes the message over a body the proxy handed over: parsed whole in memory, or, for a file larger than
// InMemoryLimit, kept in its file with only its header parsed. A file is read through one descriptor from first to
// last (opened once for a path, the proxy's own for a handle) and mapped read-only; it is never opened for writing
// and never found again by a path.
class MessageFactory {
  public:
    static constexpr std::uint64_t InMemoryLimit = 52428800;

    // Empty for a body type other than file, handle and buffer; throws ExceptionHelper::Exception when the message
    // cannot be read or modelled.
    static boost::shared_ptr<IMessage> CreateMessage(const BdpMessageBody* body);
    static boost::shared_ptr<IMessage> CreateMessageFromFile(const BdpMessageBody* body);
    // Parses the whole file from a read-only mapping of the descriptor, which is closed again before this returns.
    static boost::shared_ptr<IMessage> CreateMessageInBuffer(int fd, const boost::filesystem::path& path);
    // The path the descriptor was opened by, for log lines only; empty when it cannot be read. Throws
    // ExceptionHelper::Exception "Cannot map a file with a length of zero." for an empty file.
    static std::wstring GetPathFromHandle(int fd);
};

}  // namespace CorvaneEmailProtection
