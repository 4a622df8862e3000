#pragma once

#include "Logger/ILogger.h"

#include <boost/weak_ptr.hpp>

namespace Logger {

// While it lives, the lines its thread writes are written on behalf of `owner`: they count in that user's log
// budget (the process logger's, whichever library writes them), and the service's own lines are kept apart from
// them. Made where a thread starts working for a user (a connection, a call, a user's scan or clean, the on-access
// scan of a user's file); the owner the thread had before comes back when it goes.
//
// Threads: the thread that made it; not to be handed to another.
class LinesOnBehalf {
  public:
    explicit LinesOnBehalf(const LineOwner& owner);
    ~LinesOnBehalf();
    LinesOnBehalf(const LinesOnBehalf&) = delete;
    LinesOnBehalf& operator=(const LinesOnBehalf&) = delete;

  protected:
    // No owner: the program's own lines.
    explicit LinesOnBehalf(const LineOwner* owner);

  private:
    // The logger the owner was set on: the scope ends on it, never on one set later.
    boost::weak_ptr<ILogger> logger_;
    bool hadOwner_ = false;
    LineOwner previous_;
};

// While it lives, the lines its thread writes are the program's own, whoever the thread works for: a line that
// records what the machine did (an administrator's or the scheduler's scan taking the scanner from a user's) on a
// thread working for that user. The owner the thread had comes back when it goes.
class OwnLines : public LinesOnBehalf {
  public:
    OwnLines() : LinesOnBehalf(nullptr) {}
};

}  // namespace Logger
