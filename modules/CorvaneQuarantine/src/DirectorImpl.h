#pragma once

#include "CorvaneQuarantine/IDirector.h"
#include "CorvaneQuarantine/IParameters.h"
#include "EntryPoints.h"
#include "SignalsImpl.h"

#include <boost/optional/optional.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneQuarantine {
namespace Detail {

// The quarantine: opens the store in the quarantine folder and runs its long jobs on two workers.
//
// Threads: the kernel's remote-call threads, the scanner's cleaning threads and the kernel's reset call it at
// once; a restore or a delete waits on its caller's thread for its job on worker 1. The store members are written only
// while the constructor runs; the store accepts calls from any thread, so QueryRecords and Add need no lock. Worker 1
// runs restores, deletes and the delete-all, worker 2 the count; each is guarded by its busy flag, set by the operation
// that starts a job and cleared by the job itself as its last step. workersMutex_ guards the two thread objects only
// and is never held while a thread is joined.
//
// Who stops the workers: Stop interrupts them, Join (and the destructor) joins them. Starting a job joins the
// thread of the previous job on that worker, which has already cleared its flag and is ending, so no thread of
// this library is left running unjoined when the library goes. Each pass of a worker holds a reference to the
// director, so the director (and the store library it holds) outlives every job; when a pass drops the last
// reference, the destructor runs on that worker, which hands its own thread to the ThreadReaper rather than join
// or detach itself.
class DirectorImpl : public IDirector {
  public:
    // How a worker thread is started; tests replace it to make the start fail.
    typedef std::function<boost::thread(std::function<void()>)> ThreadStarter;

    static boost::intrusive_ptr<IDirector> Create(const boost::intrusive_ptr<IParameters>& parameters,
                                                  ThreadStarter startThread = ThreadStarter());

    // Opens the store; throws ExceptionHelper::Exception carrying the cause's diagnostic text when it cannot.
    DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters, ThreadStarter startThread);
    ~DirectorImpl() override;

    void DeleteAllRecords(std::uint32_t requester) override;
    void* Handle() override;
    void Stop() override;
    void Join() override;
    boost::intrusive_ptr<ISignals> Signals() override;
    void TotalRecordsCount() override;
    void QueryRecords(std::uint32_t offset, std::uint32_t count,
                      std::vector<boost::intrusive_ptr<IRecord>>& records) override;
    void RestoreRecords(const RestoreRequests& requests) override;
    void DeleteRecords(const std::vector<std::wstring>& ids) override;
    bool Add(const boost::filesystem::path& path, const std::wstring& threatName, std::int32_t objectStatus) override;
    void RestoreRecordsAsCaller(const RestoreRequests& requests, const Caller& caller) override;
    std::int32_t CheckRestore(const std::wstring& id, const std::wstring& destination, const Caller& caller) override;

  private:
    struct Worker {
        boost::thread thread;
        std::atomic_flag busy = ATOMIC_FLAG_INIT;
    };

    void CreateQuarantine();
    void BindEntryPoints();
    void SetQuarantinePath();

    // False when the worker is busy. Throws (with the flag cleared again) when the thread cannot be started.
    // `ended`, when given, runs on the worker after the job, once the flag is clear.
    bool StartJob(Worker& worker, std::function<void()> job, std::function<void()> ended = {});
    // A request the busy worker cannot take: logged and thrown.
    [[noreturn]] static void Busy();
    // The frame of every job: whatever happens, the worker's flag is cleared, then `ended` runs.
    static void RunJob(Worker& worker, const std::function<void()>& job, const std::function<void()>& ended);
    // Runs the job on worker 1 and waits for its end: Busy while another job runs; throws "<what>: <why>" when the
    // job gives why it did not do everything it was asked.
    void RunToEnd(const char* what, std::function<std::string()> job);

    // Each gives why it left something undone, or nothing.
    std::string DeleteAllRecordsJob(std::uint32_t requester);
    std::string DeleteRecordsJob(const std::vector<std::wstring>& ids);
    // The caller is null for the service's own restores.
    std::string RestoreRecordsJob(const RestoreRequests& requests, const boost::optional<Caller>& caller);
    void TotalRecordsCountJob();
    // The records from `offset` on, at most `count`; the store's failure to list them as its error's text, or nothing.
    std::string ReadRecords(std::uint32_t offset, std::uint32_t count,
                            std::vector<boost::intrusive_ptr<IRecord>>& records);
    // Adds the id to the batch; a full batch is raised and emptied.
    void Collect(std::vector<std::wstring>& batch, const std::wstring& id);

    boost::intrusive_ptr<IParameters> parameters_;
    boost::intrusive_ptr<SignalsImpl> signals_;
    // Declared before the store so that it goes after it: the store is released through the library.
    LibraryPtr library_;
    boost::shared_ptr<void> store_;
    boost::optional<QuarSetStringOptionFunction> setStringOption_;
    boost::optional<QuarEnumCreateFunction> enumCreate_;
    boost::optional<QuarEnumDeleteFunction> enumDelete_;
    boost::optional<QuarEnumNextFunction> enumNext_;
    boost::optional<QuarReleaseDataFunction> releaseData_;
    boost::optional<QuarRestoreFileFunction> restoreFile_;
    boost::optional<QuarDeleteAllItemsFunction> deleteAllItems_;
    boost::optional<QuarAddFileFunction> addFile_;
    ThreadStarter startThread_;
    std::mutex workersMutex_;
    Worker worker1_;
    Worker worker2_;
};

}  // namespace Detail
}  // namespace CorvaneQuarantine
