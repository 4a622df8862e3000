#pragma once

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace CorvaneDesktopTests {

// The updater product as the installed-products file of a test lists it, and stand-ins for its programs that
// record how they were started.
class UpdaterProduct {
  public:
    // Writes `products` listing the updater installed in `folder` (made when missing).
    static void List(const boost::filesystem::path& products, const boost::filesystem::path& folder) {
        boost::filesystem::create_directories(folder);
        std::ofstream(products.string()) << R"({"products": [{"ProductCode": "{7}", "ProductName": "CorvaneUpdater",
            "VersionString": "1.0.0.0", "InstallLocation": ")"
                                         << folder.string() << R"("}]})";
    }

    // A program at `program` that appends `line` (shell words: "$@" its arguments, "$#" their count) to `record`.
    static void WriteRecorder(const boost::filesystem::path& program, const std::string& line,
                              const boost::filesystem::path& record) {
        std::ofstream(program.string()) << "#!/bin/sh\necho \"" << line << "\" >> '" << record.string() << "'\n";
        boost::filesystem::permissions(program, boost::filesystem::owner_all);
    }

    // The record's lines joined by "|", once it exists; empty when it did not within five seconds.
    static std::string Read(const boost::filesystem::path& record) {
        for (int i = 0; i < 500 && !boost::filesystem::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream file(record.string());
        std::string all, line;
        while (std::getline(file, line)) all += (all.empty() ? "" : "|") + line;
        return all;
    }
};

}  // namespace CorvaneDesktopTests
