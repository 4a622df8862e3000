/*
 * Builds reply frames in the caller's string: room for the header comes first, the archive writes
 * the body behind it, and the length is filled in last. A success reply stays open for results
 * until the caller runs FinishFrame; an error reply is finished here.
 */
#include "Protocol.h"

#include "SF/Archive.h"

namespace RCF::Detail {

void BeginFrame(std::string& frame) { frame.assign(FrameHeaderSize, '\0'); }

bool FinishFrame(std::string& frame) {
    // A string shorter than the header wraps to a huge size and is refused below.
    const std::size_t body = frame.size() - FrameHeaderSize;
    if (body > MaxFrameBody) return false;
    // Lowest byte first on any host: a body of 260 bytes gives 4, 1, 0, 0.
    for (std::size_t i = 0; i < FrameHeaderSize; ++i) frame[i] = static_cast<char>((body >> (8 * i)) & 0xff);
    return true;
}

void BeginSuccessReply(std::string& frame, std::uint32_t requestId) {
    BeginFrame(frame);
    SF::Archive out(frame);
    const auto status = static_cast<std::uint8_t>(ReplyStatus::Success);
    // clang-format off
    out & status & requestId;
    // clang-format on
}

// Discards what the buffer held, so a partly written success reply can still become an error.
void MakeErrorReply(std::string& frame, std::uint32_t requestId, int errorId, int subSystemError,
                    const std::string& errorString) {
    BeginFrame(frame);
    SF::Archive out(frame);
    const auto status = static_cast<std::uint8_t>(ReplyStatus::Error);
    const auto error = static_cast<std::int32_t>(errorId);
    const auto subSystem = static_cast<std::int32_t>(subSystemError);
    // An error text can never make the reply unsendable.
    constexpr std::size_t longestText = 64 * 1024;
    const std::string text = errorString.size() > longestText ? errorString.substr(0, longestText) : errorString;
    // clang-format off
    out & status & requestId & error & subSystem & text;
    // clang-format on
    FinishFrame(frame);
}

}  // namespace RCF::Detail
