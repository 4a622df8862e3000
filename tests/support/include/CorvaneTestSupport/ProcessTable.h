#pragma once

#include <boost/filesystem/path.hpp>

#include <sys/types.h>

namespace CorvaneTestSupport {

// A process table of the test's own, for CORVANE_PROC_ROOT: a folder whose entries `<pid>` lead to the kernel's
// `/proc/<pid>` of the processes the test chose, so a scan of the running programs reads those alone and no
// other program on the machine changes its time or its result. The test main points every run at one that holds
// the test program itself.
class ProcessTable {
  public:
    explicit ProcessTable(boost::filesystem::path folder);

    const boost::filesystem::path& Folder() const { return folder_; }
    void Add(pid_t process) const;

  private:
    boost::filesystem::path folder_;
};

}  // namespace CorvaneTestSupport
