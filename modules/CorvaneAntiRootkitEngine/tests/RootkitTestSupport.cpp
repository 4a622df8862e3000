/*
 * Records what a scanner signals and builds the surroundings a scan needs: a working folder, an
 * engine folder and a director that runs a callback at each poll. SetUp comes first, since the
 * other fixture steps use the folder and logger it makes. A test then links a library, takes a
 * director, configures a scanner from it and attaches a Findings before the run, because signals
 * raised earlier are not recorded.
 */
#include "RootkitTestSupport.h"

#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <unistd.h>

namespace RootkitTests {

using CorvaneAntiRootkitEngine::IDirector;
using CorvaneAntiRootkitEngine::IScanner;

Findings::Findings(const boost::intrusive_ptr<IScanner>& scanner) {
    const boost::intrusive_ptr<CorvaneAntiRootkitEngine::ISignals> signals = scanner->Signals();
    // The slots capture this, so the object must stay where it is while connected. The connections
    // are declared last and so break first on destruction, before the lists and actions the slots
    // use.
    connections_.emplace_back(
        signals->ProgressChanged([this](boost::intrusive_ptr<CorvaneAntiRootkitEngine::IProgress> current) {
            // Recorded before the action runs, so at the first signal the action already sees a
            // progress size of 1.
            progress.push_back(current->Path());
            if (onProgress) onProgress(current);
        }));
    connections_.emplace_back(
        signals->HiddenFileFound([this](const std::wstring& first, const std::wstring& second, bool* stop) {
            EXPECT_FALSE(*stop) << "the stop flag starts false";
            files.emplace_back(first, second);
            if (onFile) onFile(files.back(), stop);
        }));
    connections_.emplace_back(
        signals->HiddenProcessFound([this](const std::wstring& first, const std::wstring& second, bool* stop) {
            EXPECT_FALSE(*stop) << "the stop flag starts false";
            processes.emplace_back(first, second);
            if (onProcess) onProcess(processes.back(), stop);
        }));
}

void RootkitTest::SetUp() {
    logger_ = boost::make_shared<RecordingLogger>();
    // The install layout's engine folder leads to "engine" in the working folder.
    if (::chdir(folder_.Path().c_str()) != 0) FAIL() << "cannot enter " << folder_.Path();
    engineFolder_ = folder_.Path() / "engine";
    boost::filesystem::create_directories(engineFolder_);
    const boost::filesystem::path library = CorvaneAntiRootkitEngine::Detail::DirectorImpl<IDirector>::LibraryPath();
    ASSERT_EQ(library.filename(), "bdardrv.dll");
    // Compares the folders themselves, not their spelling, as one path leads through a link. Both
    // must exist, which is why the engine folder is created first.
    ASSERT_TRUE(boost::filesystem::equivalent(library.parent_path(), engineFolder_))
        << "the test program must run from its install layout: " << library;
}

void RootkitTest::TearDown() {
    // Leaves the folder before the fixture's members, and the temporary folder with them, are
    // destroyed. A failure is only added, not returned on, so the logger below is still taken out.
    if (::chdir(CorvaneTestSupport::TestRunRoot().c_str()) != 0) ADD_FAILURE() << "cannot leave the test folder";
    Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
}

void RootkitTest::UseRootkitLibrary(const boost::optional<boost::filesystem::path>& library) {
    const boost::filesystem::path link = engineFolder_ / "libbdardrv.so";
    // Takes away the link, not the library it points to, and accepts that there may be none.
    // Creating a link over an existing name would fail.
    boost::filesystem::remove(link);
    if (library) boost::filesystem::create_symlink(*library, link);
}

boost::intrusive_ptr<IDirector> RootkitTest::NewDirector() {
    const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IParameters> parameters =
        DllHelper::Create<CorvaneAntiRootkitEngine::Detail::ParametersImpl<CorvaneAntiRootkitEngine::IParameters>>();
    parameters->Logger(logger_);
    // The callback holds this, so the director must not poll after the fixture is gone. The count
    // runs on across all directors of one test: if the first made 3 polls, the next starts at 4.
    return CorvaneAntiRootkitEngine::Detail::DirectorImpl<IDirector>::Create(parameters, [this] {
        ++polls_;
        if (onPoll_) onPoll_(polls_);
    });
}

boost::intrusive_ptr<IScanner> RootkitTest::Configured(const boost::intrusive_ptr<IDirector>& director, bool files,
                                                       bool processes, const std::vector<std::wstring>& paths) {
    const boost::intrusive_ptr<IScanner> scanner = director->Scanner();
    scanner->Options()->ScanFiles(files);
    scanner->Options()->ScanProcesses(processes);
    scanner->Options()->ScanPaths(paths);
    return scanner;
}

std::wstring Wide(const boost::filesystem::path& path) { return StringHelper::ToWide(path.string()); }

std::string Narrow(const std::wstring& text) { return StringHelper::ToNarrow(text); }

}  // namespace RootkitTests
