#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct soap;

// The one client layer every web service of the suite goes through. A wrapper makes its generated proxy on the
// heap, hands it to a Call before sending, and lets the Call judge the result:
//
//     auto proxy = std::make_unique<NoticeService::NoticesServiceSoapProxy>();
//     Platform::Soap::Call call(proxy.get(), "notices", cancel);
//     if (!call.Ready()) return ...;                              // refused endpoint or cancelled
//     const int result = call.Finish(proxy->GetNotice(call.Endpoint(), nullptr, ...));
//
// Nothing here logs a request or answer body, a header value or the user-info part of an endpoint: the bodies
// carry e-mail addresses, the recovery PIN and the feedback form.
namespace Platform::Soap {

// The error a call gives when it was cancelled (Canceller::Cancel) or its endpoint was refused.
constexpr int Cancelled = 1000;
constexpr int EndpointRefused = 1001;
// The endpoint's host is under .invalid (the build's defaults): the service is not configured, nothing is sent.
// Not a failure of the call: wrappers log it below 4000.
constexpr int NotConfigured = 1002;

constexpr std::size_t DefaultAnswerCap = 1024 * 1024;

// What the settings file says for one service.
struct ServiceSettings {
    std::string endpoint;
    std::chrono::seconds connectTimeout{10};
    std::chrono::seconds stallTimeout{30};     // sending or receiving without progress
    std::chrono::seconds exchangeTimeout{60};  // the whole exchange
    std::string tlsAnchor = "/etc/ssl/certs/ca-certificates.crt";
};

// The settings file: $CORVANE_WEB_SERVICES, else WebServices.json beside the program. Read at every call. A file
// that is a link, larger than 64 KiB, writable by group or others, or owned by anyone but root or the process's
// user is ignored (the build's defaults apply, whose hosts are under .invalid). Sets `problem` to a line for the
// log when the file was ignored or unreadable.
ServiceSettings ReadSettings(const std::string& service, std::string* problem = nullptr);
// The settings file in use.
std::string SettingsPath();

// An endpoint as the one parser of this layer read it. The runtime is handed `url`, rebuilt from these parts, so
// it connects to the host that was checked and not to what its own reading of the text would find.
struct Endpoint {
    std::string scheme;  // "http" or "https"
    std::string host;    // lowercase; an IPv6 literal without its brackets
    int port = 0;        // the scheme's default when the text names none
    std::string url;     // scheme://host[:port]/path[?query], "@" in the path and query percent-encoded
};

// Reads an endpoint. Nothing (and `problem` says why) for anything but an http or https URL with a host, and for
// what a reader and a client could take for different hosts: user-info (even empty), a percent-encoded or
// trailing-dot host, an IPv6 zone, a fragment, spaces or control characters.
std::optional<Endpoint> ParseEndpoint(const std::string& text, std::string* problem = nullptr);

// Whether the endpoint's host lies under .invalid, which never resolves: the build's default endpoints.
bool EndpointNotConfigured(const std::string& endpoint);

// Whether an endpoint may be called: it parses, and is https anywhere or plain http on a loopback host
// (127.0.0.0/8, ::1, localhost).
bool EndpointAllowed(const std::string& endpoint);

// Text from a server made fit for the log: control characters removed, cut to `limit` characters.
std::string LogSafe(const std::string& text, std::size_t limit = 200);

// Ends a call in progress from another thread. One per module, shared by its calls; Cancel is final.
// Thread safety: every member may be called from any thread; the recorded socket is guarded by a mutex.
class Canceller {
  public:
    void Cancel();
    bool IsCancelled() const;

  private:
    friend class Call;
    // Record and forget a connected socket of a call in progress. Record returns false when already cancelled.
    bool Record(int socket);
    void Forget(int socket);

    mutable std::mutex mutex_;
    bool cancelled_ = false;
    int socket_ = -1;
};

// Per-call options a wrapper may set.
struct CallOptions {
    std::size_t answerCap = DefaultAnswerCap;  // bounds the inflated size of the answer
};

// Prepares one call on a context and judges its result. Use from one thread; the context outlives it.
class Call {
  public:
    Call(soap* context, const std::string& service, std::shared_ptr<Canceller> canceller,
         const CallOptions& options = CallOptions());
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // False when the call must not be made: the endpoint is refused, TLS cannot be set up, or the call was
    // cancelled. Error() then says why.
    bool Ready() const { return ready_; }
    const char* Endpoint() const { return endpoint_.c_str(); }

    // Turns the proxy's result into the call's: Cancelled when cancelled meanwhile, else the runtime's error.
    int Finish(int result);
    int Error() const { return error_; }
    // A line for the log at 4000 when the call failed: the error number and the fault text (log-safe), or what
    // refused the call; never a body, a header or the endpoint's user-info. Empty after success.
    const std::string& Failure() const { return failure_; }
    // Lines the settings produced (an ignored file); empty when none.
    const std::string& SettingsProblem() const { return settingsProblem_; }

  private:
    static int OpenHook(soap* context, const char* endpoint, const char* host, int port);
    static int CloseHook(soap* context);
    static int ParseHeaderHook(soap* context, const char* key, const char* value);

    soap* context_;
    std::shared_ptr<Canceller> canceller_;
    std::string endpoint_;
    bool ready_ = false;
    int error_ = 0;
    std::string failure_;
    std::string settingsProblem_;
    int (*originalOpen_)(soap*, const char*, const char*, int) = nullptr;
    int (*originalClose_)(soap*) = nullptr;
    int (*originalParseHeader_)(soap*, const char*, const char*) = nullptr;
    void* originalUser_ = nullptr;
    int socket_ = -1;
    // The host and port the endpoint was checked for; a connection anywhere else is refused.
    std::string checkedHost_;
    int checkedPort_ = 0;
    bool connectRefused_ = false;
    bool announcedOverCap_ = false;
};

}  // namespace Platform::Soap
