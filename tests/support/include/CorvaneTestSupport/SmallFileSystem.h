#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace CorvaneTestSupport {

// A small memory file system (tmpfs) on a folder of the test's own, seen only inside a mount namespace of the
// test's own, so a test can meet a full disk without touching the host: the host's mounts never change. Needs
// root; Mounted() says whether the machine allows it (and Why() why not), and a test that cannot have it skips.
//
// Run() starts a thread that leaves the process's mount namespace for a private one, mounts the file system on
// the folder there and runs the body; Run joins the thread before it returns. Threads the body starts see the
// same mounts; any other thread of the process sees the empty folder. Files opened inside stay on the small file
// system whichever thread writes them later. The mount goes when the last thread inside has ended.
class SmallFileSystem {
  public:
    // `devices`: device nodes made on it may be opened (a test that shows one is never opened needs that).
    SmallFileSystem(boost::filesystem::path folder, std::uint64_t bytes, bool devices = false);

    bool Mounted() const { return why_.empty(); }
    const std::string& Why() const { return why_; }

    void Run(const std::function<void(const boost::filesystem::path& root)>& body) const;

    // Fills the file system (a file of zeros at the path, written until no space is left). Inside Run only. The
    // service's stores hold room in their own files past their ends (sqlitepp::session::hold_room), which a fill
    // from beside them leaves them: their writes go on there.
    static void Fill(const boost::filesystem::path& file);
    // Fills the file system and takes the room every file below `root` holds past its end too (its blocks past its
    // size given back, then filled; a store's rollback journal emptied, as one made anew for each transaction would
    // be, and its write-ahead log checkpointed and cut to nothing, as one that never grew): a disk with no room at
    // all left, where even the stores' own room is spent.
    static void FillWholly(const boost::filesystem::path& file, const boost::filesystem::path& root);

    // Runs a program in a mount namespace of its own with the small file system on the folder (a service whose
    // data folder must be full): forks, mounts in the child and execs the program with the arguments (its path
    // first) and the test's environment. The program's exit code, 127 when the child could not get that far.
    // Everything the child needs is made before the fork.
    int RunProgram(const std::vector<std::string>& arguments) const;

  private:
    // The unsharing and the mount, in the calling thread: 0, or the errno of the step named. System calls only,
    // so a forked child of a threaded test may run it.
    int Mount(const char*& step) const;
    // The same, as an empty text or what failed.
    std::string Enter() const;

    boost::filesystem::path folder_;
    std::uint64_t bytes_;
    std::string options_;
    unsigned long flags_;
    std::string why_;
};

}  // namespace CorvaneTestSupport
