#include "DirectorImpl.h"

#include "CorvaneQuarantine/Error.h"
#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "Folders.h"
#include "Logger/Log.h"
#include "RecordImpl.h"
#include "StringHelper/LoggedPath.h"
#include "StringHelper/StringHelper.h"
#include "ThreadReaper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <future>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

namespace CorvaneQuarantine {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneQuarantine";

// RecordsDeleted carries at most this many ids, so a client hears of a long job while it runs without one
// message per record.
constexpr std::size_t BatchSize = 501;

std::wstring DiagnosticText() { return StringHelper::ToWide(boost::current_exception_diagnostic_information()); }

std::wstring Text(const boost::filesystem::path& path) { return StringHelper::ToWide(path.string()); }

// A path as the store takes it: its bytes, by the suite's lossless conversion, in UTF-16, so that a file whose name
// is not valid UTF-8 is still quarantined and restored under its own name.
std::u16string Utf16(const boost::filesystem::path& path) { return StringHelper::ToUtf16(Text(path)); }

boost::thread StartBoostThread(std::function<void()> job) { return boost::thread(std::move(job)); }

// Why the store did not do what it was asked, in the words the programs show after their own. `fullDisk` is what a
// want of space means for the job: a restore writes to the destination's disk too.
std::string Why(std::int32_t result, const char* fullDisk) {
    switch (result) {
        case Error::NotEnoughSpace:
            return fullDisk;
        case Error::Io:
            return "the disk could not be read or written";
        case Error::CacheDb:
            return "the quarantine's index could not be read or written";
        case Error::AlreadyExists:
            return "a file of that name is already there";
        case Error::AccessDenied:
            return "the caller may not have that file back, or not there";
        case Error::DestinationRefused:
            return "the caller may not write the file there";
        case Error::InvalidParameter:
            return "no such record";
        case Error::FolderNotSet:
            return "the quarantine is not open";
        default:
            return "the quarantine store answered " + StringHelper::ToNarrow(Error::ToString(result));
    }
}

// What a job interrupted between two records left undone.
const char* const Stopped = "the service stopped before it was done";

// The store's view of a caller; it points into the caller, which must outlive it.
QuarCaller StoreCaller(const Caller& caller) {
    QuarCaller identity{};
    identity.size = sizeof(identity);
    identity.uid = caller.uid;
    identity.gid = caller.gid;
    identity.groupCount = static_cast<std::uint32_t>(caller.groups.size());
    identity.groups = caller.groups.empty() ? nullptr : caller.groups.data();
    identity.flags = caller.administrator ? QUAR_CALLER_ADMINISTRATOR : 0;
    return identity;
}

// Joins a thread that is ending. A worker that dropped the last reference to its director runs this for its own
// thread, which it can neither join nor let go unjoined: the reaper takes it.
void JoinThread(boost::thread& thread) {
    if (!thread.joinable()) return;
    if (thread.get_id() == boost::this_thread::get_id())
        ThreadReaper::Instance().Adopt(std::move(thread));
    else
        thread.join();
}

// An enumeration of the store, deleted however its walk ends.
class Enumeration {
  public:
    Enumeration(const QuarEnumDeleteFunction& enumDelete, void* store, void* handle)
        : enumDelete_(enumDelete), store_(store), handle_(handle) {}
    ~Enumeration() { enumDelete_(store_, handle_); }
    Enumeration(const Enumeration&) = delete;
    Enumeration& operator=(const Enumeration&) = delete;

  private:
    const QuarEnumDeleteFunction& enumDelete_;
    void* store_;
    void* handle_;
};

// A record the store handed out, given back however the caller's use of it ends.
class HandedOutData {
  public:
    HandedOutData(const QuarReleaseDataFunction& releaseData, void* store, QuarData* data)
        : releaseData_(releaseData), store_(store), data_(data) {}
    ~HandedOutData() { releaseData_(store_, data_); }
    HandedOutData(const HandedOutData&) = delete;
    HandedOutData& operator=(const HandedOutData&) = delete;

  private:
    const QuarReleaseDataFunction& releaseData_;
    void* store_;
    QuarData* data_;
};

}  // namespace

boost::intrusive_ptr<IDirector> DirectorImpl::Create(const boost::intrusive_ptr<IParameters>& parameters,
                                                     ThreadStarter startThread) {
    return DllHelper::Create<DirectorImpl>(parameters, std::move(startThread));
}

DirectorImpl::DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters, ThreadStarter startThread)
    : parameters_(parameters), startThread_(startThread ? std::move(startThread) : ThreadStarter(&StartBoostThread)) {
    try {
        CreateQuarantine();
        BindEntryPoints();
        SetQuarantinePath();
        signals_ = DllHelper::Create<SignalsImpl>();
    } catch (const boost::exception&) {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(boost::current_exception_diagnostic_information()));
    } catch (const std::exception&) {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(boost::current_exception_diagnostic_information()));
    }
}

DirectorImpl::~DirectorImpl() {
    Stop();
    Join();
}

void DirectorImpl::CreateQuarantine() {
    library_ = boost::make_shared<DllHelper::Dll>(EngineFolder() / "bdquar.dll");
    const QuarCreateFunction quarCreate(library_, "QuarCreate");
    void* store = nullptr;
    const std::int32_t result = quarCreate(&store);
    if (result != Error::None)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't create quarantine. Error: " +
                                                         StringHelper::ToNarrow(Error::ToString(result))));
    // The deleter holds the library, so the handle can always be given back to the library that made it.
    const LibraryPtr library = library_;
    store_.reset(store, [library](void* opened) {
        try {
            const QuarDeleteFunction quarDelete(library, "QuarDelete");
            quarDelete(opened);
        } catch (const std::exception&) {
            CORVANE_LOG_FUNCTION(Component, "CorvaneQuarantine::Detail::DirectorImpl::CreateQuarantine",
                                 Logger::LevelError, L"Couldn't delete quarantine");
        }
    });
}

void DirectorImpl::BindEntryPoints() {
    setStringOption_.emplace(library_, "QuarSetStringOption");
    enumCreate_.emplace(library_, "QuarEnumCreate");
    enumDelete_.emplace(library_, "QuarEnumDelete");
    enumNext_.emplace(library_, "QuarEnumNext");
    releaseData_.emplace(library_, "QuarReleaseData");
    restoreFile_.emplace(library_, "QuarRestoreFile");
    deleteAllItems_.emplace(library_, "QuarDeleteAllItems");
    addFile_.emplace(library_, "QuarAddFile");
}

void DirectorImpl::SetQuarantinePath() {
    const boost::filesystem::path folder = QuarantineFolder();
    // A folder that cannot be made here is reported by the store, which must be able to use it.
    boost::system::error_code ignored;
    boost::filesystem::create_directories(folder, ignored);
    const std::u16string text = Utf16(folder);
    const std::int32_t result = (*setStringOption_)(store_.get(), QUAR_OPTION_FOLDER, text.c_str());
    if (result != Error::None)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't set quarantine folder. Error: " +
                                                         StringHelper::ToNarrow(Error::ToString(result))));
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

void DirectorImpl::TotalRecordsCount() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"TotalRecordsCount");
    if (!StartJob(worker2_, [this] { TotalRecordsCountJob(); }))
        CORVANE_LOG(Component, Logger::LevelError, L"TotalRecordsCount busy");
}

void DirectorImpl::QueryRecords(std::uint32_t offset, std::uint32_t count,
                                std::vector<boost::intrusive_ptr<IRecord>>& records) {
    ReadRecords(offset, count, records);
}

std::string DirectorImpl::ReadRecords(std::uint32_t offset, std::uint32_t count,
                                      std::vector<boost::intrusive_ptr<IRecord>>& records) {
    try {
        void* handle = nullptr;
        const std::int32_t result = (*enumCreate_)(store_.get(), &handle);
        if (result != Error::None) {
            CORVANE_LOG(Component, Logger::LevelError,
                        L"Couldn't create quarantine enum. Error: " << Error::ToString(result));
            return Why(result, "the service's data disk is full");
        }
        const Enumeration enumeration(*enumDelete_, store_.get(), handle);
        // In 64 bits: a page near the end of the 32-bit range must not wrap around to an empty one.
        const std::uint64_t limit = static_cast<std::uint64_t>(offset) + count;
        for (std::uint64_t index = 0; index < limit; ++index) {
            if (boost::this_thread::interruption_requested()) break;
            QuarData* data = nullptr;
            if ((*enumNext_)(handle, &data) != Error::None || !data) break;
            const HandedOutData handedOut(*releaseData_, store_.get(), data);
            if (index >= offset) records.push_back(RecordImpl::Create(*data));
        }
    } catch (const std::exception&) {
        CORVANE_LOG(Component, Logger::LevelError, DiagnosticText());
        return "the quarantine's records could not be read";
    }
    return {};
}

void DirectorImpl::Busy() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Quarantine busy");
    // Dropped, never queued: whoever asked hears it was not done, rather than wait for records that never go.
    throw std::runtime_error("the quarantine is busy with an earlier request: try again once it is done");
}

void DirectorImpl::RestoreRecords(const RestoreRequests& requests) {
    RunToEnd("the files could not be restored from the quarantine",
             [this, requests] { return RestoreRecordsJob(requests, boost::none); });
}

void DirectorImpl::RestoreRecordsAsCaller(const RestoreRequests& requests, const Caller& caller) {
    RunToEnd("the files could not be restored from the quarantine",
             [this, requests, caller] { return RestoreRecordsJob(requests, caller); });
}

std::int32_t DirectorImpl::CheckRestore(const std::wstring& id, const std::wstring& destination, const Caller& caller) {
    try {
        const QuarCaller identity = StoreCaller(caller);
        const std::u16string idText = StringHelper::ToUtf16(id);
        const std::u16string destinationText = StringHelper::ToUtf16(destination);
        return (*restoreFile_)(store_.get(), idText.c_str(), destinationText.c_str(),
                               QUAR_RESTORE_TO_PATH | QUAR_RESTORE_CHECK, const_cast<QuarCaller*>(&identity));
    } catch (const std::exception&) {
        CORVANE_LOG(Component, Logger::LevelError, DiagnosticText());
        return Error::Io;
    }
}

void DirectorImpl::DeleteRecords(const std::vector<std::wstring>& ids) {
    RunToEnd("the files could not be deleted from the quarantine", [this, ids] { return DeleteRecordsJob(ids); });
}

void DirectorImpl::DeleteAllRecords(std::uint32_t requester) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Delete all records");
    RunToEnd("the quarantine could not be emptied", [this, requester] { return DeleteAllRecordsJob(requester); });
}

void* DirectorImpl::Handle() {
    if (!store_) {
        CORVANE_LOG(Component, Logger::LevelError, L"No quarantine");
        return nullptr;
    }
    return store_.get();
}

bool DirectorImpl::Add(const boost::filesystem::path& path, const std::wstring& threatName, std::int32_t objectStatus) {
    const std::u16string pathText = Utf16(path);
    const std::u16string threatText = StringHelper::ToUtf16(threatName);
    const std::int32_t result =
        (*addFile_)(store_.get(), pathText.c_str(), threatText.c_str(), objectStatus, 0, nullptr, nullptr);
    if (result == Error::None) return true;
    CORVANE_LOG(Component, Logger::LevelError,
                L"couldn't add file to quarantine. path=" << StringHelper::LoggedPath(Text(path)) << L". threat_name="
                                                          << threatName);
    return false;
}

void DirectorImpl::Stop() {
    std::lock_guard<std::mutex> lock(workersMutex_);
    if (worker1_.thread.joinable()) worker1_.thread.interrupt();
    if (worker2_.thread.joinable()) worker2_.thread.interrupt();
}

void DirectorImpl::Join() {
    boost::thread first;
    boost::thread second;
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        first = std::move(worker1_.thread);
        second = std::move(worker2_.thread);
    }
    JoinThread(first);
    JoinThread(second);
    ThreadReaper::Instance().JoinAdopted();
}

bool DirectorImpl::StartJob(Worker& worker, std::function<void()> job, std::function<void()> ended) {
    if (worker.busy.test_and_set()) return false;
    boost::thread previous;
    try {
        // The pass holds the director, so a slot that lets go of it on this worker cannot free it under the job;
        // the reference goes when the pass ends, after the worker's flag was cleared.
        boost::intrusive_ptr<DirectorImpl> self(this);
        // Made and kept under the lock Stop takes: a job may reach its first record before the worker's thread is
        // stored, and a Stop in between would interrupt the thread before it, letting this job run to its end.
        std::lock_guard<std::mutex> lock(workersMutex_);
        boost::thread started = startThread_([&worker, job = std::move(job), ended = std::move(ended), self]() mutable {
            const boost::intrusive_ptr<DirectorImpl> pass = std::move(self);
            RunJob(worker, job, ended);
        });
        previous = std::move(worker.thread);
        worker.thread = std::move(started);
    } catch (...) {
        // No job runs that could clear the flag: without this the worker would refuse every later request.
        worker.busy.clear();
        throw;
    }
    JoinThread(previous);
    ThreadReaper::Instance().JoinAdopted();
    return true;
}

void DirectorImpl::RunJob(Worker& worker, const std::function<void()>& job, const std::function<void()>& ended) {
    {
        struct ClearWhenDone {
            std::atomic_flag& busy;
            ~ClearWhenDone() { busy.clear(); }
        } clearWhenDone{worker.busy};
        try {
            job();
        } catch (const boost::thread_interrupted&) {
            // Stop reached a slot that waited; the job simply ends.
        } catch (...) {
            CORVANE_LOG(Component, Logger::LevelError, DiagnosticText());
        }
    }
    // Only once the flag is clear: a caller told the job ended may ask for the next one at once.
    if (ended) ended();
}

void DirectorImpl::RunToEnd(const char* what, std::function<std::string()> job) {
    // The job's word is kept however it ends (an interruption by Stop and a failure the job did not catch go on to
    // RunJob after), and the caller is answered once the worker is free again.
    const auto why = std::make_shared<std::string>();
    const auto outcome = std::make_shared<std::promise<std::string>>();
    std::future<std::string> ended = outcome->get_future();
    const bool started = StartJob(
        worker1_,
        [job = std::move(job), why] {
            try {
                *why = job();
            } catch (const boost::thread_interrupted&) {
                *why = Stopped;
                throw;
            } catch (const std::exception& failure) {
                *why = failure.what();
                throw;
            } catch (...) {
                *why = "the quarantine failed";
                throw;
            }
        },
        [why, outcome] { outcome->set_value(*why); });
    if (!started) Busy();
    const std::string failure = ended.get();
    if (!failure.empty()) throw std::runtime_error(std::string(what) + ": " + failure);
}

std::string DirectorImpl::DeleteAllRecordsJob(std::uint32_t requester) {
    const std::int32_t result =
        (*deleteAllItems_)(store_.get(), reinterpret_cast<void*>(static_cast<std::uintptr_t>(requester)));
    if (result == Error::None) signals_->RaiseAllRecordsDeleted();
    // An empty store had nothing to delete: neither announced nor an error.
    if (result == Error::None || result == Error::NoMoreFiles) return std::string();
    CORVANE_LOG(Component, Logger::LevelError, L"Couldn't delete all quarantine records. result=" << result);
    return Why(result, "the service's data disk is full");
}

void DirectorImpl::Collect(std::vector<std::wstring>& batch, const std::wstring& id) {
    batch.push_back(id);
    if (batch.size() < BatchSize) return;
    signals_->RaiseRecordsDeleted(batch);
    batch.clear();
}

// A record that is not there (gone since it was listed, or never there) has nothing left to delete; any other
// failure is the first the caller hears of, and the job goes on with the other records.
std::string DirectorImpl::DeleteRecordsJob(const std::vector<std::wstring>& ids) {
    // The store is asked once for what it holds, and only for those records one at a time: a request names up to
    // 100,000 ids, mostly of records long gone or never there, and each would be a look-up and a log line.
    // A store that cannot list its records deletes none of them, and says why.
    std::set<std::wstring> stored;
    {
        std::vector<boost::intrusive_ptr<IRecord>> records;
        const std::string unread = ReadRecords(0, std::numeric_limits<std::uint32_t>::max(), records);
        if (!unread.empty()) return unread;
        for (const boost::intrusive_ptr<IRecord>& record : records)
            if (record) stored.insert(record->Id());
    }
    std::string why;
    std::vector<std::wstring> batch;
    std::size_t unknown = 0;
    for (const std::wstring& id : ids) {
        if (boost::this_thread::interruption_requested()) {
            why = Stopped;
            break;
        }
        if (stored.erase(id) == 0) {
            ++unknown;
            continue;
        }
        const std::u16string idText = StringHelper::ToUtf16(id);
        const std::int32_t result = (*restoreFile_)(store_.get(), idText.c_str(), u"", QUAR_RESTORE_DELETE, nullptr);
        if (result == Error::None) {
            Collect(batch, id);
            continue;
        }
        CORVANE_LOG(Component, Logger::LevelError, L"Couldn't restore quarantine record. Quarantine id: " << id);
        if (result != Error::NotFound && why.empty()) why = Why(result, "the service's data disk is full");
    }
    if (unknown != 0)
        CORVANE_LOG(Component, Logger::LevelInfo, L"Quarantine records not found (or named twice): " << unknown);
    if (!batch.empty()) signals_->RaiseRecordsDeleted(batch);
    return why;
}

std::string DirectorImpl::RestoreRecordsJob(const RestoreRequests& requests, const boost::optional<Caller>& caller) {
    // The missing folders above a destination are the store's to make: for a caller it makes them as that
    // caller, so nothing is created here, where it would be made as the service.
    QuarCaller identity{};
    if (caller) identity = StoreCaller(*caller);
    std::string why;
    std::vector<std::wstring> batch;
    for (const auto& [id, destination] : requests) {
        if (boost::this_thread::interruption_requested()) {
            why = Stopped;
            break;
        }
        const std::u16string idText = StringHelper::ToUtf16(id);
        const std::u16string destinationText = StringHelper::ToUtf16(destination);
        const std::int32_t result = (*restoreFile_)(store_.get(), idText.c_str(), destinationText.c_str(),
                                                    QUAR_RESTORE_TO_PATH, caller ? &identity : nullptr);
        if (result == Error::None) {
            Collect(batch, id);
            continue;
        }
        CORVANE_LOG(Component, Logger::LevelError, L"Couldn't restore quarantine record. Quarantine id: " << id);
        // The file may be back while its record could not go: the record stays, and a second restore loses nothing.
        if (why.empty()) why = result == Error::NotFound ? "no such record" : Why(result, "a disk is full");
    }
    if (!batch.empty()) signals_->RaiseRecordsDeleted(batch);
    return why;
}

void DirectorImpl::TotalRecordsCountJob() {
    std::uint64_t count = 0;
    try {
        void* handle = nullptr;
        const std::int32_t result = (*enumCreate_)(store_.get(), &handle);
        if (result != Error::None) {
            CORVANE_LOG(Component, Logger::LevelError,
                        L"Couldn't create quarantine enum. Error: " << Error::ToString(result));
        } else {
            const Enumeration enumeration(*enumDelete_, store_.get(), handle);
            while (!boost::this_thread::interruption_requested()) {
                QuarData* data = nullptr;
                if ((*enumNext_)(handle, &data) != Error::None || !data) break;
                ++count;
                (*releaseData_)(store_.get(), data);
            }
        }
    } catch (const std::exception&) {
        CORVANE_LOG(Component, Logger::LevelError, DiagnosticText());
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"TotalRecordsCount=" << count);
    signals_->RaiseTotalRecordsCount(count);
}

}  // namespace Detail
}  // namespace CorvaneQuarantine
