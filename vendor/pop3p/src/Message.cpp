/*
 * Hands the callback a view of the stored body, either as a file path or as bytes, and takes a new
 * body back by copying it into the store.
 */
#include "Message.h"

#include "MessageStore.h"
#include "StringHelper/StringHelper.h"

#include <cstdint>

namespace Pop3Proxy {

_BdpStatus Message::GetBody(BdpMessageBody* body) {
    if (!body) return BDP_INVALID_PARAMETER;
    if (store_.InFile()) {
        // Kept in a member because the caller gets a bare pointer to it, which holds until the
        // next GetBody.
        path_ = StringHelper::ToUtf16(StringHelper::ToWide(store_.FilePath().string()));
        body->type = BdpMessageBody::File;
        body->size = store_.Size();
        body->data = const_cast<char16_t*>(path_.c_str());
    } else {
        body->type = BdpMessageBody::Buffer;
        body->size = store_.Size();
        body->data = const_cast<char*>(store_.Memory().data());
    }
    return BDP_SUCCESS;
}

_BdpStatus Message::SetBody(const BdpMessageBody* body) {
    if (!body || !body->data) return BDP_INVALID_PARAMETER;
    if (body->type == BdpMessageBody::Buffer) {
        if (body->size > SIZE_MAX) return BDP_INVALID_PARAMETER;
        if (!store_.ReplaceWith(static_cast<const char*>(body->data), static_cast<std::size_t>(body->size)))
            return BDP_NOT_ENOUGH_MEMORY;
        // Set only after the store has taken the copy; a failed replacement leaves both the flag
        // and the message as they were.
        replaced_ = true;
        return BDP_SUCCESS;
    }
    if (body->type != BdpMessageBody::File) return BDP_INVALID_PARAMETER;
    const std::wstring path = StringHelper::FromUtf16(static_cast<const char16_t*>(body->data));
    if (path.empty()) return BDP_INVALID_PARAMETER;
    if (!store_.ReplaceWithCopyOf(StringHelper::ToNarrow(path))) return BDP_ACCESS_DENIED;
    replaced_ = true;
    return BDP_SUCCESS;
}

}  // namespace Pop3Proxy
