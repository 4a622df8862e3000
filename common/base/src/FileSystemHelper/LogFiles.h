#pragma once

#include "FileSystemHelper/Descriptor.h"

#include <string>

#include <sys/stat.h>

// What the readers of logs (the support form's archive of the service's logs, and a user's program gathering that
// user's own logs for the form) take of a folder of logs, alike.
namespace FileSystemHelper {

// Whether the name is a log's: it ends with ".log" and is more than that.
bool IsLogName(const std::string& name);

// The entry `name` of `folder` (a descriptor of it) opened for reading when it is a log file as a reader takes one:
// a regular file with one link, opened through the one open function (OpenObject.h: looked at without following a
// link, and only a regular file opened), and still the file looked at; an empty descriptor for anything else (a link, a
// hard-linked file, a FIFO, a socket, a device, a file put in its place meanwhile). `opened` receives the opened file's
// status.
Descriptor OpenLogFile(int folder, const std::string& name, struct stat& opened);

// A file whose size is far above what it occupies (over 1 MiB, and more than eight times it) is mostly holes: no log
// is written that way, and reading it would be reading zeros.
bool IsSparse(const struct stat& status);

}  // namespace FileSystemHelper
