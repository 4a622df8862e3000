#pragma once

#include "CorvaneAntiRootkitEngine/IDirector.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>
#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace RootkitTests {

using LoggerTests::RecordingLogger;

// What a scanner's signals said, in order. The actions run inside the slots, on the scanning thread.
class Findings {
  public:
    typedef std::pair<std::wstring, std::wstring> Texts;

    explicit Findings(const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IScanner>& scanner);

    std::vector<boost::filesystem::path> progress;
    std::vector<Texts> files;
    std::vector<Texts> processes;
    std::function<void(const Texts&, bool* stop)> onFile;
    std::function<void(const Texts&, bool* stop)> onProcess;
    std::function<void(const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IProgress>&)> onProgress;

  private:
    std::vector<boost::signals2::scoped_connection> connections_;
};

// Every test gets an engine folder of its own: the test program lies in a copy of the install layout whose engine
// folder is a link to "engine" in the working folder, and the fixture moves the process into a fresh folder and
// links the rootkit library it wants there. The director it makes counts the scanners' polls instead of waiting
// between them.
class RootkitTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Links "libbdardrv.so" of the engine folder to the library, or removes it.
    void UseRootkitLibrary(const boost::optional<boost::filesystem::path>& library);
    boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> NewDirector();
    // A scanner with both options and the paths set.
    static boost::intrusive_ptr<CorvaneAntiRootkitEngine::IScanner> Configured(
        const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector>& director, bool files, bool processes,
        const std::vector<std::wstring>& paths);

    boost::shared_ptr<RecordingLogger> logger_;
    CorvaneTestSupport::TemporaryFolder folder_;
    boost::filesystem::path engineFolder_;
    // Polls made so far, and what to do at each (the poll's number, from 1).
    int polls_ = 0;
    std::function<void(int poll)> onPoll_;
};

std::wstring Wide(const boost::filesystem::path& path);
std::string Narrow(const std::wstring& text);

}  // namespace RootkitTests
