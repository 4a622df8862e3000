#pragma once

namespace FileSystemHelper {

// One system call's span of the calling thread's user identity (nothing without an OpensAsUser on the thread): the
// thread's file-system user and group are the user's from its construction to its destruction, and errno is kept
// across the switch back. Refused() tells that the identity could not be taken: the call must not be made.
//
// A span may hold several opens (a batch of a folder's looks, the files of one scan call): one made inside another
// finds the identity taken and changes nothing, so the batch pays for one switch and one switch back. Such a span
// holds opens and looks alone: whatever else the thread does (a log line, a write of the history, an engine call)
// is the service's own and runs outside it.
class AsUser {
  public:
    AsUser();
    ~AsUser();
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;
    bool Refused() const { return refused_; }

  private:
    bool switched_ = false;
    bool refused_ = false;
    long uid_ = 0;
    long gid_ = 0;
};

}  // namespace FileSystemHelper
