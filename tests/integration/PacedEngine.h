#pragma once

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <string>

// The scan engine stand-in that takes a set time per object (PacedScanEngine.cpp), for a test whose scan or clean
// must last on any machine: a sleep, which neither a fast machine shortens nor a loaded one lengthens much. The
// programs that include this are built with CORVANE_PACED_SCAN_ENGINE, the stand-in's file.
namespace IntegrationTests {

class PacedEngine {
  public:
    // While it lives, a service started takes its pace from the file `pace` (none while the file is not there) and
    // hands every call on to the real engine of the install tree below `installRoot`.
    PacedEngine(const boost::filesystem::path& installRoot, const boost::filesystem::path& pace)
        : pace_(pace),
          library_("CORVANE_TEST_PACED_ENGINE_LIBRARY", (installRoot / Library()).string()),
          paced_("CORVANE_TEST_ENGINE_PACE", pace.string()) {}

    // The engine of the copied install tree below `copiedRoot` made the stand-in, before its service starts.
    static void Into(const boost::filesystem::path& copiedRoot) {
        const boost::filesystem::path library = copiedRoot / Library();
        boost::filesystem::remove(library);
        boost::filesystem::create_symlink(CORVANE_PACED_SCAN_ENGINE, library);
    }

    // The n-th object scanned from now on takes first + (last - first) * n / objects milliseconds more, `last` from
    // the objects-th on.
    void Set(long first, long last, long objects) const {
        CorvaneTestSupport::WriteFile(
            pace_, std::to_string(first) + " " + std::to_string(last) + " " + std::to_string(objects));
    }
    // Every object takes `milliseconds` more.
    void Set(long milliseconds) const { Set(milliseconds, milliseconds, 1); }

  private:
    static boost::filesystem::path Library() {
        return boost::filesystem::path("Antimalware Engine") / "3.0.129.0" / "libscan.so";
    }

    boost::filesystem::path pace_;
    CorvaneTestSupport::ScopedEnvironment library_;
    CorvaneTestSupport::ScopedEnvironment paced_;
};

}  // namespace IntegrationTests
