// The web-service replies as the modules' clients read them: the HTTP answer and the SOAP envelope of each service,
// decoded by the generated code into the reply's records. The first byte picks the service; the rest is what the
// server sends. The reply is fed to the client in place of its socket, so nothing is sent anywhere.

#include "MalwareUrlsMalwareUrlsServiceSoapProxy.h"
#include "NoticeServiceNoticesServiceSoapProxy.h"
#include "PromoServiceAdsServiceSoapProxy.h"
#include "VersionServiceVersionServiceSoapProxy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Feed {
    const char* data;
    std::size_t size;
    std::size_t at;
};

std::size_t Receive(struct soap* context, char* buffer, std::size_t length) {
    auto* feed = static_cast<Feed*>(context->user);
    const std::size_t n = std::min(length, feed->size - feed->at);
    std::memcpy(buffer, feed->data + feed->at, n);
    feed->at += n;
    return n;
}

// Reads the reply of one operation of the proxy, then lets everything it made go.
template <class Proxy, class Response, class Read>
void ReadReply(Feed& feed, Read read) {
    Proxy proxy;
    proxy.user = &feed;
    proxy.frecv = &Receive;
    Response response;
    read(proxy, response);
    static const bool verbose = std::getenv("CORVANE_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "soap error %d\n", proxy.error);
    proxy.destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Feed feed{reinterpret_cast<const char*>(data) + 1, size - 1, 0};
    switch (data[0] % 5) {
        case 0:
            ReadReply<NoticeService::NoticesServiceSoapProxy, NoticeService::_ns__GetNoticeResponse>(
                feed, [](auto& proxy, auto& response) { proxy.recv_GetNotice(response); });
            break;
        case 1:
            ReadReply<PromoService::AdsServiceSoapProxy, PromoService::_ns__GetPromotionResponse>(
                feed, [](auto& proxy, auto& response) { proxy.recv_GetPromotion(response); });
            break;
        case 2:
            ReadReply<VersionService::VersionServiceSoapProxy, VersionService::_tempuri__GetVersionInfoResponse>(
                feed, [](auto& proxy, auto& response) { proxy.recv_GetVersionInfo(response); });
            break;
        case 3:
            ReadReply<MalwareUrls::MalwareUrlsServiceSoapProxy,
                      MalwareUrls::_tempuri__GetZippedMalwareUrlsDefferedResponse>(
                feed, [](auto& proxy, auto& response) { proxy.recv_GetZippedMalwareUrlsDeffered(response); });
            break;
        default:
            ReadReply<MalwareUrls::MalwareUrlsServiceSoapProxy, MalwareUrls::_tempuri__GetMalwareUrlsResponse>(
                feed, [](auto& proxy, auto& response) { proxy.recv_GetMalwareUrls(response); });
    }
    return 0;
}
