#pragma once

// The interface of the POP3 proxy library ("bdpop3p.dll", the file libbdpop3p.so in the install folder). The
// e-mail protection module loads it, binds the three entry points by name and hands it a callback object; the
// proxy relays the mail program's POP3 dialogue and offers every retrieved message to the callback, which may
// replace it before the mail program receives it.
//
// C++, because the callback and the message are classes that both sides call through their tables: the library and
// the module compile from this one header, so each operation reaches its own implementation.
//
// Threads: the library calls ScanMessage on its own worker threads, several messages at once. The callback object
// stays valid until BDP_PROXY_CLEANUP_CPP returns; no call reaches it after that.

#include <cstddef>
#include <cstdint>

enum _BdpStatus : std::uint32_t {
    BDP_SUCCESS = 0,
    BDP_NOT_SUPPORTED = 1,
    BDP_NOT_FOUND = 2,
    BDP_ACCESS_DENIED = 3,
    BDP_INVALID_REQUEST = 4,
    BDP_NOT_ENOUGH_MEMORY = 5,
    BDP_UNKNOWN_ERROR = 6,
    BDP_INVALID_PARAMETER = 7,
};

enum _BdpScanResult : std::uint32_t {
    // Deliver the message as the callback left it.
    BDP_SCAN_RESULT_DELIVER = 1,
    // Deliver nothing of it: the client's retrieval is answered "-ERR" instead. For a message that must not reach
    // the client as it came and could not be replaced.
    BDP_SCAN_RESULT_WITHHOLD = 2,
};

// The interface version the module asks for and the library answers.
constexpr std::uint32_t BdpInterfaceVersion = 0x10002u;

// A message body.
struct BdpMessageBody {
    enum Type : std::uint32_t {
        // data: a zero-terminated UTF-16 path. From GetBody: the proxy's private file. To SetBody: a file of the
        // caller, valid only during the call (the proxy copies it before SetBody returns).
        File = 1,
        // data: an open file descriptor of the proxy, which stays the proxy's.
        Handle = 2,
        // data: the first byte of `size` bytes.
        Buffer = 3,
    };
    std::uint32_t type;
    // The size in bytes of a Buffer body.
    std::uint64_t size;
    void* data;
};
static_assert(offsetof(BdpMessageBody, type) == 0 && offsetof(BdpMessageBody, size) == 8 &&
                  offsetof(BdpMessageBody, data) == 16,
              "the layout of a message body");

// One retrieved message, owned by the library and valid during ScanMessage only.
class BdpIMessage {
  public:
    // Slots 0 to 16 belong to the library; they answer BDP_NOT_SUPPORTED.
    virtual _BdpStatus Reserved0() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved1() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved2() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved3() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved4() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved5() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved6() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved7() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved8() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved9() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved10() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved11() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved12() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved13() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved14() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved15() { return BDP_NOT_SUPPORTED; }
    virtual _BdpStatus Reserved16() { return BDP_NOT_SUPPORTED; }
    // Slot 17: fills `body` with the message as retrieved (dot-unstuffed): a Buffer, or a File when it was too
    // large to hold in memory. What it points to stays valid during ScanMessage.
    virtual _BdpStatus GetBody(BdpMessageBody* body) = 0;
    // Slot 18: replaces the message with the File or Buffer body described (copied before it returns); a Handle is
    // BDP_INVALID_PARAMETER.
    virtual _BdpStatus SetBody(const BdpMessageBody* body) = 0;

  protected:
    // The library owns the message: no caller deletes it.
    ~BdpIMessage() = default;
};

// What the module gives the library at INIT.
class BdpICallbacks {
  public:
    // Slots 0 to 4 and 6 are not called by this library; their defaults answer 1.
    virtual std::uint32_t Reserved0() { return 1; }
    virtual std::uint32_t Reserved1() { return 1; }
    virtual std::uint32_t Reserved2() { return 1; }
    virtual std::uint32_t Reserved3() { return 1; }
    virtual std::uint32_t Reserved4() { return 1; }
    // Slot 5: one retrieved message, on a worker thread of the library.
    virtual _BdpScanResult ScanMessage(BdpIMessage* message) = 0;
    virtual std::uint32_t Reserved6() { return 1; }
    // Slot 7.
    virtual void IgnoredEvent() {}
    // Slot 8.
    virtual ~BdpICallbacks() = default;
};

extern "C" {
// Starts the proxy for the given ports (the module passes {110}). `version` in: the version the caller speaks,
// out: the library's (BdpInterfaceVersion).
_BdpStatus BDP_PROXY_INIT_CPP(BdpICallbacks* callbacks, std::uint32_t* version, const std::uint16_t* ports,
                              std::uint32_t portCount);
// "PARSE CRLF" with a pointer to a 32-bit 0 or 1; any other name is BDP_NOT_FOUND.
_BdpStatus BDP_PROXY_SET_OPTION(const char* name, const void* value);
// Stops the proxy: no callback runs after it returns. Twice is harmless; INIT may follow.
void BDP_PROXY_CLEANUP_CPP();
}

using BdpProxyInitFunction = _BdpStatus (*)(BdpICallbacks*, std::uint32_t*, const std::uint16_t*, std::uint32_t);
using BdpProxySetOptionFunction = _BdpStatus (*)(const char*, const void*);
using BdpProxyCleanupFunction = void (*)();
