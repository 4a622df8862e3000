#pragma once

#include "FileSystemHelper/Descriptor.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace CorvaneCommandLine {

// The web installer that updateapp starts, opened once. The installed-product data names its folder, and
// whoever can write there or to the file could have anything started, elevated too: so its bytes are checked
// through this descriptor, and the plain start runs this same descriptor, whatever is at the path by then.
class WebInstaller {
  public:
    // Opens the file without following a link at its end; a failure shows in Check.
    explicit WebInstaller(const boost::filesystem::path& path);

    // Empty when the file may be started: a regular file that neither group nor others may write, owned by root
    // or the calling user, whose signature verifies as the maker's. Otherwise why not.
    std::wstring Check() const;

    // Starts the checked file as the caller, without arguments and without waiting. A program that needs
    // administrator rights fails for a caller that is not root, as it would without elevation. Throws
    // ExceptionHelper::Windows "Couldn't create process".
    void Launch() const;

    // The elevated start takes the path, not the descriptor: empty when the file and every folder above it
    // belong to root and are closed to others' writes (a sticky folder counts as closed), so that no one but
    // root can swap it before the elevation runs it. Otherwise why not.
    std::wstring CheckForElevation() const;

    const boost::filesystem::path& Path() const { return path_; }

  private:
    boost::filesystem::path path_;
    FileSystemHelper::Descriptor descriptor_;
    int openError_ = 0;
};

}  // namespace CorvaneCommandLine
