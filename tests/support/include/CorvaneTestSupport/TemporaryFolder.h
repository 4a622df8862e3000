#pragma once

#include <boost/filesystem/path.hpp>

namespace CorvaneTestSupport {

// A fresh folder below the test run's private root, removed with everything in it on destruction.
class TemporaryFolder {
public:
    // Where the folder is made: below the run's root, or on the machine's memory file system (/dev/shm) for a test
    // whose work syncs to disk over and over where the syncs are not what it checks (below the run's root when the
    // machine has none).
    enum class Place { RunRoot, Memory };

    explicit TemporaryFolder(Place place = Place::RunRoot);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const boost::filesystem::path& Path() const { return path_; }

private:
    boost::filesystem::path path_;
};

// The private root of this test run (what the test main set up); every test writes below it.
boost::filesystem::path TestRunRoot();

// Writes a file with the given bytes, creating missing parent folders.
void WriteFile(const boost::filesystem::path& path, const std::string& bytes);
// Reads a whole file; throws std::runtime_error when it cannot be read.
std::string ReadFile(const boost::filesystem::path& path);

// Makes a chain of folders named `folderName` below `top` until the path of the file at its bottom is longer than
// `bytes`, and writes the file there. Everything is made relative to the folder above, so the path may be longer
// than the kernel resolves in one call (PATH_MAX). The file's path; throws std::runtime_error on failure.
boost::filesystem::path WriteDeepFile(const boost::filesystem::path& top, std::size_t bytes,
                                      const std::string& folderName, const std::string& fileName,
                                      const std::string& content);
// Whether something exists at a path of any length (looked at one folder at a time, without following links).
bool DeepPathExists(const boost::filesystem::path& path);

}  // namespace CorvaneTestSupport
