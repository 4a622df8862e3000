/*
 * Keeps the expected facts about the kernel's module libraries and the fixture that the module
 * tests run on. Two hand-kept tables give the load order and the creation order; PresentModules
 * and AllSlotsBut turn a live Modules object and the load table into slot lists that can be
 * compared with ==. ModulesFixture points the fakes at a journal file and the kernel at a
 * recording logger, both of which must be in place before a Modules object is constructed. Tests
 * then read back the journal and the log, and LoadFromFolderWithout can first swap the folder the
 * libraries come from.
 */
#pragma once

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Libraries.h"
#include "Logger/LoggerHolder.h"
#include "Modules.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "RecordingLogger.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace ModulesTests {

// One module library, in load order.
struct ModuleLibrary {
    // The slot names the module in journal lines, in Create functions and in environment
    // variables, while the file name serves for paths. The two can differ: slot "Wsc" is loaded
    // from libSentrivo.so.
    std::string slot;
    std::string file;  // the library's file name without "lib" and ".so"
    // Log level expected for the line that reports this module's failed creation. It does not
    // cover a failed library load: a missing Incompatibles library gives a load line at 4000 and a
    // creation line at 2000.
    std::uint32_t failureLevel;
};

// The order of the rows is part of the expectation: tests compare the journal's load lines with it
// directly and its reverse, apart from PinCode, with the unload lines.
inline const std::vector<ModuleLibrary>& LibrariesInLoadOrder() {
    static const std::vector<ModuleLibrary> libraries = {
        {"ApplicationUpdater", "CorvaneApplicationUpdater", 4000},
        {"GamingMode", "CorvaneGamingMode", 4000},
        {"Reset", "CorvaneReset", 4000},
        {"Time", "CorvaneTime", 4000},
        {"DefinitionsUpdater", "CorvaneDefinitionsUpdater", 4000},
        {"DefinitionsUpdaterScheduler", "CorvaneDefinitionsUpdaterScheduler", 4000},
        {"IgnoreList", "CorvaneIgnoreList", 4000},
        {"Quarantine", "CorvaneQuarantine", 4000},
        {"AntiMalwareEngine", "CorvaneAntiMalwareEngine", 2000},
        {"AntiRootkitEngine", "CorvaneAntiRootkitEngine", 4000},
        {"ScannerHistory", "CorvaneScannerHistory", 4000},
        {"Scanner", "CorvaneScanner", 2000},
        {"ScannerScheduler", "CorvaneScannerScheduler", 2000},
        {"RealTimeProtection", "CorvaneRealTimeProtection", 2000},
        {"Incompatibles", "CorvaneIncompatibles", 2000},
        {"AntiSpam", "CorvaneAntiSpam", 2000},
        {"AntiPhishing", "CorvaneAntiPhishing", 2000},
        {"ParentalControl", "CorvaneParentalControl", 2000},
        {"WebProtection", "CorvaneWebProtection", 2000},
        {"EmailProtection", "CorvaneEmailProtection", 2000},
        {"NetworkProtection", "CorvaneNetworkProtection", 4000},
        {"Promo", "CorvanePromo", 4000},
        {"Feedback", "CorvaneFeedback", 4000},
        {"Halvenet", "CorvaneHalvenet", 4000},
        {"PinCode", "CorvanePinCode", 4000},
        {"Notice", "CorvaneNotice", 4000},
        {"AvcEngine", "CorvaneAvcEngine", 4000},
        {"RealTimeProtectionHistory", "CorvaneRealTimeProtectionHistory", 4000},
        {"Statistics", "CorvaneStatistics", 4000},
        {"Wsc", "Sentrivo", 4000},
    };
    // The table is a function-local static, so references to its rows, such as the one Library
    // returns, stay valid while tests run.
    return libraries;
}

// Looks a row up by slot, not by file name. An unknown slot throws, so a misspelt test parameter
// fails at once instead of checking the wrong module.
inline const ModuleLibrary& Library(const std::string& slot) {
    for (const ModuleLibrary& library : LibrariesInLoadOrder())
        if (library.slot == slot) return library;
    throw std::logic_error("no module slot " + slot);
}

// Differs from the load order because a module must exist before it is handed to another: Halvenet
// is 24th to load but 15th to be created, just ahead of the Scanner that receives it.
// RealTimeProtection loads 14th and is created last.
inline const std::vector<std::string>& CreationOrder() {
    static const std::vector<std::string> order = {"ApplicationUpdater",
                                                   "GamingMode",
                                                   "Reset",
                                                   "Time",
                                                   "DefinitionsUpdater",
                                                   "DefinitionsUpdaterScheduler",
                                                   "Incompatibles",
                                                   "PinCode",
                                                   "NetworkProtection",
                                                   "IgnoreList",
                                                   "Quarantine",
                                                   "AntiMalwareEngine",
                                                   "AntiRootkitEngine",
                                                   "ScannerHistory",
                                                   "Halvenet",
                                                   "Scanner",
                                                   "ScannerScheduler",
                                                   "AntiSpam",
                                                   "AntiPhishing",
                                                   "ParentalControl",
                                                   "WebProtection",
                                                   "EmailProtection",
                                                   "Promo",
                                                   "Notice",
                                                   "RealTimeProtectionHistory",
                                                   "AvcEngine",
                                                   "Feedback",
                                                   "Statistics",
                                                   "Wsc",
                                                   "RealTimeProtection"};
    return order;
}

// The slots whose getter hands out a director, in load order.
inline std::vector<std::string> PresentModules(const CorvaneServiceKernel::Modules& modules) {
    // The rows must stay in load order, because the result is compared element by element with
    // AllSlotsBut. The double negation reduces what a getter returns to whether it holds a
    // director.
    const std::vector<std::pair<std::string, bool>> slots = {
        {"ApplicationUpdater", !!modules.ApplicationUpdater()},
        {"GamingMode", !!modules.GamingMode()},
        {"Reset", !!modules.Reset()},
        {"Time", !!modules.Time()},
        {"DefinitionsUpdater", !!modules.DefinitionsUpdater()},
        {"DefinitionsUpdaterScheduler", !!modules.DefinitionsUpdaterScheduler()},
        {"IgnoreList", !!modules.IgnoreList()},
        {"Quarantine", !!modules.Quarantine()},
        {"AntiMalwareEngine", !!modules.AntiMalwareEngine()},
        {"AntiRootkitEngine", !!modules.AntiRootkitEngine()},
        {"ScannerHistory", !!modules.ScannerHistory()},
        {"Scanner", !!modules.Scanner()},
        {"ScannerScheduler", !!modules.ScannerScheduler()},
        {"RealTimeProtection", !!modules.RealTimeProtection()},
        {"Incompatibles", !!modules.Incompatibles()},
        {"AntiSpam", !!modules.AntiSpam()},
        {"AntiPhishing", !!modules.AntiPhishing()},
        {"ParentalControl", !!modules.ParentalControl()},
        {"WebProtection", !!modules.WebProtection()},
        {"EmailProtection", !!modules.EmailProtection()},
        {"NetworkProtection", !!modules.NetworkProtection()},
        {"Promo", !!modules.Promo()},
        {"Feedback", !!modules.Feedback()},
        {"Halvenet", !!modules.Halvenet()},
        {"PinCode", !!modules.PinCode()},
        {"Notice", !!modules.Notice()},
        {"AvcEngine", !!modules.AvcEngine()},
        {"RealTimeProtectionHistory", !!modules.RealTimeProtectionHistory()},
        {"Statistics", !!modules.Statistics()},
        {"Wsc", !!modules.Wsc()},
    };
    std::vector<std::string> present;
    for (const auto& slot : slots)
        if (slot.second) present.push_back(slot.first);
    return present;
}

// Names that match no slot are ignored, so an empty set gives the full list of 30 and a misspelt
// one leaves its module in the expectation.
inline std::vector<std::string> AllSlotsBut(const std::set<std::string>& missing) {
    std::vector<std::string> slots;
    for (const ModuleLibrary& library : LibrariesInLoadOrder())
        if (!missing.count(library.slot)) slots.push_back(library.slot);
    return slots;
}

// The folder the kernel loads the fakes from when nothing else is set: this program's own.
inline boost::filesystem::path HostFolder() { return ProcessHelper::Process::ExecutablePath().parent_path(); }

// A private journal for the fakes and a recording logger for the kernel, and a way to stand up a host folder
// from which some libraries are missing or replaced.
class ModulesFixture {
  public:
    ModulesFixture()
        : journal_(folder_.Path() / "journal"),
          journalVariable_("CORVANE_FAKE_JOURNAL", journal_.string()),
          logger_(boost::make_shared<LoggerTests::RecordingLogger>()) {
        // Set before a test body runs, so that a Modules object constructed there already logs
        // into logger_.
        Logger::LoggerHolder::Instance().Set(logger_);
    }

    ~ModulesFixture() {
        // The library folder and the logger are set through static access and would outlast this
        // object, so both are reset here for the next test.
        CorvaneServiceKernel::Libraries::SetFolderForTesting(boost::filesystem::path());
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    std::vector<std::string> Journal() const {
        // The file is read anew on each call, so a later call also sees lines written since. A
        // journal that does not exist yet gives an empty list.
        std::vector<std::string> lines;
        std::ifstream file(journal_.string());
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    // The kernel's log lines of one function, since the last ForgetLog.
    std::vector<LoggerTests::RecordedLine> LinesOf(const std::string& function) const {
        std::vector<LoggerTests::RecordedLine> lines;
        const auto all = logger_->Lines();
        // Starts at the first line not yet forgotten: after a start that logged 31 lines and a
        // ForgetLog, reading begins at index 31. The function name must match in full, so
        // CreateAntiMalwareEngine does not pick up lines of CreateAntiMalwareEngineAtStart.
        for (auto line = all.begin() + static_cast<std::ptrdiff_t>(forgotten_); line != all.end(); ++line)
            if (line->function == function) lines.push_back(*line);
        return lines;
    }

    // Moves a mark and erases nothing; Log().Lines() and the journal still hold their earlier
    // entries.
    void ForgetLog() { forgotten_ = logger_->Lines().size(); }

    // Makes the kernel load from a folder that holds the host folder's libraries except the missing ones,
    // with replacements (file name to library path) in their place where given.
    void LoadFromFolderWithout(const std::set<std::string>& missingFiles,
                               const std::vector<std::pair<std::string, boost::filesystem::path>>& replacements = {}) {
        // Meant for one call per test, before Modules is constructed: create_symlink throws when a
        // link of that name is already there.
        const boost::filesystem::path folder = folder_.Path() / "host";
        boost::filesystem::create_directories(folder);
        for (const ModuleLibrary& library : LibrariesInLoadOrder()) {
            // Being missing wins over being replaced, since the replacements are not looked at for
            // a skipped file.
            if (missingFiles.count(library.file)) continue;
            boost::filesystem::path target = HostFolder() / ("lib" + library.file + ".so");
            for (const auto& replacement : replacements)
                if (replacement.first == library.file) target = replacement.second;
            // The link keeps the library's usual name even when it points to a replacement, so the
            // kernel finds it under the name it asks for.
            boost::filesystem::create_symlink(target, folder / ("lib" + library.file + ".so"));
        }
        CorvaneServiceKernel::Libraries::SetFolderForTesting(folder);
        folderInUse_ = folder;
    }

    const boost::filesystem::path& FolderInUse() const { return folderInUse_; }
    LoggerTests::RecordingLogger& Log() { return *logger_; }

  private:
    // Declared first because the journal's path is built from it, and the environment variable
    // from that path in turn; members are initialised in declaration order.
    CorvaneTestSupport::TemporaryFolder folder_;
    boost::filesystem::path journal_;
    CorvaneTestSupport::ScopedEnvironment journalVariable_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    // Empty until LoadFromFolderWithout has run.
    boost::filesystem::path folderInUse_;
    std::size_t forgotten_ = 0;
};

}  // namespace ModulesTests
