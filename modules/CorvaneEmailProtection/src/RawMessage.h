#pragma once

#include "BdpMessageBody.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <map>
#include <string>

namespace CorvaneEmailProtection {

// A message taken as the bytes the proxy retrieved, without the MIME model: the module judges every message on
// these bytes, so that a message the model cannot take (plain RFC 822, signed, forwarded, over the model's limits)
// is still scanned. Only the top-level header is read, up to MaximumHeaderBytes, without recursion.
class RawMessage {
  public:
    static constexpr std::size_t MaximumHeaderBytes = 1024 * 1024;

    // The top-level header of the body (everything before the first empty line, or the bytes read); a file or
    // handle is read from its start without moving the handle. Throws ExceptionHelper::Windows
    // when the body cannot be read.
    static std::string ReadHeader(const BdpMessageBody& body);
    // The unfolded value of the first field of that name (letter case ignored); empty when missing.
    static std::string Field(const std::string& header, const std::string& name);
    // The address of the From field: what lies in its last angle brackets, else the value trimmed; empty when the
    // message names no sender.
    static std::string SenderAddress(const std::string& header);
    // A message in place of one the model cannot take: From, To, Cc, Date and Message-ID as they were, the subject
    // behind the tag, and the text as the only content (text/plain, UTF-8, base64). A field longer than
    // fieldLimit is left out, so the replacement never grows with what it replaces.
    static std::string Replacement(const std::string& header, const std::string& tag, const std::wstring& text,
                                   std::size_t fieldLimit);
};

}  // namespace CorvaneEmailProtection
