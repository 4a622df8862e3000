/*
 * Prepares a gSOAP context for one web-service call, restricts where it may connect, and turns the
 * outcome into an error number and a log line. The Call constructor reads the settings, checks the
 * endpoint with libcurl's URL parser and puts its hooks on the context; the proxy's request then
 * runs through those hooks, and Finish judges its result. The hooks find their Call through the
 * context's user pointer, so the Call must stay alive during the request. A Canceller keeps a
 * cancelled flag and a socket under one mutex, which lets another thread end a blocked call.
 */
#include "PlatformSoap/Soap.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <curl/curl.h>
#include <stdsoap2.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace Platform::Soap {

namespace {

constexpr std::size_t MaximumSettingsSize = 64 * 1024;
// Deep nesting and long lists are not what any of the suite's services answers; the runtime's defaults allow far
// more.
constexpr unsigned MaximumNesting = 32;
constexpr std::size_t MaximumOccurrences = 1000;

// The host lies under .invalid, so a Call left with this default stops with NotConfigured before
// any TLS setup.
std::string DefaultEndpoint(const std::string& service) {
    // The build writes the same kind of endpoint for every service: nothing leaves the machine until the packaging
    // names real hosts.
    return "https://webservices.corvane.invalid/" + service;
}

// Returns the content, or nothing when the defaults are to apply; a missing file leaves the
// problem text untouched. The checks use the open descriptor and not the path, so the file checked
// is the file read even if the path is replaced meanwhile.
std::optional<std::string> ReadSettingsFile(const std::string& path, std::string& problem) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a link. O_NONBLOCK keeps a
    // FIFO at this path from blocking the open until a writer comes; the regular-file check then
    // turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No file at all is an installation without settings: the defaults, silently.
        if (errno != ENOENT)
            problem = "The web-service settings file cannot be opened (error " + std::to_string(errno) +
                      "); the defaults apply.";
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> content;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = "The web-service settings file is not a regular file; the defaults apply.";
    } else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // Mode 0664 ends here through its group bit; 0644 passes.
        problem = "The web-service settings file may be written by others; the defaults apply.";
    } else if (status.st_uid != 0 && status.st_uid != ::geteuid()) {
        problem = "The web-service settings file belongs to another user; the defaults apply.";
    } else if (static_cast<std::size_t>(status.st_size) > MaximumSettingsSize) {
        problem = "The web-service settings file is larger than 64 KiB; the defaults apply.";
    } else {
        // One byte over the limit exposes a file that grew after fstat: 65536 bytes are accepted,
        // and a 65537th makes length exceed the maximum.
        std::string text(MaximumSettingsSize + 1, '\0');
        std::size_t length = 0;
        ssize_t got = 0;
        // A read may deliver less than asked, so this goes on until the end of the file, an error
        // or a full buffer.
        while (length < text.size() && (got = ::read(fd, text.data() + length, text.size() - length)) > 0)
            length += static_cast<std::size_t>(got);
        if (got < 0 || length > MaximumSettingsSize)
            problem = "The web-service settings file cannot be read; the defaults apply.";
        else
            content = text.substr(0, length);
    }
    ::close(fd);
    return content;
}

// Leaves the value alone when the entry is missing, no integer or outside 1 to 3600, so the
// default stands. The lower bound matters because gSOAP takes 0 as no timeout and a negative
// number as microseconds.
void ReadSeconds(const nlohmann::json& entry, const char* name, std::chrono::seconds& value) {
    const auto found = entry.find(name);
    if (found != entry.end() && found->is_number_integer()) {
        const auto seconds = found->get<long long>();
        if (seconds > 0 && seconds <= 3600) value = std::chrono::seconds(seconds);
    }
}

// The unsigned char parameter is needed because tolower is undefined for negative values, which
// plain char can give for bytes from 0x80 up.
std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// One URL handle of the runtime's parser, released with its scope.
struct UrlHandle {
    // curl_url gives null when memory runs out; ReadUrl tests for that before the handle is used.
    UrlHandle() : url(::curl_url()) {}
    ~UrlHandle() { ::curl_url_cleanup(url); }
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;

    // The part, or nothing when the URL has none.
    std::optional<std::string> Part(CURLUPart part, unsigned flags = 0) const {
        char* text = nullptr;
        // A part the URL lacks is reported as an error code, so absence and failure both come back
        // as nothing.
        if (::curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
        std::string value(text);
        ::curl_free(text);
        return value;
    }

    CURLU* url;
};

// Reads an endpoint into the handle, before this layer's own refusals; false (and why) when it is no URL at all.
bool ReadUrl(const std::string& text, UrlHandle& handle, std::string& problem) {
    if (!handle.url) {
        problem = "no memory to read the endpoint";
        return false;
    }
    for (const char c : text) {
        // Without the cast, a byte such as 0xC3 could be negative and pass for a control
        // character. An embedded NUL is caught here too; c_str() below would end the text at it.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            problem = "the endpoint holds a space or a control character";
            return false;
        }
    }
    // Only the form a reader of the settings file takes for a URL: the parser would also mend "http:/host".
    const std::size_t colon = text.find(':');
    // For "http:/host" the colon is at 4 and the three characters from there are ":/h", so it is
    // refused. A text that ends at the colon merely compares unequal.
    if (colon == std::string::npos || text.compare(colon, 3, "://") != 0) {
        problem = "the endpoint is no URL";
        return false;
    }
    if (::curl_url_set(handle.url, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        problem = "the endpoint is no URL";
        return false;
    }
    return true;
}

// "@" is what a client's own reading of a URL takes for the end of user-info; the path and query keep their meaning
// with it percent-encoded.
std::string EncodeAt(const std::string& text) {
    // Turns "/a@b" into "/a%40b"; percent sequences already present stay as they are.
    std::string encoded;
    for (const char c : text) encoded += c == '@' ? std::string("%40") : std::string(1, c);
    return encoded;
}

// Expects the host as ParseEndpoint leaves it, lowercase and without brackets. No name is
// resolved: apart from "localhost", only a literal address can pass.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

int ToSeconds(std::chrono::seconds value) { return static_cast<int>(value.count()); }

}  // namespace

// An empty environment variable counts as unset. When the program's own path cannot be read the
// result is an empty path, which open reports as a missing file, so the defaults apply silently.
std::string SettingsPath() {
    if (const char* file = std::getenv("CORVANE_WEB_SERVICES"); file && *file) return file;
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0) return std::string();
    // readlink returns a length and writes no terminator, so the buffer has to be cut to it.
    self.resize(static_cast<std::size_t>(length));
    // The +1 keeps the slash: /opt/suite/agent gives /opt/suite/WebServices.json.
    return self.substr(0, self.rfind('/') + 1) + "WebServices.json";
}

// Starts from the built-in values and overrides them field by field, so an entry may name just
// what differs. The endpoint is taken over unchecked; the Call constructor judges it.
ServiceSettings ReadSettings(const std::string& service, std::string* problem) {
    ServiceSettings settings;
    settings.endpoint = DefaultEndpoint(service);
    if (service == "malware_urls") {
        // The answer holds a whole list of changes (up to 64 MiB): far longer than the other services' minute.
        settings.endpoint = "https://malwareurls.corvane.invalid/malwareurls.asmx";
        settings.exchangeTimeout = std::chrono::minutes(10);
    }
    std::string trouble;
    const auto text = ReadSettingsFile(SettingsPath(), trouble);
    if (text) {
        // With exceptions off, broken JSON yields a discarded value, which is no object and so
        // gets the same message as a list or a number.
        const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
        if (!document.is_object()) {
            trouble = "The web-service settings file is not a JSON object; the defaults apply.";
        } else {
            // The anchor sits at the top level of the document and applies to every service,
            // unlike the fields read from the service's own entry.
            const auto anchor = document.find("tls_anchor");
            if (anchor != document.end() && anchor->is_string() && !anchor->get<std::string>().empty())
                settings.tlsAnchor = anchor->get<std::string>();
            const auto entry = document.find(service);
            if (entry != document.end() && entry->is_object()) {
                const auto endpoint = entry->find("endpoint");
                if (endpoint != entry->end() && endpoint->is_string()) settings.endpoint = endpoint->get<std::string>();
                ReadSeconds(*entry, "connect_timeout", settings.connectTimeout);
                ReadSeconds(*entry, "stall_timeout", settings.stallTimeout);
                ReadSeconds(*entry, "exchange_timeout", settings.exchangeTimeout);
            }
        }
    }
    // Written on success as well, so a text left from an earlier read is cleared.
    if (problem) *problem = trouble;
    return settings;
}

// Refuses on the first rule broken and sets the problem text only then. The URL is put together
// from the parsed parts at the end, so a part added to it needs its own check before that point.
std::optional<Endpoint> ParseEndpoint(const std::string& text, std::string* problem) {
    std::string why;
    const auto refuse = [&](const char* reason) -> std::optional<Endpoint> {
        if (problem) *problem = reason;
        return std::nullopt;
    };
    UrlHandle handle;
    if (!ReadUrl(text, handle, why)) {
        if (problem) *problem = why;
        return std::nullopt;
    }
    Endpoint endpoint;
    endpoint.scheme = Lowercase(handle.Part(CURLUPART_SCHEME).value_or(std::string()));
    if (endpoint.scheme != "http" && endpoint.scheme != "https")
        return refuse("the endpoint is neither http nor https");
    // User-info is refused whole, even empty: clients disagree on where it ends ("@" in the path), and a password
    // in a settings file is no way to keep one.
    if (handle.Part(CURLUPART_USER) || handle.Part(CURLUPART_PASSWORD) || handle.Part(CURLUPART_OPTIONS))
        return refuse("the endpoint holds user-info");
    if (handle.Part(CURLUPART_FRAGMENT)) return refuse("the endpoint holds a fragment");
    if (handle.Part(CURLUPART_ZONEID)) return refuse("the endpoint names an IPv6 zone");
    // The parser decodes a percent-encoded host, which no reader of the file decodes in his head.
    const std::size_t authority = text.find("://") + 3;
    // Searches the text as written, because curl hands out the host already decoded: "a%62c" would
    // come back as "abc". With https the authority starts at 8; when no delimiter follows, the
    // count stays large enough to take the rest.
    const std::string written = text.substr(authority, text.find_first_of("/?#", authority) - authority);
    if (written.find('%') != std::string::npos) return refuse("the endpoint's host is percent-encoded");

    std::string host = Lowercase(handle.Part(CURLUPART_HOST).value_or(std::string()));
    // curl keeps the brackets of an IPv6 literal. They come off for the address checks, and the
    // flag puts them back into the URL.
    const bool literal6 = host.size() > 2 && host.front() == '[' && host.back() == ']';
    if (literal6) host = host.substr(1, host.size() - 2);
    if (host.empty()) return refuse("the endpoint names no host");
    // "localhost." is not what /etc/hosts names: the resolver asks the network for it.
    if (host.back() == '.') return refuse("the endpoint's host ends in a dot");
    for (const char c : host)
        if (static_cast<unsigned char>(c) >= 0x80) return refuse("the endpoint's host is not plain ASCII");
    endpoint.host = host;

    // The first query tells whether the text names a port, which decides if the URL shows one; the
    // second fills in the scheme's default, 443 for https.
    const auto port = handle.Part(CURLUPART_PORT);
    const auto effective = handle.Part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    endpoint.port = effective ? std::atoi(effective->c_str()) : 0;
    if (endpoint.port <= 0 || endpoint.port > 65535) return refuse("the endpoint's port is out of range");

    endpoint.url = endpoint.scheme + "://" + (literal6 ? "[" + host + "]" : host);
    if (port) endpoint.url += ":" + *port;
    endpoint.url += EncodeAt(handle.Part(CURLUPART_PATH).value_or("/"));
    if (const auto query = handle.Part(CURLUPART_QUERY)) endpoint.url += "?" + EncodeAt(*query);
    return endpoint;
}

// Works on the text before ParseEndpoint's refusals, so a host under .invalid with a trailing dot
// still counts as not configured. Text that is no URL gives false and is left for ParseEndpoint to
// refuse.
bool EndpointNotConfigured(const std::string& endpoint) {
    UrlHandle handle;
    std::string problem;
    if (!ReadUrl(endpoint, handle, problem)) return false;
    std::string host = Lowercase(handle.Part(CURLUPART_HOST).value_or(std::string()));
    while (!host.empty() && host.back() == '.') host.pop_back();
    // ".invalid" has eight characters, so a longer host must end in it, dot included: "a.invalid"
    // matches and "notinvalid" does not.
    return host == "invalid" || (host.size() > 8 && host.compare(host.size() - 8, 8, ".invalid") == 0);
}

// The Call constructor applies the same rule itself, because it also needs the parsed parts and
// the reason; a change here has to be made there too.
bool EndpointAllowed(const std::string& endpoint) {
    const std::optional<Endpoint> parsed = ParseEndpoint(endpoint);
    if (!parsed) return false;
    return parsed->scheme == "https" || IsLoopbackHost(parsed->host);
}

// Dropped characters do not use up the limit: with a limit of 3, "a", a newline and "bcd" give
// "abc".
std::string LogSafe(const std::string& text, std::size_t limit) {
    std::string safe;
    for (const char c : text) {
        if (safe.size() >= limit) break;
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) safe += c;
    }
    return safe;
}

// Flag and socket change under the lock that Record takes, so a connection made at the same moment
// is either shut down here or turned away by Record.
void Canceller::Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    // Shutting the socket down (not closing it) wakes the blocked call and leaves the descriptor to its owner.
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

bool Canceller::IsCancelled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

// False leaves the socket unrecorded, and the caller has to shut it down itself.
bool Canceller::Record(int socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) return false;
    socket_ = socket;
    return true;
}

// Clears the record only if it still names this socket, so another socket recorded since stays
// within reach of Cancel.
void Canceller::Forget(int socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (socket_ == socket) socket_ = -1;
}

// The hooks go on before the first early return, so the destructor can restore them whatever
// happened. Ready stays false unless every step succeeds.
Call::Call(soap* context, const std::string& service, std::shared_ptr<Canceller> canceller, const CallOptions& options)
    : context_(context), canceller_(std::move(canceller)) {
    if (!canceller_) canceller_ = std::make_shared<Canceller>();
    const ServiceSettings settings = ReadSettings(service, &settingsProblem_);
    endpoint_ = settings.endpoint;

    context_->connect_timeout = ToSeconds(settings.connectTimeout);
    context_->send_timeout = ToSeconds(settings.stallTimeout);
    context_->recv_timeout = ToSeconds(settings.stallTimeout);
    context_->transfer_timeout = ToSeconds(settings.exchangeTimeout);
    // ParseHeaderHook compares the announced length with this same field, and Finish names it in
    // the failure line.
    context_->recv_maxlength = options.answerCap;
    context_->maxlevel = MaximumNesting;
    context_->maxoccurs = MaximumOccurrences;
    context_->connect_retry = 0;
    // Sending on a connection that is already shut down, as after Cancel, would otherwise raise
    // SIGPIPE and by default end the process.
    context_->socket_flags = MSG_NOSIGNAL;

    originalOpen_ = context_->fopen;
    originalClose_ = context_->fclose;
    originalParseHeader_ = context_->fparsehdr;
    originalUser_ = context_->user;
    // The hooks are static and reach this object only through the user pointer, so nothing else
    // may change it during the call.
    context_->user = this;
    context_->fopen = &Call::OpenHook;
    context_->fclose = &Call::CloseHook;
    context_->fparsehdr = &Call::ParseHeaderHook;

    if (canceller_->IsCancelled()) {
        error_ = Cancelled;
        failure_ = "The call was cancelled before it started.";
        return;
    }
    // Has to come before ParseEndpoint's verdict, so that an unconfigured service is not reported
    // as a refused endpoint.
    if (EndpointNotConfigured(endpoint_)) {
        error_ = NotConfigured;
        failure_ = "The endpoint of " + service + " is not configured (a host under .invalid).";
        return;
    }
    std::string problem;
    // The type needs its full name because the member function Endpoint hides it inside this
    // class.
    const std::optional<Platform::Soap::Endpoint> parsed = ParseEndpoint(endpoint_, &problem);
    if (!parsed || (parsed->scheme == "http" && !IsLoopbackHost(parsed->host))) {
        error_ = EndpointRefused;
        failure_ = "The endpoint of " + service +
                   " is refused: " + (parsed ? std::string("plain http is only for a loopback host") : problem) + ".";
        return;
    }
    // Until here the member holds the raw settings text, which may carry user-info; that is why
    // the failure lines above name the service instead.
    endpoint_ = parsed->url;
    checkedHost_ = parsed->host;
    checkedPort_ = parsed->port;
    if (parsed->scheme == "https") {
        static std::once_flag initialised;
        // The OpenSSL setup is process-wide, while Calls may be constructed on several threads at
        // once.
        std::call_once(initialised, [] { soap_ssl_init(); });
        // The default mode requires the server to authenticate itself against the given CA file;
        // the null arguments mean no client key or password is offered.
        if (soap_ssl_client_context(context_, SOAP_SSL_DEFAULT, nullptr, nullptr, settings.tlsAnchor.c_str(), nullptr,
                                    nullptr) != SOAP_OK) {
            error_ = context_->error;
            failure_ = "TLS cannot be set up for " + service + " (error " + std::to_string(error_) + ").";
            return;
        }
    }
    ready_ = true;
}

// Puts the context back as it was found, so hooks run later do not follow a user pointer to a
// destroyed Call.
Call::~Call() {
    context_->fopen = originalOpen_;
    context_->fclose = originalClose_;
    context_->fparsehdr = originalParseHeader_;
    context_->user = originalUser_;
}

// Runs when gSOAP opens a connection. An invalid socket together with the error set on the context
// makes the request fail before anything is sent.
int Call::OpenHook(soap* context, const char* endpoint, const char* host, int port) {
    Call* self = static_cast<Call*>(context->user);
    if (self->canceller_->IsCancelled()) {
        context->error = SOAP_TCP_ERROR;
        return SOAP_INVALID_SOCKET;
    }
    // The runtime reads the endpoint again its own way; it connects only where the check was made for.
    std::string target = Lowercase(host ? host : "");
    // The checked host was stored without brackets, so they are removed here before comparing.
    if (target.size() > 2 && target.front() == '[' && target.back() == ']')
        target = target.substr(1, target.size() - 2);
    if (target != self->checkedHost_ || port != self->checkedPort_) {
        // The error below is the same as for a cancelled call, so this flag is what lets Finish
        // tell the two apart.
        self->connectRefused_ = true;
        context->error = SOAP_TCP_ERROR;
        return SOAP_INVALID_SOCKET;
    }
    const int socket = self->originalOpen_(context, endpoint, host, port);
    if (soap_valid_socket(socket)) {
        // A cancel that came while connecting found no socket to shut down, so it is done here.
        // The socket is still returned, which leaves closing it to the runtime.
        if (!self->canceller_->Record(socket)) ::shutdown(socket, SHUT_RDWR);
        self->socket_ = socket;
    }
    return socket;
}

int Call::CloseHook(soap* context) {
    Call* self = static_cast<Call*>(context->user);
    if (self->socket_ >= 0) {
        // Must precede the close: afterwards the descriptor number can be reused at once, and a
        // Cancel would shut down an unrelated socket.
        self->canceller_->Forget(self->socket_);
        self->socket_ = -1;
    }
    return self->originalClose_(context);
}

// Runs for each header line of the answer and passes on to the runtime's own handler whatever it
// does not refuse.
int Call::ParseHeaderHook(soap* context, const char* key, const char* value) {
    Call* self = static_cast<Call*>(context->user);
    // An answer that says in its head it is longer than the cap fails before its body is read. Read up to the cap,
    // it would be parsed for nothing: a 64 MiB base64 body took a second on a quiet machine and over a minute on
    // two busy processors.
    if (context->recv_maxlength > 0 && key && value && ::strcasecmp(key, "Content-Length") == 0) {
        char* end = nullptr;
        // strtoull reports overflow only through errno, which it never resets, so an old value
        // would look like a failure.
        errno = 0;
        const unsigned long long length = std::strtoull(value, &end, 10);
        // With the default cap of 1048576, that length passes and 1048577 is refused. A value
        // without digits is left to the runtime.
        if (end != value && errno == 0 && length > context->recv_maxlength) {
            self->announcedOverCap_ = true;
            return SOAP_LENGTH;
        }
    }
    return self->originalParseHeader_(context, key, value);
}

// The order of the tests matters: a cancel, a refused connection and an oversized answer all
// surface as runtime errors, so the specific causes come before the general one. A Call that was
// never ready keeps the error from its constructor.
int Call::Finish(int result) {
    if (!ready_) return error_;
    // An answer that arrived whole before the cancel took effect still counts as a success.
    if (canceller_->IsCancelled() && result != SOAP_OK) {
        error_ = Cancelled;
        failure_ = "The call was cancelled.";
        return error_;
    }
    if (connectRefused_) {
        error_ = EndpointRefused;
        failure_ = "The web service client read the endpoint for another host than the one checked; nothing was sent.";
        return error_;
    }
    if (announcedOverCap_ && result != SOAP_OK) {
        error_ = SOAP_LENGTH;
        failure_ = "The answer's head named a length over the limit of " + std::to_string(context_->recv_maxlength) +
                   " bytes; its body was not read.";
        return error_;
    }
    error_ = result;
    failure_.clear();
    if (result != SOAP_OK) {
        failure_ = "The web service call failed with error " + std::to_string(result);
        // Fault text is fetched only for a SOAP fault. It can come from the server, so it goes
        // through LogSafe and is cut to 200 characters.
        if (context_->error == SOAP_FAULT || result == SOAP_FAULT) {
            const char* text = soap_fault_string(context_);
            if (text) failure_ += ": " + LogSafe(text);
        }
        failure_ += ".";
    }
    return error_;
}

}  // namespace Platform::Soap
