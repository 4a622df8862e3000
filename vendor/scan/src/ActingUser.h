#pragma once

#include "FileSystemHelper/UserAccess.h"
#include "InstanceOptions.h"

#include <optional>
#include <string>

namespace ScanEngine {

// The user an instance's scans act for (THREAT_SCANNER_OPTION_ACTING_USER): its text is "<uid>:<gid>" followed by
// ":<group>" for each supplementary group, in decimal; an empty text is none, and the scans act with the caller's own
// access. The option is how a caller's identity crosses into this library: the caller's own (its OpensAsUser) is
// the caller library's thread's alone.
bool ValidActingUser(const std::u16string& text);
// None for an empty text, and for one that is not valid (the option never holds such a text).
std::optional<FileSystemHelper::UserAccess> ActingUserOf(const InstanceOptions& options);

}  // namespace ScanEngine
