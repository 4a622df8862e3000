#pragma once

/*
 * The C interface of the anti-spam engine ("AntispamThin.dll", the file libAntispamThin.so in the anti-spam engine
 * folder). The anti-spam module loads the library and binds every entry point by its name; this header gives the
 * entry points as function-pointer types and the records that cross the border.
 *
 * The engine judges one mail message at a time by the rule list "antispam.rules" of the definitions folder it was
 * started on: UTF-8, one rule a line, "#" starts a comment line, and these lines:
 *   header <field> <points> <text>    the unfolded header field holds the text
 *   body <points> <text>              the raw body, or the decoded text of a text part, holds the text
 *   url-host <points> <host suffix>   a link's host is that domain or lies below it
 *   phishing-host <host suffix>       the same, for the phishing flag
 *   malware-text <text>               the message holds the text, for the malware flag
 * Texts match as case-insensitive ASCII substrings (no patterns, so no message can make matching slow); every
 * rule counts once a message. A scan writes a set of result flags
 * (BDANTISPAM_FLAG_*), the added header and the threat level into _ScanParams and, when the caller hands it an
 * _ExtrUrlsInfo block, the links it found.
 *
 * Conventions:
 * - Every entry point with a result returns 0 for success or one of the BDANTISPAM_ERROR_* codes.
 * - Texts the caller passes are NUL-terminated UTF-16 (char16_t); texts the engine writes are 8-bit.
 * - Every entry point may be called from any thread, several at once: a second BDAntispamSDK_Initialize (a reload)
 *   replaces the rule list atomically, and a scan that already started finishes on the list it started with.
 *
 * This header and VendorSdk/OnlineThreats.h both name their start record _InitParams, as the two vendors do: a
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

/* ---- Results ---------------------------------------------------------------------------------------------- */

#define BDANTISPAM_ERROR_FAILED ((int32_t)0xC0000000u)
#define BDANTISPAM_ERROR_LOAD_CORE_LIBRARY ((int32_t)0xC0000003u)
#define BDANTISPAM_ERROR_NO_MEMORY ((int32_t)0xC0000004u)
#define BDANTISPAM_ERROR_BUSY ((int32_t)0xC0000005u)
#define BDANTISPAM_ERROR_INVALIDPARAMETER ((int32_t)0xC0000006u) /* a null record, a short size, an unknown setting */
#define BDANTISPAM_ERROR_CORE_ENGINE ((int32_t)0xC0000007u)
#define BDANTISPAM_ERROR_INIT_REQUIRED ((int32_t)0xC0000008u) /* no rule list in force */
#define BDANTISPAM_ERROR_ALREADY_INITIALIZED ((int32_t)0xC0000009u)
#define BDANTISPAM_ERROR_BUFFERTOOSMALL ((int32_t)0xC000000Au)
#define BDANTISPAM_ERROR_FILE_ACCESS ((int32_t)0xC000000Bu) /* the message file cannot be opened or read */
#define BDANTISPAM_ERROR_BLACKBOX_NO_ELEMENT ((int32_t)0xC000000Cu)
#define BDANTISPAM_ERROR_UNEXPECTED ((int32_t)0xC000000Du)
#define BDANTISPAM_ERROR_INVALIDSIGPATH ((int32_t)0xC000000Eu) /* the rule list is missing or does not parse */
#define BDANTISPAM_ERROR_CLOUD_NO_RESPONSE ((int32_t)0xC0000010u)
#define BDANTISPAM_ERROR_COULDNOTUPDATE ((int32_t)0xC0000011u)

/* ---- Result flags of a scan -------------------------------------------------------------------------------- */

#define BDANTISPAM_FLAG_SPAM 1     /* the points reached the threshold of the aggressiveness level */
#define BDANTISPAM_FLAG_PHISHING 2 /* a link's host lies in a phishing-host domain */
#define BDANTISPAM_FLAG_MALWARE 4  /* a malware-text occurs */

/* ---- Settings ----------------------------------------------------------------------------------------------- */

/*
 * The aggressiveness level, "0", "4" or "9" (the default is "4"): a message is spam from 9, 6 or 3 points on. It
 * holds for the process, across starts.
 */
#define BDANTISPAM_SETTING_AGGRESSIVITY_LEVEL u"/eml/global/AggressivityLevel"

/* BDAntispamSDK_Alloc and BDAntispamSDK_Free: an _ExtrUrlsInfo block. Other kinds give no block. */
#define BDANTISPAM_ALLOC_EXTR_URLS_INFO 1

/* ---- Records ------------------------------------------------------------------------------------------------ */

typedef struct _InitParams {
    uint64_t size; /* sizeof(_InitParams) */
    uint64_t reserved1;
    const char16_t* definitionsPath; /* the definitions folder; the rule list is its "antispam.rules" */
    uint64_t reserved2;
    uint64_t reserved3;
} _InitParams;

struct _ExtrUrlsInfo;

typedef struct _ScanParams {
    uint64_t size; /* sizeof(_ScanParams) */
    int32_t mode;  /* 2; the engine has no other mode */
    /* "X-Corvane-Spam-Score: <points>", cut to fit and NUL-terminated, and its length without the NUL. */
    char addedHeader[2048];
    uint32_t addedHeaderLength;
    uint8_t reserved[20];
    int32_t threatLevel; /* the points */
    /* Null, or a block from BDAntispamSDK_Alloc that the scan fills with the message's links. */
    struct _ExtrUrlsInfo* urls;
} _ScanParams;

typedef struct _ExtrUrlsInfo {
    uint64_t size; /* sizeof(_ExtrUrlsInfo), written by the caller */
    /* The first 100 http and https links, each NUL-terminated; owned by the block and freed with it. */
    char** urls;
    uint32_t count;
    uint32_t padding;
} _ExtrUrlsInfo;

/* ---- Entry points ------------------------------------------------------------------------------------------- */

/* Reads the definitions folder's rule list and puts it in force; a list that cannot be read or parsed fails with
 * BDANTISPAM_ERROR_INVALIDSIGPATH and leaves the list in force before the call as it was. */
typedef int32_t (*BDAntispamSDK_Initialize_t)(const _InitParams* params);
/* Takes the rule list out of force; scans answer BDANTISPAM_ERROR_INIT_REQUIRED until the next start. */
typedef int32_t (*BDAntispamSDK_Uninitialize_t)(void);
/* Judges the message in the file (opened without following a link; only the first 64 MiB are looked at). */
typedef int32_t (*BDAntispamSDK_ScanPath_t)(const char16_t* path, int32_t* resultFlags, _ScanParams* params);
/* Judges the message in the buffer of *size bytes (only the first 64 MiB are looked at). */
typedef int32_t (*BDAntispamSDK_ScanBuffer_t)(const void* buffer, uint32_t* size, int32_t* resultFlags,
                                              _ScanParams* params);
/* A zero-filled block of the kind, or null. */
typedef void* (*BDAntispamSDK_Alloc_t)(int32_t kind);
/* Frees a block of the kind and everything the engine put in it. A null block is ignored. */
typedef void (*BDAntispamSDK_Free_t)(void* block, int32_t kind);
/* Sets one named setting (BDANTISPAM_SETTING_*); an unknown name or value gives BDANTISPAM_ERROR_INVALIDPARAMETER. */
typedef int32_t (*BDAntispamSDK_SetSettings_t)(const char16_t* name, const char16_t* value);

/* ---- Layouts the caller relies on --------------------------------------------------------------------------- */

#ifdef __cplusplus
#define BDANTISPAM_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define BDANTISPAM_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

BDANTISPAM_STATIC_ASSERT(sizeof(void*) == 8, "the records are laid out for 64-bit pointers");
BDANTISPAM_STATIC_ASSERT(sizeof(_InitParams) == 40, "_InitParams is 40 bytes");
BDANTISPAM_STATIC_ASSERT(offsetof(_InitParams, definitionsPath) == 16, "definitions folder at 16");
BDANTISPAM_STATIC_ASSERT(sizeof(_ScanParams) == 2096, "_ScanParams is 2096 bytes");
BDANTISPAM_STATIC_ASSERT(offsetof(_ScanParams, mode) == 8, "mode at 8");
BDANTISPAM_STATIC_ASSERT(offsetof(_ScanParams, addedHeader) == 12, "added header at 12");
BDANTISPAM_STATIC_ASSERT(offsetof(_ScanParams, addedHeaderLength) == 2060, "added header length at 2060");
BDANTISPAM_STATIC_ASSERT(offsetof(_ScanParams, threatLevel) == 2084, "threat level at 2084");
BDANTISPAM_STATIC_ASSERT(offsetof(_ScanParams, urls) == 2088, "links at 2088");
BDANTISPAM_STATIC_ASSERT(sizeof(_ExtrUrlsInfo) == 24, "_ExtrUrlsInfo is 24 bytes");
BDANTISPAM_STATIC_ASSERT(offsetof(_ExtrUrlsInfo, urls) == 8, "link array at 8");
BDANTISPAM_STATIC_ASSERT(offsetof(_ExtrUrlsInfo, count) == 16, "link count at 16");

#ifdef __cplusplus
}
#endif
