#pragma once

#include "UniqueFd.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _GZFLT_FUNCTIONS;

namespace ScanEngine {

// The process groups of the engines' hosts (each host leads one, its workers in it), named to the minifilter the
// engine works with: their opens (the definitions, the members libclamav extracts) are the engine's own and must
// not wait for a scan by the engine, as the service's own opens do not. The minifilter forgets a group once its
// leader has ended, so an ended host is only dropped here: the minifilter is called only when a host starts or a
// minifilter is given.
class TrustedProcesses {
  public:
    static TrustedProcesses& Get();
    void Add(pid_t host);
    void Remove(pid_t host);
    // The minifilter to tell (null: none); it is told every group already there.
    void Minifilter(_GZFLT_FUNCTIONS* functions);

  private:
    std::mutex mutex_;
    std::vector<pid_t> pids_;
    _GZFLT_FUNCTIONS* minifilter_ = nullptr;
};

// The processes that run libclamav for one compiled engine: the engine host program (started fresh, never a
// fork of this multi-threaded process), which compiles the definitions once, and the scanning workers it forks
// on demand, up to one per core (CORVANE_ENGINE_WORKERS). A scan takes an idle worker for its whole call, waiting
// when all are busy. A worker that ends, or sends nothing for longer than the answer bound
// (CORVANE_ENGINE_WORKER_TIMEOUT_MS), is ended and replaced: it costs the object it held. A host that ends is
// started again (compiling again) by the watcher; until one runs, the engine has failed (Failure) and scans get no
// worker.
//
// Threads: mutex_ guards the idle workers, the count, the host and the failure; controlMutex_ serialises the
// exchanges with the host, and is taken before mutex_ when both are held. The watcher thread is started by Start
// and stopped and joined by the destructor; only it replaces the host.
class EngineProcesses {
  public:
    // Starts the host and compiles; a THREAT_SCANNER_* result, with the processes set on 0.
    static std::int32_t Start(const std::string& definitionsFolder, const std::string& extractionFolder,
                              std::unique_ptr<EngineProcesses>& processes);
    // Ends the workers and the host, and waits until they are gone.
    ~EngineProcesses();
    EngineProcesses(const EngineProcesses&) = delete;
    EngineProcesses& operator=(const EngineProcesses&) = delete;

    std::uint32_t SignatureCount() const { return signatureCount_; }
    std::uint32_t ReleaseTime() const { return releaseTime_; }

    struct Worker;
    // One worker, held by one scan call; it goes back to the idle workers, or is ended when it was lost.
    class Lease {
      public:
        Lease() = default;
        Lease(EngineProcesses* owner, std::unique_ptr<Worker> worker);
        ~Lease();
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;

        explicit operator bool() const { return worker_ != nullptr; }
        int Socket() const;
        pid_t Pid() const;
        // The number of the host the worker belongs to.
        std::uint64_t Generation() const;
        // Mirrors the scan's stop request where the worker reads it.
        void SetStop(bool stopped) const;
        // The worker ended or stopped answering: it is let go, ended and not used again. True when its host had
        // ended under it (the engine's failure, not the object's: the engine judges nothing until a host runs
        // again).
        bool Lose();
        // Gives the worker back (or has it ended, when lost) before the lease goes.
        void Release();

      private:
        EngineProcesses* owner_ = nullptr;
        std::unique_ptr<Worker> worker_;
    };
    // An idle worker, or a new one; empty when none can be had (the host is gone, or this is a forked copy of
    // the process that started it).
    Lease Acquire();

    // Why the engine judges nothing now, in the words a user is told ("the scan engine's process ended"); empty
    // while its host runs.
    std::string Failure() const;

    // Counts an object the engine could not judge because it judged nothing (`generation`: the host it was lost
    // with, or the current one when none runs): true for the first of each host's failure, whose line the log gets;
    // the rest are told in one line once the engine judges again. What an ended host had in hand comes back object
    // by object, between answers of that host's and of the next one's: all of it is that one failure.
    bool NoteNotJudged(std::uint64_t generation);
    // An object was judged: tells once how many were not before it.
    void NoteJudged();
    // The current host's number (each host started counts one more).
    std::uint64_t Generation() const;

    // How long a worker may take to send its next message.
    std::chrono::milliseconds AnswerBound() const { return answerBound_; }
    // How long a worker may go on with a scan once its scan was stopped: one object (a large archive's member, a
    // slow read) must not hold the stop, and with it the caller, for the answer bound.
    std::chrono::milliseconds StopBound() const { return stopBound_; }

  private:
    struct Host {
        pid_t pid = -1;
        UniqueFd control;
        UniqueFd pidfd;
    };

    EngineProcesses(std::string definitionsFolder, std::string extractionFolder);
    static std::int32_t StartHost(const std::string& definitionsFolder, const std::string& extractionFolder, Host& host,
                                  std::uint32_t& signatures, std::uint32_t& releaseTime);
    static void EndHost(Host& host);
    std::unique_ptr<Worker> Spawn();
    // Gives a worker back; for a lost one, true when its host had ended under it.
    bool Return(std::unique_ptr<Worker> worker, bool lost);
    bool HostAlive();
    // The host was found ended: the engine has failed until the watcher has started another. Told once.
    void NoteHostEnded();
    // Sets why the engine judges nothing (empty: it runs again) and tells the engine's state when it changed.
    void SetFailure(const std::string& failure);
    // Waits for the host's end, or for the time to try a start again, and starts a new host; until the
    // destructor ends it.
    void Watch();
    void Wake();
    void Restart();

    const std::string definitionsFolder_;
    const std::string extractionFolder_;
    const unsigned forkGeneration_;  // the process's forks when it was made: in a forked copy, another count
    std::size_t limit_ = 1;
    std::chrono::milliseconds answerBound_{180000};
    std::chrono::milliseconds stopBound_{2000};
    std::uint32_t signatureCount_ = 0;
    std::uint32_t releaseTime_ = 0;

    std::mutex controlMutex_;
    mutable std::mutex mutex_;
    std::condition_variable idleOrFree_;
    Host host_;
    std::uint64_t generation_ = 0;  // counts the hosts; a worker of an earlier one is not used again
    bool restarting_ = false;
    std::chrono::steady_clock::time_point nextRestart_{};
    std::string failure_;
    bool ending_ = false;
    UniqueFd wake_;  // an eventfd that wakes the watcher
    std::thread watcher_;
    std::vector<std::unique_ptr<Worker>> idle_;
    std::atomic<std::uint64_t> notJudged_{0};
    std::uint64_t toldLosses_ = 0;  // one more than the newest host whose failure was told
    std::size_t count_ = 0;         // workers alive, idle or leased
    std::size_t waiting_ = 0;       // scans waiting for a worker
};

}  // namespace ScanEngine
