#pragma once

#include <cstddef>
#include <cstdint>

// The wire constants (docs/protocol.md states them for other implementations).
namespace RCF::Detail {

constexpr std::uint32_t MaxFrameBody = 16u * 1024u * 1024u;
constexpr std::size_t FrameHeaderSize = 4;

enum class RequestKind : std::uint8_t {
    TwoWay = 1,
    OneWay = 2,
    Ping = 3,
    MakeCallbackConnection = 4,
};

enum class ReplyStatus : std::uint8_t {
    Success = 0,
    Error = 1,
};

// Request ids are chosen by the client and never 0; a reply with request id 0 is an error about the connection
// itself (a frame that could not be read, a connection over the limit), sent just before the server closes it.
constexpr std::uint32_t ConnectionErrorRequestId = 0;

}  // namespace RCF::Detail

#include <string>

namespace RCF::Detail {

// Frames are built in one buffer: 4 bytes left for the length, then the body.
void BeginFrame(std::string& frame);
// Writes the body length in front; false when the body is longer than MaxFrameBody.
bool FinishFrame(std::string& frame);

void BeginSuccessReply(std::string& frame, std::uint32_t requestId);
void MakeErrorReply(std::string& frame, std::uint32_t requestId, int errorId, int subSystemError,
                    const std::string& errorString);

}  // namespace RCF::Detail
