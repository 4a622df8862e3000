#pragma once

#include "Rpc/CallerIdentity.h"

#include <string>

namespace CorvaneServiceKernel {
namespace Detail {

// Writes what can be read from `source` (a descriptor the service opened, read from where it stands) into the file
// `destination` (an absolute path, as bytes) as `caller`: a short-lived child process takes the caller's user,
// group and groups and does the file work, so the file is made only where that user could make it, and belongs
// to that user. The service's own threads never change identity.
//
// The child writes a new file beside the destination (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0644 less the umask),
// flushes it to disk and renames it over the destination. So nothing is ever written through a link or into a file that
// was there (a link in the destination's place is replaced, not followed), and a destination the caller could not
// create or replace is left as it was. A run that fails removes its new file.
//
// Throws ExceptionHelper::Exception naming the destination and the system's error when the file could not be
// written (a relative destination, one without a file name, no permission, no such folder, ...).
void CopyFileAsCaller(const CallerIdentity& caller, int source, const std::string& destination);

}  // namespace Detail
}  // namespace CorvaneServiceKernel
