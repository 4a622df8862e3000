#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace UpdateService {

// HTTP GETs over one libcurl handle, so that the files of one database reuse the server's connection. Only
// plain HTTP, also after a redirect, and at most three redirects. A transfer ends early when the stop flag is
// set (checked by libcurl's progress function at least once a second), when the receiver refuses bytes, when
// no connection is made within the connect time-out, or when no byte arrives for the I/O time-out.
//
// One thread uses a Transfer; only the stop flag is shared.
class Transfer {
  public:
    // Takes the bytes as they arrive; a status other than 0 ends the transfer with that status.
    typedef std::function<std::int32_t(const char* bytes, std::size_t size)> Receiver;

    // The transfer also ends (with the stop status) when cancel is set: a sibling transfer of the same download
    // has failed.
    Transfer(long connectTimeoutSeconds, long ioTimeoutSeconds, const std::atomic<bool>& stop,
             const std::atomic<bool>* cancel = nullptr);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // 0 after a complete 200 answer; the stop status, the receiver's status, -10000 minus libcurl's code or
    // -20000 minus the HTTP status otherwise.
    std::int32_t Get(const std::string& url, const Receiver& receiver);

    // Whether a failed status may pass when the same request is made again.
    static bool IsTransient(std::int32_t status);

  private:
    void* handle_;
    const std::atomic<bool>& stop_;
    const std::atomic<bool>* cancel_;
};

}  // namespace UpdateService
