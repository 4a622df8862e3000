#include "Message.h"

#include "ClientConnection.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace HttpProxy {

bool SameName(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

namespace {

Message* Get(_BdpMessage handle) { return static_cast<Message*>(handle); }

void CopyCut(const std::string& text, char* buffer, std::size_t size) {
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

_BdpStatus GetHttpVersion(_BdpMessage handle, int32_t* version) {
    if (!handle || !version) return BDP_INVALID_PARAMETER;
    *version = Get(handle)->version;
    return BDP_SUCCESS;
}

_BdpMessage GetRequest(_BdpMessage handle) {
    if (!handle) return nullptr;
    Message* message = Get(handle);
    return message->kind == BDP_MESSAGE_RESPONSE && message->request ? message->request : message;
}

int32_t GetKind(_BdpMessage handle) { return handle ? Get(handle)->kind : BDP_MESSAGE_REQUEST; }

_BdpStatus GetSummary(_BdpMessage handle, char* buffer) {
    if (!handle || !buffer) return BDP_INVALID_PARAMETER;
    const Message* message = Get(handle);
    const std::string summary = message->kind == BDP_MESSAGE_RESPONSE
                                    ? std::to_string(message->status) + " " + message->reason
                                    : message->method + " " + message->target;
    CopyCut(summary, buffer, 64);
    return BDP_SUCCESS;
}

_BdpStatus GetAttribute(_BdpMessage handle, const char* name, void* value) {
    if (!handle || !name || !value) return BDP_INVALID_PARAMETER;
    Message* message = Get(handle);
    if (std::strcmp(name, "url") == 0) {
        const Message* request = message->kind == BDP_MESSAGE_RESPONSE && message->request ? message->request : message;
        *static_cast<const char**>(value) = request->target.c_str();
    } else if (std::strcmp(name, "status_code") == 0) {
        *static_cast<int32_t*>(value) = message->status;
    } else if (std::strcmp(name, "auto_response") == 0) {
        *static_cast<_BdpMessage*>(value) = message->autoResponse.get();
    } else {
        return BDP_NOT_FOUND;
    }
    return BDP_SUCCESS;
}

_BdpStatus SetAttribute(_BdpMessage handle, const char* name, const void* value) {
    if (!handle || !name || !value) return BDP_INVALID_PARAMETER;
    Message* message = Get(handle);
    if (std::strcmp(name, "version") == 0) {
        const int32_t version = *static_cast<const int32_t*>(value);
        if (version != 0 && version != 1) return BDP_INVALID_PARAMETER;
        message->version = version == 1 ? 11 : 10;
    } else if (std::strcmp(name, "status_code") == 0) {
        const int32_t status = *static_cast<const int32_t*>(value);
        if (status < 100 || status > 999) return BDP_INVALID_PARAMETER;
        message->status = status;
    } else if (std::strcmp(name, "status_reason") == 0) {
        const char* reason = static_cast<const char*>(value);
        if (std::strpbrk(reason, "\r\n")) return BDP_INVALID_PARAMETER;
        message->reason = reason;
    } else if (std::strcmp(name, "auto_response") == 0) {
        if (message->kind != BDP_MESSAGE_REQUEST) return BDP_ACCESS_DENIED;
        const int32_t on = *static_cast<const int32_t*>(value);
        if (on != 0 && on != 1) return BDP_INVALID_PARAMETER;
        if (on == 0) {
            message->autoResponse.reset();
        } else if (!message->autoResponse) {
            auto answer = std::make_unique<Message>();
            answer->kind = BDP_MESSAGE_RESPONSE;
            answer->status = 200;
            answer->reason = "OK";
            answer->request = message;
            answer->destination = message->destination;
            answer->connection = message->connection;
            message->autoResponse = std::move(answer);
        }
    } else {
        return BDP_NOT_FOUND;
    }
    return BDP_SUCCESS;
}

_BdpStatus GetMethod(_BdpMessage handle, const char** method) {
    if (!handle || !method) return BDP_INVALID_PARAMETER;
    const Message* message = Get(handle);
    *method = (message->kind == BDP_MESSAGE_RESPONSE && message->request ? message->request : message)->method.c_str();
    return BDP_SUCCESS;
}

_BdpStatus GetHeaderCount(_BdpMessage handle, uint32_t* count) {
    if (!handle || !count) return BDP_INVALID_PARAMETER;
    *count = static_cast<uint32_t>(Get(handle)->headers.size());
    return BDP_SUCCESS;
}

_BdpStatus GetDestination(_BdpMessage handle, char* buffer) {
    if (!handle || !buffer) return BDP_INVALID_PARAMETER;
    CopyCut(Get(handle)->destination, buffer, 64);
    return BDP_SUCCESS;
}

_BdpStatus Reserved(_BdpMessage) { return BDP_NOT_SUPPORTED; }

const char* HeaderAt(_BdpMessage handle, char* name, uint64_t* iterator) {
    if (!handle || !name || !iterator) return nullptr;
    const Message* message = Get(handle);
    if (*iterator >= message->headers.size()) return nullptr;
    const auto& header = message->headers[static_cast<std::size_t>(*iterator)];
    CopyCut(header.first, name, 128);
    ++*iterator;
    return header.second.c_str();
}

const char* FirstHeader(_BdpMessage handle, char* name, uint64_t* iterator) {
    if (!iterator) return nullptr;
    *iterator = 0;
    return HeaderAt(handle, name, iterator);
}

const char* FindHeader(_BdpMessage handle, const char* name) {
    if (!handle || !name) return nullptr;
    for (const auto& [headerName, value] : Get(handle)->headers)
        if (SameName(headerName, name)) return value.c_str();
    return nullptr;
}

bool ValidHeader(const char* name, const char* value) {
    return name && value && *name && !std::strpbrk(name, "\r\n: \t") && !std::strpbrk(value, "\r\n");
}

_BdpStatus SetHeader(_BdpMessage handle, const char* name, const char* value, int32_t flags) {
    if (!handle || !ValidHeader(name, value) || flags != 0) return BDP_INVALID_PARAMETER;
    auto& headers = Get(handle)->headers;
    for (auto& header : headers) {
        if (SameName(header.first, name)) {
            header.second = value;
            return BDP_SUCCESS;
        }
    }
    headers.emplace_back(name, value);
    return BDP_SUCCESS;
}

_BdpStatus AddHeader(_BdpMessage handle, const char* name, const char* value) {
    if (!handle || !ValidHeader(name, value)) return BDP_INVALID_PARAMETER;
    Get(handle)->headers.emplace_back(name, value);
    return BDP_SUCCESS;
}

_BdpStatus RemoveHeaders(_BdpMessage handle, const char* name) {
    if (!handle) return BDP_INVALID_PARAMETER;
    auto& headers = Get(handle)->headers;
    if (!name) {
        headers.clear();
    } else {
        headers.erase(std::remove_if(headers.begin(), headers.end(),
                                     [name](const auto& header) { return SameName(header.first, name); }),
                      headers.end());
    }
    return BDP_SUCCESS;
}

_BdpStatus GetBody(_BdpMessage handle, _BdpBody* body) {
    if (!handle || !body) return BDP_INVALID_PARAMETER;
    Message* message = Get(handle);
    *body = _BdpBody{};
    if (message->bodyOffered) {
        body->kind = BDP_BODY_MEMORY;
        body->size = message->body.size();
        body->data = message->body.data();
    }
    return BDP_SUCCESS;
}

_BdpStatus SetBody(_BdpMessage handle, const _BdpBody* body) {
    if (!handle || !body) return BDP_INVALID_PARAMETER;
    Message* message = Get(handle);
    if (body->kind == BDP_BODY_NONE) {
        message->body.clear();
    } else if (body->kind == BDP_BODY_MEMORY) {
        if (body->size > 0 && !body->data) return BDP_INVALID_PARAMETER;
        message->body.assign(static_cast<const char*>(body->data), static_cast<std::size_t>(body->size));
    } else {
        return BDP_INVALID_PARAMETER;
    }
    message->bodyOffered = true;
    message->bodyChanged = true;
    return BDP_SUCCESS;
}

const _BdpConnection* GetConnection(_BdpMessage handle) {
    if (!handle || !Get(handle)->connection) return nullptr;
    return &Get(handle)->connection->Record();
}

}  // namespace

_BdpMessageInterface MessageTable() {
    _BdpMessageInterface table{};
    table.get_http_version = GetHttpVersion;
    table.get_request = GetRequest;
    table.get_kind = GetKind;
    table.get_summary = GetSummary;
    table.get_attribute = GetAttribute;
    table.set_attribute = SetAttribute;
    table.get_method = GetMethod;
    table.get_header_count = GetHeaderCount;
    table.get_destination = GetDestination;
    table.reserved9 = Reserved;
    table.first_header = FirstHeader;
    table.next_header = HeaderAt;
    table.find_header = FindHeader;
    table.set_header = SetHeader;
    table.add_header = AddHeader;
    table.remove_headers = RemoveHeaders;
    table.get_body = GetBody;
    table.set_body = SetBody;
    table.get_connection = GetConnection;
    return table;
}

}  // namespace HttpProxy
