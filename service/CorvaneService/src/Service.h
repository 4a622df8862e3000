#pragma once

#include "PlatformServiceManager/ServiceStatus.h"
#include "PlatformServiceManager/StatusHandle.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The one service object of the process: it runs the service kernel between the start and the stop of the
// service and reports the service's states.
//
// Threads: the dispatching (main) thread delivers the stop and shutdown controls; the service thread runs
// ServiceMain and Start and is the only one that acquires and releases the kernel; a kernel thread raises the
// kernel's stop request. The stop event is the only hand-over between them. statusMutex_ guards the status record
// the check-point counter and the stop claim and keeps reports in the order they were made.
class Service {
  public:
    explicit Service(const std::wstring& name);
    virtual ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The object the static callbacks reach; set by the entry point while the dispatcher runs.
    static void SetInstance(Service* service);

    static void ServiceMain();
    static void ControlHandler(std::uint32_t control);
    static void Start();
    static void Stop();
    static void Shutdown();
    static void ServiceStatus(std::uint32_t state);

    // What the process returns: 0 after a run that started and stopped as asked, 1 after a failure.
    int ExitCode() const;

    const std::wstring& Name() const { return name_; }

  private:
    class StopEvent {
      public:
        void Set();
        void Wait();

      private:
        std::mutex mutex_;
        std::condition_variable signalled_;
        bool set_ = false;
    };

    // Called on the kernel thread that raises the kernel's stop request.
    struct StopRequest {
        Service* service;
        void operator()() const;
    };

    // Claims the stop for the caller: false when a stop or shutdown is already under way.
    static bool ClaimStop();

    static Service* instance_;

    const std::wstring name_;
    mutable std::mutex statusMutex_;
    Platform::ServiceManager::ServiceStatus status_;
    std::uint32_t checkPoint_ = 1;
    bool failed_ = false;
    // Set by the first of the stop control, the shutdown control and the kernel's stop request; the others then
    // have nothing left to do.
    bool stopping_ = false;
    std::shared_ptr<Platform::ServiceManager::StatusHandle> statusHandle_;
    StopEvent stopEvent_;
};
