#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <string>

namespace CorvaneNotice {
namespace Detail {

// Which items the user was shown and which the user dismissed, by identifier (compared exactly), in a small
// database in the suite's Options folder. Rows are only added. Every step opens and closes its own connection.
// Threads: any; every step but Prepare runs under one recursive mutex.
class StateDatabase {
  public:
    explicit StateDatabase(std::string fileName);

    // Makes a missing Options folder and the two tables. Throws std::exception on failure.
    void Prepare();
    // Throw std::exception on failure (an identifier already recorded counts as one).
    void AddShown(const std::wstring& id);
    void AddDismissed(const std::wstring& id);
    // False also when the step fails.
    bool IsShown(const std::wstring& id);
    bool IsDismissed(const std::wstring& id);

    boost::filesystem::path Path() const;

  private:
    void Insert(const char* statement, const std::wstring& id);
    bool Lookup(const char* statement, const std::wstring& id);

    const std::string fileName_;
    boost::recursive_mutex mutex_;
};

}  // namespace Detail
}  // namespace CorvaneNotice
