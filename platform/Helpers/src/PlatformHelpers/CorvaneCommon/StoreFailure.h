#pragma once

#include "CorvaneCommon/Visibility.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace CorvaneCommon {

// Why one of the service's stores (a database or a state file below the data folder) could not be written, in the
// words the programs show the user after their own ("The change was not made."): what happened to the service's
// disk, not the database's diagnostic, which reads "attempt to write a readonly database" or "disk I/O error" for a
// disk that is full.
//  - a full disk or a spent quota (SQLITE_FULL, or ENOSPC or EDQUOT behind any failure of SQLite, a file call or
//    the file system library): "the service's data disk is full"
//  - a file system mounted read-only (EROFS): "the service's data disk is read-only"
//  - a damaged database (SQLITE_CORRUPT, SQLITE_NOTADB): "the service's store is damaged"
//  - anything else: the failure's own text
std::string StoreFailureReason(const std::exception& failure);

// A change a module could not store, thrown by its setter so that whoever asked hears it (a remote call answers
// it as error 38, a change behind the PIN lock reaches its requester's programs as failed): "<what>: <reason>",
// `what` saying what was not done ("the schedule could not be stored"), the reason as StoreFailureReason gives
// it. Nothing of the change is in effect, and no signal announced it.
class CORVANE_VISIBLE StoreWriteFailed : public std::runtime_error {
  public:
    StoreWriteFailed(const std::string& what, const std::exception& failure);
    ~StoreWriteFailed() noexcept override;
};

}  // namespace CorvaneCommon
