#pragma once

/*
 * The C interface of the online-threats engine ("onlinethreatssimple.dll", the file libonlinethreatssimple.so in
 * the online-threats engine folder). The anti-phishing module loads the library and binds every entry point by its
 * name; this header gives the entry points as function-pointer types and the records that cross the border.
 *
 * The engine judges a page (a buffer or a file) with the URL it came from by the list "phishing.list" of its
 * signature folder: UTF-8, one entry a line, "#" starts a comment line, and these lines:
 *   host <host suffix>   the URL's host is that domain or lies below it
 *   url <prefix>         the URL begins with the prefix
 *   content <text>       the page holds the text
 * All of them compare case-insensitive ASCII (no patterns, so no page can make matching slow). The verdict is 1
 * (phishing) when one entry matches, otherwise 0.
 *
 * Conventions:
 * - Every entry point returns 0 for success or one of the BDONLINETHREATS_ERROR_* statuses.
 * - Texts the caller passes are NUL-terminated UTF-16 (char16_t).
 * - Every entry point may be called from any thread, several at once: a second BDOnlineThreats_Initialize (a
 *   reload) replaces the list atomically, and a scan that already started finishes on the list it started with.
 *
 * This header and VendorSdk/Antispam.h both name their start record _InitParams, as the two vendors do: a
 * translation unit includes one of them.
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

/* ---- Statuses ----------------------------------------------------------------------------------------------- */

#define BDONLINETHREATS_ERROR_FAILED ((int32_t)0xC0000000u)
#define BDONLINETHREATS_ERROR_FAILED_LOADING_LIBRARY ((int32_t)0xC0000002u)
#define BDONLINETHREATS_ERROR_NO_MEMORY ((int32_t)0xC0000003u)
#define BDONLINETHREATS_ERROR_BUSY ((int32_t)0xC0000004u)
/* a null record or text, a short size, a temporary folder that does not exist */
#define BDONLINETHREATS_ERROR_INVALIDPARAMETER ((int32_t)0xC0000005u)
#define BDONLINETHREATS_ERROR_CORE_ENGINE ((int32_t)0xC0000006u)
#define BDONLINETHREATS_ERROR_INIT_REQUIRED ((int32_t)0xC0000007u) /* no list in force */
#define BDONLINETHREATS_ERROR_FILE_ACCESS ((int32_t)0xC0000008u)   /* the page file cannot be opened or read */
#define BDONLINETHREATS_ERROR_UNEXPECTED ((int32_t)0xC0000009u)
#define BDONLINETHREATS_ERROR_INVALIDSIGPATH ((int32_t)0xC000000Au) /* the list is missing or does not parse */
#define BDONLINETHREATS_ERROR_CLOUD_NOT_RESPONDING ((int32_t)0xC000000Bu)
#define BDONLINETHREATS_ERROR_CLOUD_INIT_FAILED ((int32_t)0xC000000Cu)

/* ---- Records ------------------------------------------------------------------------------------------------ */

typedef struct _InitParams {
    uint64_t size; /* sizeof(_InitParams) */
    uint64_t reserved1;
    const char16_t* definitionsPath; /* the definitions folder */
    const char16_t* signaturePath;   /* its "phishing_sig"; the list is its "phishing.list" */
    const char16_t* temporaryPath;   /* null, or a folder that exists */
    uint64_t reserved2;
    uint64_t reserved3;
} _InitParams;

typedef struct _ScanResults {
    uint64_t size;    /* sizeof(_ScanResults) */
    uint32_t verdict; /* 1 phishing, 0 not */
    uint32_t reserved;
} _ScanResults;

/* ---- Entry points ------------------------------------------------------------------------------------------- */

/* Reads the signature folder's list and puts it in force; a list that cannot be read or parsed fails with
 * BDONLINETHREATS_ERROR_INVALIDSIGPATH and leaves the list in force before the call as it was. */
typedef int32_t (*BDOnlineThreats_Initialize_t)(const _InitParams* params);
/* Takes the list out of force; scans answer BDONLINETHREATS_ERROR_INIT_REQUIRED until the next start. */
typedef int32_t (*BDOnlineThreats_Uninitialize_t)(void);
/* Judges the file (opened without following a link; only the first 64 MiB are looked at) and the URL. */
typedef int32_t (*BDOnlineThreats_ScanPath_t)(const char16_t* path, const char16_t* url, _ScanResults* results);
/* Judges the `count` bytes and the URL. */
typedef int32_t (*BDOnlineThreats_ScanBuffer_t)(const void* bytes, uint32_t count, const char16_t* url,
                                                _ScanResults* results);

/* ---- Layouts the caller relies on --------------------------------------------------------------------------- */

#ifdef __cplusplus
#define BDONLINETHREATS_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define BDONLINETHREATS_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

BDONLINETHREATS_STATIC_ASSERT(sizeof(void*) == 8, "the records are laid out for 64-bit pointers");
BDONLINETHREATS_STATIC_ASSERT(sizeof(_InitParams) == 56, "_InitParams is 56 bytes");
BDONLINETHREATS_STATIC_ASSERT(offsetof(_InitParams, definitionsPath) == 16, "definitions folder at 16");
BDONLINETHREATS_STATIC_ASSERT(offsetof(_InitParams, signaturePath) == 24, "signature folder at 24");
BDONLINETHREATS_STATIC_ASSERT(offsetof(_InitParams, temporaryPath) == 32, "temporary folder at 32");
BDONLINETHREATS_STATIC_ASSERT(offsetof(_InitParams, reserved2) == 40, "zero at 40");
BDONLINETHREATS_STATIC_ASSERT(offsetof(_InitParams, reserved3) == 48, "zero at 48");
BDONLINETHREATS_STATIC_ASSERT(sizeof(_ScanResults) == 16, "_ScanResults is 16 bytes");
BDONLINETHREATS_STATIC_ASSERT(offsetof(_ScanResults, verdict) == 8, "verdict at 8");

#ifdef __cplusplus
}
#endif
