#pragma once

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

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

    // The record's lines joined by "|", once it holds a whole line; empty when it did not within five seconds. The
    // recorder's shell creates the file before it writes the line, so the file's being there is not enough.
    static std::string Read(const boost::filesystem::path& record) {
        const std::optional<std::string> lines = CorvaneTestSupport::WaitForLines(record, 1, std::chrono::seconds(5));
        std::istringstream text(lines.value_or(std::string()));
        std::string all, line;
        while (std::getline(text, line)) all += (all.empty() ? "" : "|") + line;
        return all;
    }
};

// A test's installed-products file in a temporary folder, set for the programs while it lives: the updater
// listed with a program of `program`'s name that records how often it was started, or without it.
class InstalledUpdater {
  public:
    void Install(const char* program) {
        UpdaterProduct::List(products_, Folder());
        if (program) UpdaterProduct::WriteRecorder(Folder() / program, "started $#", started_);
    }
    // No updater listed at all.
    void Uninstall() { std::ofstream(products_.string()) << R"({"products": []})"; }
    boost::filesystem::path Folder() const { return temporary_.Path() / "updater"; }
    // The recorded starts, once there is one (UpdaterProduct::Read).
    std::string Started() const { return UpdaterProduct::Read(started_); }

  private:
    const CorvaneTestSupport::TemporaryFolder temporary_;
    const boost::filesystem::path products_ = temporary_.Path() / "InstalledProducts.json";
    const boost::filesystem::path started_ = temporary_.Path() / "started";
    const CorvaneTestSupport::ScopedEnvironment setting_{"CORVANE_INSTALLED_PRODUCTS", products_.string()};
};

}  // namespace CorvaneDesktopTests
