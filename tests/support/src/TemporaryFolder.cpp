#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace CorvaneTestSupport {

boost::filesystem::path TestRunRoot() {
    const char* root = std::getenv("CORVANE_TEST_RUN_ROOT");
    if (!root) throw std::runtime_error("CORVANE_TEST_RUN_ROOT is not set: tests must run through the test main");
    return root;
}

TemporaryFolder::TemporaryFolder() {
    static std::atomic<unsigned> counter{0};
    path_ = TestRunRoot() / ("tmp-" + std::to_string(counter++));
    boost::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
}

void WriteFile(const boost::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path()) boost::filesystem::create_directories(path.parent_path());
    std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("couldn't write " + path.string());
}

std::string ReadFile(const boost::filesystem::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    if (!in) throw std::runtime_error("couldn't read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace CorvaneTestSupport
