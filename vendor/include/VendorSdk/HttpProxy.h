#pragma once

/*
 * The C interface of the HTTP proxy library ("httproxy.dll", the file libhttproxy.so in the install folder). The web
 * protection module loads it by its bare name and binds the three entry points by name.
 *
 * The proxy listens on loopback and hands the module every intercepted request and response, one message callback
 * each (entry 5 of _BdpCallbacks), on its own worker threads, several at once. During the callback the module
 * reads and changes the message through the operations of _BdpMessageInterface; the message handle and every text
 * and body the operations hand out stay the proxy's and are valid only until the callback returns. Texts are
 * NUL-terminated narrow (bytes as received) texts, except the program name of the connection record (UTF-16).
 *
 * Plain C: usable from C and C++.
 */

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#else
#include <stddef.h>
#include <stdint.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status ---------------------------------------------------------------------------------------------- */

typedef int32_t _BdpStatus;
#define BDP_SUCCESS 0
#define BDP_NOT_SUPPORTED 1
#define BDP_NOT_FOUND 2
#define BDP_ACCESS_DENIED 3
#define BDP_INVALID_REQUEST 4
#define BDP_NOT_ENOUGH_MEMORY 5
#define BDP_UNKNOWN_ERROR 6
#define BDP_INVALID_PARAMETER 7

/* The interface version the proxy speaks; BDP_PROXY_INIT_C writes it back into the caller's version word. */
#define BDP_INTERFACE_VERSION 65538u

/* ---- Messages ---------------------------------------------------------------------------------------------- */

/* One request or response, valid during the message callback it was handed to. */
typedef void* _BdpMessage;

/* Message kinds (entry 2). */
#define BDP_MESSAGE_REQUEST 0
#define BDP_MESSAGE_RESPONSE 1

/* Body kinds. */
#define BDP_BODY_NONE 0   /* no body offered: there is none, or it is larger than "max_body_size" */
#define BDP_BODY_MEMORY 3 /* the body is in memory at data, size bytes */

/* A message body (24 bytes). */
typedef struct _BdpBody {
    int32_t kind;
    uint32_t padding;
    uint64_t size;
    void* data;
} _BdpBody;

/* The connection a message came on (entry 18). Only the program pointer at byte offset 56 is fixed; the rest is
 * this proxy's. */
typedef struct _BdpConnection {
    uint8_t client_address[16]; /* network order; an IPv4 address in the first four bytes */
    int32_t client_family;      /* AF_INET or AF_INET6 */
    uint16_t client_port;
    uint16_t reserved0;
    int32_t client_pid; /* the program that owns the client's socket; 0 when unknown */
    uint8_t reserved1[28];
    const char16_t* program; /* byte offset 56: the client program's path, "" when unknown */
} _BdpConnection;

/*
 * The operations on a message, filled by BDP_PROXY_INIT_C. Each takes the message handle first.
 * A message's attributes (entries 4 and 5):
 *   "url"           read: const char* (the request target as received: "/index.html" for a transparent request,
 *                   "http://host/path" for an explicit one); on a response, its request's
 *   "status_code"   read and write: int32_t (0 on a request)
 *   "status_reason" write: const char*
 *   "version"       write: int32_t, 1 for HTTP/1.1 and 0 for HTTP/1.0
 *   "auto_response" write on a request: int32_t, 1 creates an empty 200 answer that is sent in place of the
 *                   site's (the site is never contacted), 0 drops it; read: _BdpMessage, null when none
 */
typedef struct _BdpMessageInterface {
    /* 0: the HTTP version as 10 or 11. */
    _BdpStatus (*get_http_version)(_BdpMessage message, int32_t* version);
    /* 1: the request a response answers; a request gives itself. */
    _BdpMessage (*get_request)(_BdpMessage message);
    /* 2: BDP_MESSAGE_REQUEST or BDP_MESSAGE_RESPONSE. */
    int32_t (*get_kind)(_BdpMessage message);
    /* 3: a short summary ("GET /path" or "200 OK") into a 64-byte buffer, cut to fit and NUL-terminated. */
    _BdpStatus (*get_summary)(_BdpMessage message, char* buffer64);
    /* 4: reads an attribute into *value (see above); BDP_NOT_FOUND for an unknown name. */
    _BdpStatus (*get_attribute)(_BdpMessage message, const char* name, void* value);
    /* 5: writes an attribute from *value; BDP_NOT_FOUND for an unknown name, BDP_INVALID_PARAMETER for a bad value,
     * BDP_ACCESS_DENIED for "auto_response" on a response. */
    _BdpStatus (*set_attribute)(_BdpMessage message, const char* name, const void* value);
    /* 6: the request method ("GET"); on a response, its request's. */
    _BdpStatus (*get_method)(_BdpMessage message, const char** method);
    /* 7: the number of headers. */
    _BdpStatus (*get_header_count)(_BdpMessage message, uint32_t* count);
    /* 8: the site's address as "address:port" into a 64-byte buffer. */
    _BdpStatus (*get_destination)(_BdpMessage message, char* buffer64);
    /* 9: not supported. */
    _BdpStatus (*reserved9)(_BdpMessage message);
    /* 10: the first header: its name into the 128-byte buffer (cut to fit), its value returned; null when there
     * are none. *iterator is the walk's state, 0 before the first call. Headers come in received order and
     * spelling. */
    const char* (*first_header)(_BdpMessage message, char* name128, uint64_t* iterator);
    /* 11: the next header, as entry 10; null after the last. */
    const char* (*next_header)(_BdpMessage message, char* name128, uint64_t* iterator);
    /* 12: the value of the first header of that name (letter case ignored), null when there is none. */
    const char* (*find_header)(_BdpMessage message, const char* name);
    /* 13: sets a header: replaces the value of the first of that name (letter case ignored) and removes no other,
     * or appends it. flags must be 0. */
    _BdpStatus (*set_header)(_BdpMessage message, const char* name, const char* value, int32_t flags);
    /* 14: appends a header, even when one of that name exists. */
    _BdpStatus (*add_header)(_BdpMessage message, const char* name, const char* value);
    /* 15: with a null name removes every header, with a name every header of that name. The proxy writes its own
     * Content-Length and Connection when it sends the message. */
    _BdpStatus (*remove_headers)(_BdpMessage message, const char* name);
    /* 16: the body: BDP_BODY_MEMORY with its bytes, or BDP_BODY_NONE. */
    _BdpStatus (*get_body)(_BdpMessage message, _BdpBody* body);
    /* 17: replaces the body with a copy of the descriptor's bytes (kind BDP_BODY_MEMORY), or empties it
     * (BDP_BODY_NONE). */
    _BdpStatus (*set_body)(_BdpMessage message, const _BdpBody* body);
    /* 18: the connection the message came on. */
    const _BdpConnection* (*get_connection)(_BdpMessage message);
} _BdpMessageInterface;

/* ---- Callbacks --------------------------------------------------------------------------------------------- */

typedef void (*_BdpUnusedCallback)(void);

/* Entry 5 is the message callback; the others are not called by this proxy and may be null. The result of the
 * message callback is not used: what it changes in the message decides the message's fate. */
typedef struct _BdpCallbacks {
    _BdpUnusedCallback unused0;
    _BdpUnusedCallback unused1;
    _BdpUnusedCallback unused2;
    _BdpUnusedCallback unused3;
    _BdpUnusedCallback unused4;
    int32_t (*on_message)(void* context, _BdpMessage message);
    _BdpUnusedCallback unused6;
    _BdpUnusedCallback unused7;
} _BdpCallbacks;

/* ---- Entry points ------------------------------------------------------------------------------------------ */

/*
 * Fills the message interface, starts the proxy on the ports (messages to other ports pass without a callback)
 * and writes BDP_INTERFACE_VERSION into *version. BDP_ACCESS_DENIED when the proxy runs already,
 * BDP_INVALID_PARAMETER for a null argument or an empty port list, BDP_UNKNOWN_ERROR when it cannot listen.
 */
_BdpStatus BDP_PROXY_INIT_C(_BdpMessageInterface* messageInterface, void* context, const _BdpCallbacks* callbacks,
                            uint32_t* version, const uint16_t* ports, uint32_t portCount);

/* Options, before or after BDP_PROXY_INIT_C: "max_body_size" (uint32_t, bytes). BDP_NOT_FOUND for another name. */
_BdpStatus BDP_PROXY_SET_OPTION(const char* name, const void* value);

/* Stops accepting, closes every connection, waits for the callbacks that run and joins every thread: after it
 * returns no callback runs. Harmless when the proxy is not running. */
void BDP_PROXY_CLEANUP_C(void);

/* This proxy's own addition: why the last failed BDP_PROXY_INIT_C failed, "" after a success. Valid until the
 * calling thread's next call. */
const char* BDP_PROXY_LAST_ERROR(void);

#ifdef __cplusplus
}
#endif
