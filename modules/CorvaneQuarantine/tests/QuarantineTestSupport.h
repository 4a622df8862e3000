#pragma once

#include "CorvaneQuarantine/IDirector.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DirectorImpl.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>
#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace QuarantineTests {

using LoggerTests::RecordingLogger;

// A point where one thread (a job's slot, a fake's entry point) waits until the test lets it go on, so the test
// can act while a job is known to be running.
class Gate {
  public:
    // Called by the held thread: announces its arrival, then waits until the gate opens.
    void Pass();
    // Waits until a thread has arrived (fails the test after a generous limit).
    void WaitUntilReached();
    void Open();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool open_ = false;
};

// What a director's signals said, in order.
class Listener {
  public:
    explicit Listener(const boost::intrusive_ptr<CorvaneQuarantine::IDirector>& director);

    std::vector<std::vector<std::wstring>> DeletedBatches() const;
    // Every id of every batch, in order.
    std::vector<std::wstring> DeletedIds() const;
    int AllDeleted() const;
    std::vector<std::uint64_t> Counts() const;

    // Run by the slots before they record; a test sets them to hold a job.
    std::function<void()> beforeDeleted;
    std::function<void()> beforeCount;

  private:
    mutable std::mutex mutex_;
    std::vector<std::vector<std::wstring>> batches_;
    int allDeleted_ = 0;
    std::vector<std::uint64_t> counts_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

// Every test gets an engine folder and a data folder of its own: the test program lies in a copy of the install
// layout whose engine folder is a link to "engine" in the working folder, and the fixture moves the process into
// a fresh folder and links the store library it wants there.
class QuarantineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Links "libbdquar.so" of the engine folder to the library, or removes it.
    void UseStoreLibrary(const boost::optional<boost::filesystem::path>& library);
    boost::intrusive_ptr<CorvaneQuarantine::IDirector> NewDirector(
        CorvaneQuarantine::Detail::DirectorImpl::ThreadStarter startThread = {});
    // Every record, one listing.
    static std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>> Records(
        const boost::intrusive_ptr<CorvaneQuarantine::IDirector>& director);
    static std::vector<std::wstring> Ids(const std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>>& records);
    // A file below the test's folder, with its folders, its mode and, when asked, its owner.
    boost::filesystem::path WriteFile(const boost::filesystem::path& relative, const std::string& content,
                                      mode_t mode = 0644);
    boost::filesystem::path QuarantineFolder() const;

    boost::shared_ptr<RecordingLogger> logger_;
    CorvaneTestSupport::TemporaryFolder folder_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> dataFolder_;
    boost::filesystem::path engineFolder_;
};

// The wide text of a path, as the module takes it.
std::wstring Wide(const boost::filesystem::path& path);
std::string Narrow(const std::wstring& text);

}  // namespace QuarantineTests
