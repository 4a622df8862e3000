#pragma once

#include <boost/filesystem/path.hpp>

namespace CorvaneTestSupport {

// A fresh folder below the test run's private root, removed with everything in it on destruction.
class TemporaryFolder {
public:
    TemporaryFolder();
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

}  // namespace CorvaneTestSupport
