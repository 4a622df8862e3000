#pragma once

#include "CorvaneScannerHistory/FileIdentity.h"

namespace CorvaneScanner {
namespace Detail {

// What tells one file from another that later got the same inode number: device, inode and birth time, or the
// change time where the file system keeps no birth time (a change then counts as another object, which errs on
// keeping). The entry `name` of `folder`, never followed when it is a link; with AT_EMPTY_PATH in `flags` and an
// empty name, the file open as `folder`. False, with errno set, when it cannot be looked at; `regular` tells
// whether it is a regular file.
bool LookAtFile(int folder, const char* name, int flags, CorvaneScannerHistory::FileIdentity& identity, bool& regular);

// The identity of an open file; unknown (all zero) when it cannot be read.
CorvaneScannerHistory::FileIdentity FileIdentityOf(int file);

}  // namespace Detail
}  // namespace CorvaneScanner
