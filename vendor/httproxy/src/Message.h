#pragma once

#include "VendorSdk/HttpProxy.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace HttpProxy {

class ClientConnection;

// One request or response as the message callback sees it: everything the operations of the message table read
// and change. The proxy builds what it sends from it after the callback.
struct Message {
    int32_t kind = BDP_MESSAGE_REQUEST;
    std::string method;                                        // requests
    std::string target;                                        // requests: as received
    int version = 11;                                          // 10 or 11
    int32_t status = 0;                                        // responses
    std::string reason;                                        // responses
    std::vector<std::pair<std::string, std::string>> headers;  // received order and spelling
    std::string body;
    // Whether the body is held in memory (kind 3); false when there is none offered (none, or over the limit).
    bool bodyOffered = false;
    // The body was replaced through the table (entry 17), so the proxy sends the new one.
    bool bodyChanged = false;
    // Responses: the request they answer. Requests: the answer the callback asked for, sent instead of the site's.
    Message* request = nullptr;
    std::unique_ptr<Message> autoResponse;
    std::string destination;  // "address:port"
    // The connection record of entry 18, filled on first use.
    ClientConnection* connection = nullptr;
};

// The operations of the message table, as handed out by BDP_PROXY_INIT_C.
_BdpMessageInterface MessageTable();

// Case-insensitive comparison of header names.
bool SameName(const std::string& a, const char* b);

}  // namespace HttpProxy
