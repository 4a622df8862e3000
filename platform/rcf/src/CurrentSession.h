#pragma once

namespace RCF {
class RcfSession;
namespace Detail {

// Makes `session` the calling thread's current session (getCurrentRcfSession) while it lives.
class CurrentSessionScope {
  public:
    explicit CurrentSessionScope(RcfSession& session);
    ~CurrentSessionScope();
    CurrentSessionScope(const CurrentSessionScope&) = delete;
    CurrentSessionScope& operator=(const CurrentSessionScope&) = delete;

  private:
    RcfSession* previous_;
};

}  // namespace Detail
}  // namespace RCF
