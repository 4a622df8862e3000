/*
 * Fetches one URL at a time over a libcurl easy handle and turns the outcome into a single status
 * number. The constructor sets the options shared by all requests, and Get adds the URL and a Call
 * on its own stack. During curl_easy_perform libcurl hands that Call back to Write, which feeds
 * the receiver, and to Progress, which ends the transfer once the stop or cancel flag is set.
 * IsTransient reads the resulting number backwards, into an HTTP status or a libcurl code.
 */
#include "Transfer.h"

#include "VendorSdk/UpdateService.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

namespace UpdateService {

namespace {

struct Call {
    const Transfer::Receiver* receiver;
    const std::atomic<bool>* stop;
    const std::atomic<bool>* cancel;
    std::int32_t receiverStatus = 0;

    bool Ended() const { return stop->load() || (cancel && cancel->load()); }
};

std::size_t Write(char* bytes, std::size_t size, std::size_t count, void* context) {
    Call& call = *static_cast<Call*>(context);
    const std::size_t total = size * count;
    if (call.Ended()) {
        // Returning 0 for a non-empty block makes libcurl fail with CURLE_WRITE_ERROR.
        call.receiverStatus = BD_UPD_STOPPED;
        return 0;
    }
    call.receiverStatus = (*call.receiver)(bytes, total);
    return call.receiverStatus == 0 ? total : 0;
}

int Progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Call*>(context)->Ended() ? 1 : 0;
}

}  // namespace

Transfer::Transfer(long connectTimeoutSeconds, long ioTimeoutSeconds, const std::atomic<bool>& stop,
                   const std::atomic<bool>* cancel)
    : handle_(nullptr), stop_(stop), cancel_(cancel) {
    // Once per process, before the first handle; never undone, as other users of libcurl in the process may
    // still hold handles.
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    // The destructor does not run when a constructor throws, but there is no handle to free at
    // this point.
    if (!curl) throw std::runtime_error("curl_easy_init failed");
    handle_ = curl;
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    // Time-outs through signals would reach other threads of the process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    // Below 1 byte per second for ioTimeoutSeconds ends the transfer with
    // CURLE_OPERATION_TIMEDOUT; a slow but moving transfer goes on.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, ioTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
}

Transfer::~Transfer() { curl_easy_cleanup(static_cast<CURL*>(handle_)); }

std::int32_t Transfer::Get(const std::string& url, const Receiver& receiver) {
    CURL* curl = static_cast<CURL*>(handle_);
    Call call{&receiver, &stop_, cancel_};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The handle keeps this stack address after Get returns, so both pointers must be set anew
    // before each perform.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &call);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &call);
    const CURLcode code = curl_easy_perform(curl);
    // Checked before the libcurl code, because an abort through Progress or Write would otherwise
    // be reported as a transport error.
    if (stop_.load() || (cancel_ && cancel_->load())) return BD_UPD_STOPPED;
    if (code == CURLE_WRITE_ERROR && call.receiverStatus != 0) return call.receiverStatus;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // CURLOPT_FAILONERROR gives this code for statuses from 400 up: 404 becomes -20404.
    if (code == CURLE_HTTP_RETURNED_ERROR) return BD_UPD_ERROR_HTTP_BASE - static_cast<std::int32_t>(status);
    if (code != CURLE_OK) return BD_UPD_ERROR_TRANSPORT_BASE - static_cast<std::int32_t>(code);
    // Successful answers other than 200 end here, so a 204 gives -20204.
    if (status != 200) return BD_UPD_ERROR_HTTP_BASE - static_cast<std::int32_t>(status);
    return 0;
}

bool Transfer::IsTransient(std::int32_t status) {
    // HTTP 500 to 599, that is -20500 down to -20599.
    if (status <= BD_UPD_ERROR_HTTP_BASE - 500 && status > BD_UPD_ERROR_HTTP_BASE - 600) return true;
    if (status > BD_UPD_ERROR_HTTP_BASE && status <= BD_UPD_ERROR_TRANSPORT_BASE) {
        // Undoes the subtraction in Get: -10018 gives 18, CURLE_PARTIAL_FILE.
        const std::int32_t code = BD_UPD_ERROR_TRANSPORT_BASE - status;
        return code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
               code == CURLE_OPERATION_TIMEDOUT || code == CURLE_COULDNT_CONNECT || code == CURLE_GOT_NOTHING;
    }
    return false;
}

}  // namespace UpdateService
