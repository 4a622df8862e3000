/*
 * Prepares the process for tests of a quarantine director and records what that director reports.
 * The fixture points the data folder and the working folder into a fresh temporary folder, then
 * checks that the module's engine folder resolves there. A test links a store library before it
 * asks for a director, which gets the recording logger through its parameters. Slots run on job
 * threads, so the listener guards its records with a mutex and hands out copies. A gate can hold
 * such a slot, which keeps its job running while the test makes further requests.
 */
#include "QuarantineTestSupport.h"

#include "DllHelper/DllObject.h"
#include "Folders.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace QuarantineTests {

void Gate::Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    // Waiting gives up the mutex, so WaitUntilReached and Open can take it while this thread is
    // held. The flag is never reset: once the gate is open, later calls pass straight through.
    changed_.wait(lock, [&] { return open_; });
}

void Gate::WaitUntilReached() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before sleeping, so an arrival that came first is not missed. On a
    // timeout the assertion leaves only this function, and the calling test runs on.
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(60), [&] { return reached_; }))
        << "the job never reached the gate";
}

void Gate::Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

Listener::Listener(const boost::intrusive_ptr<CorvaneQuarantine::IDirector>& director) {
    const boost::intrusive_ptr<CorvaneQuarantine::ISignals> signals = director->Signals();
    connections_.emplace_back(signals->RecordsDeleted([this](const std::vector<std::wstring>& ids) {
        // The hook runs before the lock is taken. If it held the mutex while stopped at a gate,
        // the test's own calls to the getters would block.
        if (beforeDeleted) beforeDeleted();
        std::lock_guard<std::mutex> lock(mutex_);
        batches_.push_back(ids);
    }));
    connections_.emplace_back(signals->AllRecordsDeleted([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        ++allDeleted_;
    }));
    connections_.emplace_back(signals->TotalRecordsCount([this](std::uint64_t count) {
        if (beforeCount) beforeCount();
        std::lock_guard<std::mutex> lock(mutex_);
        counts_.push_back(count);
    }));
}

std::vector<std::vector<std::wstring>> Listener::DeletedBatches() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return batches_;
}

std::vector<std::wstring> Listener::DeletedIds() const {
    std::vector<std::wstring> ids;
    for (const std::vector<std::wstring>& batch : DeletedBatches()) ids.insert(ids.end(), batch.begin(), batch.end());
    return ids;
}

int Listener::AllDeleted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return allDeleted_;
}

std::vector<std::uint64_t> Listener::Counts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
}

void QuarantineTest::SetUp() {
    dataFolder_.emplace("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string());
    logger_ = boost::make_shared<RecordingLogger>();
    // The install layout's engine folder leads to "engine" in the working folder.
    if (::chdir(folder_.Path().c_str()) != 0) FAIL() << "cannot enter " << folder_.Path();
    engineFolder_ = folder_.Path() / "engine";
    boost::filesystem::create_directories(engineFolder_);
    // Compares the files the two paths lead to, not their text, so a path through the link matches
    // the real folder.
    ASSERT_TRUE(boost::filesystem::equivalent(CorvaneQuarantine::Detail::EngineFolder(), engineFolder_))
        << "the test program must run from its install layout: " << CorvaneQuarantine::Detail::EngineFolder();
}

void QuarantineTest::TearDown() {
    if (::chdir(CorvaneTestSupport::TestRunRoot().c_str()) != 0) ADD_FAILURE() << "cannot leave the test folder";
    Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
}

void QuarantineTest::UseStoreLibrary(const boost::optional<boost::filesystem::path>& library) {
    const boost::filesystem::path link = engineFolder_ / "libbdquar.so";
    // Removing a link that is not there is no error, while creating one over an existing name
    // would fail.
    boost::filesystem::remove(link);
    if (library) boost::filesystem::create_symlink(*library, link);
}

boost::intrusive_ptr<CorvaneQuarantine::IDirector> QuarantineTest::NewDirector(
    CorvaneQuarantine::Detail::DirectorImpl::ThreadStarter startThread) {
    const boost::intrusive_ptr<CorvaneQuarantine::IParameters> parameters =
        DllHelper::Create<CorvaneQuarantine::Detail::ParametersImpl>();
    parameters->Logger(logger_);
    return CorvaneQuarantine::Detail::DirectorImpl::Create(parameters, std::move(startThread));
}

std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>> QuarantineTest::Records(
    const boost::intrusive_ptr<CorvaneQuarantine::IDirector>& director) {
    std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>> records;
    // The largest count asks for everything from the first record on; a page ends where the store
    // ends.
    director->QueryRecords(0, UINT32_MAX, records);
    return records;
}

std::vector<std::wstring> QuarantineTest::Ids(
    const std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>>& records) {
    std::vector<std::wstring> ids;
    for (const auto& record : records) ids.push_back(record->Id());
    return ids;
}

boost::filesystem::path QuarantineTest::WriteFile(const boost::filesystem::path& relative, const std::string& content,
                                                  mode_t mode) {
    const boost::filesystem::path path = folder_.Path() / relative;
    CorvaneTestSupport::WriteFile(path, content);
    // Sets the mode explicitly, so the process's umask has no say in it.
    if (::chmod(path.c_str(), mode) != 0) ADD_FAILURE() << "cannot chmod " << path;
    return path;
}

boost::filesystem::path QuarantineTest::QuarantineFolder() const { return CorvaneCommon::DataFolder() / "Quarantine"; }

std::wstring Wide(const boost::filesystem::path& path) { return StringHelper::ToWide(path.string()); }

std::string Narrow(const std::wstring& text) { return StringHelper::ToNarrow(text); }

}  // namespace QuarantineTests
