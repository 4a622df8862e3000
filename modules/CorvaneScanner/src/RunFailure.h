#pragma once

#include <exception>
#include <mutex>
#include <string>

namespace CorvaneScanner {
namespace Detail {

// Why a run failed, in the words its user is told, kept for its report. The first reason noted wins: what fails
// after it (the report's end, the workers stopped) follows from it. Noted from the run's thread and its workers;
// the mutex guards the text.
class RunFailure {
  public:
    void Note(const std::string& reason);
    // The reason noted, else what the exception says (the run's thread's own failure), else a reason of its own.
    std::string Reason(const std::exception_ptr& error) const;

  private:
    mutable std::mutex mutex_;
    std::string reason_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
