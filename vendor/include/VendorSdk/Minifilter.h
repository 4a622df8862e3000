#pragma once

/*
 * The C interface of the minifilter's user library ("gzfltum.dll", the file libgzfltum.so in the anti-malware
 * engine folder). The real-time protection module loads it, calls module_init for the function table and drives
 * on-access scanning through the table's entries; the library calls the module back on its own threads.
 *
 * Conventions:
 * - The table is an array of 64-bit function pointers; the module reaches each entry by its byte offset, so the
 *   offsets below are fixed.
 * - Every entry returns a 32-bit status: 0 done, otherwise a negative errno value (-EPERM when the service is not
 *   root, -EINVAL for a kernel without permission events or an option the library does not know).
 * - Texts are NUL-terminated UTF-16 (char16_t); a file-name byte that is not part of valid UTF-8 travels as the
 *   lone code unit U+DC80-U+DCFF.
 * - Records handed to a callback belong to the library and are valid only during the call.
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

/* ---- Statuses, features, callbacks ------------------------------------------------------------------------- */

#define GZFLT_STATUS_DONE ((int32_t)0)
#define GZFLT_STATUS_NOT_ROOT ((int32_t)-1)              /* -EPERM */
#define GZFLT_STATUS_NO_PERMISSION_EVENTS ((int32_t)-22) /* -EINVAL */
#define GZFLT_STATUS_INVALID_ARGUMENT ((int32_t)-22)     /* -EINVAL: bad argument or unknown option id */

#define GZFLT_FEATURE_SETOPT ((uint32_t)0)
#define GZFLT_FEATURE_FILES ((uint32_t)1)
#define GZFLT_FEATURE_ASYNC ((uint32_t)4)

#define GZFLT_CALLBACK_SCAN_OBJECT ((uint32_t)1)
#define GZFLT_CALLBACK_SCAN_TIMEOUT ((uint32_t)2)
#define GZFLT_CALLBACK_FILE_CLOSE ((uint32_t)6)

/* ---- Verdicts and scan reasons ----------------------------------------------------------------------------- */

#define GZFLT_VERDICT_NONE ((int32_t)2) /* no verdict reached: nothing is refused for it */
#define GZFLT_VERDICT_ALLOW ((int32_t)3)
#define GZFLT_VERDICT_DENY ((int32_t)4)

#define GZFLT_REASON_BOOT_SECTOR ((uint32_t)1)
#define GZFLT_REASON_CLOSE_WRITE ((uint32_t)2)
#define GZFLT_REASON_OPEN ((uint32_t)3)

/* ---- Option ids -------------------------------------------------------------------------------------------- */

#define GZFLT_OPTION_CLEAR_SCAN_CACHE ((uint32_t)4)
#define GZFLT_OPTION_SCAN_FILES ((uint32_t)14)
#define GZFLT_OPTION_SCAN_NETWORK_FILES ((uint32_t)15)
#define GZFLT_OPTION_FILE_SELF_PROTECTION ((uint32_t)19)
#define GZFLT_OPTION_FILTER_ALLOW_UNLOAD ((uint32_t)22)
#define GZFLT_OPTION_CLEAR_NETWORK_SCAN_CACHE ((uint32_t)34)
#define GZFLT_OPTION_39 ((uint32_t)39)
#define GZFLT_OPTION_41 ((uint32_t)41)
#define GZFLT_OPTION_PROTECT_PROCESS_PID ((uint32_t)43)
#define GZFLT_OPTION_REMOVE_PROTECT_PROCESS_PID ((uint32_t)44)
#define GZFLT_OPTION_EXCLUDE_EXT_LOCAL_ON ((uint32_t)54)
#define GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL ((uint32_t)55)
#define GZFLT_OPTION_REMOVE_EXCLUDE_EXT_LOCAL ((uint32_t)56)
#define GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_LOCAL ((uint32_t)57)
#define GZFLT_OPTION_EXCLUDE_EXT_NET_ON ((uint32_t)58)
#define GZFLT_OPTION_ADD_EXCLUDE_EXT_NET ((uint32_t)59)
#define GZFLT_OPTION_REMOVE_EXCLUDE_EXT_NET ((uint32_t)60)
#define GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_EXT_LIST_NET ((uint32_t)61)
#define GZFLT_OPTION_EXCLUDE_PATH_ON ((uint32_t)62)
#define GZFLT_OPTION_ADD_EXCLUDE_PATH ((uint32_t)63)
#define GZFLT_OPTION_REMOVE_EXCLUDE_PATH ((uint32_t)64)
#define GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_PATH_LIST ((uint32_t)65)
#define GZFLT_OPTION_MAX_FILE_SIZE ((uint32_t)70)
#define GZFLT_OPTION_ADD_PROTECTED_FOLDER ((uint32_t)82)
#define GZFLT_OPTION_REMOVE_PROTECTED_FOLDER ((uint32_t)83)
#define GZFLT_OPTION_START_WORKER_THREADS ((uint32_t)0x4001)
#define GZFLT_OPTION_NORMAL_THREADS ((uint32_t)0x4002)
#define GZFLT_OPTION_LOW_THREADS ((uint32_t)0x4003)
#define GZFLT_OPTION_START_REQUEST_THREADS ((uint32_t)0x4004)
/* The library's own: the excluded programs (variable-length, NUL-separated UTF-16 paths) and the mark of a scan
 * that failed (its value the request's scan id, set during the scan-object callback; its verdict is not cached). */
#define GZFLT_OPTION_EXCLUDE_PROGRAMS ((uint32_t)0x4101)
#define GZFLT_OPTION_SCAN_FAILED ((uint32_t)0x4102)
/* The library's own: a process group whose opens pass unscanned, as the host's own do, for as long as its leader
 * (the value, a pid) is a running child of the host. The scan engine names the group of its own processes so,
 * whose opens (its definitions, the members it extracts) must not wait for a scan by the engine. */
#define GZFLT_OPTION_TRUST_PROCESS_GROUP ((uint32_t)0x4103)

/* The library's own bit of a request's ScanAttributes: the file was opened through a mount of another mount namespace
 * than the service's (a process in a user and mount namespace of its own). The query-DOS-name entry then gives the
 * opener's name in its own namespace, which names another file, or none, in the service's: a name to show, never
 * one to act on. */
#define GZFLT_SCAN_ATTRIBUTE_OTHER_NAMESPACE ((uint64_t)1 << 32)

/* Largest text a variable-length option accepts, in bytes. */
#define GZFLT_MAX_OPTION_TEXT_BYTES ((uint32_t)65536)

/* ---- Records ----------------------------------------------------------------------------------------------- */

/* The request of a scan-object callback (0xD0 bytes). */
typedef struct GzScanRequest {
    uint32_t ScanReason;         /* 0x00: GZFLT_REASON_* */
    uint32_t Reserved04;         /* 0x04 */
    uint64_t ScanAttributes;     /* 0x08 */
    int64_t FileSize;            /* 0x10 */
    int32_t IoPriority;          /* 0x18 */
    uint8_t Reserved1C[8];       /* 0x1C */
    uint32_t EngineValue;        /* 0x24 */
    uint32_t Reserved28;         /* 0x28 */
    uint32_t FileAttributes;     /* 0x2C */
    uint8_t Reserved30[6];       /* 0x30 */
    char16_t DeviceName[53];     /* 0x36: boot-sector requests only, NUL-terminated */
    uint64_t FileReference[2];   /* 0xA0: opaque, its address goes to the query-DOS-name entry */
    int32_t ScanId;              /* 0xB0 */
    uint32_t ReservedB4;         /* 0xB4 */
    uint32_t FileIndexLow;       /* 0xB8 */
    uint32_t FileIndexHigh;      /* 0xBC */
    uint8_t ReservedC0[12];      /* 0xC0 */
    uint32_t VolumeSerialNumber; /* 0xCC */
} GzScanRequest;

/* The record of a scan-timeout callback; the file's NT path follows it at FileNameOffset. */
typedef struct GzScanTimeoutInfo {
    uint8_t PassthroughEnabled; /* 0x00 */
    uint8_t ScanTimeout;        /* 0x01 */
    uint8_t Reserved02[18];     /* 0x02 */
    uint32_t FileNameLength;    /* 0x14: bytes, the terminating NUL included */
    uint32_t FileNameOffset;    /* 0x18: from the start of the record */
} GzScanTimeoutInfo;

/* The record of a file-close callback. */
typedef struct GzFileCloseInfo {
    int32_t ScanId; /* 0x00 */
} GzFileCloseInfo;

/* Filled by the create-section entry (32 bytes); the section handle is a file descriptor. */
typedef struct GzSectionInfo {
    uint32_t Status;        /* 0x00: 0 success */
    uint32_t Reserved04;    /* 0x04 */
    uint64_t SectionHandle; /* 0x08 */
    uint8_t Reserved10[8];  /* 0x10 */
    uint32_t Length;        /* 0x18: bytes a buffer scan covers */
    uint32_t Reserved1C;    /* 0x1C */
} GzSectionInfo;

/* ---- Callbacks --------------------------------------------------------------------------------------------- */

typedef int32_t (*GzScanObjectCallback)(const GzScanRequest* request, uint32_t threadId, int32_t lowThread,
                                        void* context);
typedef void (*GzScanTimeoutCallback)(const GzScanTimeoutInfo* info, void* context);
typedef void (*GzFileCloseCallback)(const GzFileCloseInfo* info, void* context);

/* ---- The function table ------------------------------------------------------------------------------------ */

typedef int32_t (*GzfltFreeBuffer_t)(void* buffer);
typedef int32_t (*GzfltFeature_t)(uint32_t feature);
typedef int32_t (*GzfltGetOption_t)(uint32_t option, uint64_t* value);
typedef int32_t (*GzfltSetOption_t)(uint32_t option, uint64_t value);
typedef int32_t (*GzfltSetOptionData_t)(uint32_t option, const void* data, uint32_t length);
typedef int32_t (*GzfltSetCallback_t)(uint32_t callback, void* function, void* context);
typedef int32_t (*GzfltRemoveCallback_t)(uint32_t callback, void* function);
typedef int32_t (*GzfltCreateSection_t)(const GzScanRequest* request, GzSectionInfo* section);
typedef int32_t (*GzfltQueryDosName_t)(const void* fileReference, char16_t** name);
typedef int32_t (*GzfltInvalidateCache_t)(const char16_t* path);

struct _GZFLT_FUNCTIONS {
    void* Reserved0;                        /* 0x00 */
    void* Reserved1;                        /* 0x08 */
    GzfltFreeBuffer_t FreeBuffer;           /* 0x10 */
    GzfltFeature_t InitFeature;             /* 0x18 */
    GzfltFeature_t UninitFeature;           /* 0x20 */
    GzfltFeature_t StartFeature;            /* 0x28 */
    GzfltFeature_t StopFeature;             /* 0x30 */
    GzfltGetOption_t GetOption;             /* 0x38 */
    GzfltSetOption_t SetOption;             /* 0x40 */
    GzfltSetOptionData_t SetOptionData;     /* 0x48 */
    GzfltSetCallback_t SetCallback;         /* 0x50 */
    GzfltRemoveCallback_t RemoveCallback;   /* 0x58 */
    GzfltCreateSection_t CreateSection;     /* 0x60 */
    GzfltQueryDosName_t QueryDosName;       /* 0x68 */
    GzfltInvalidateCache_t InvalidateCache; /* 0x70 */
};
typedef struct _GZFLT_FUNCTIONS _GZFLT_FUNCTIONS;

typedef int32_t (*GzfltModuleInit_t)(_GZFLT_FUNCTIONS** table);
typedef void (*GzfltModuleCleanup_t)(void);

/* ---- Layout checks ----------------------------------------------------------------------------------------- */

#ifdef __cplusplus
#define GZFLT_LAYOUT(condition) static_assert(condition, #condition)
#else
#define GZFLT_LAYOUT(condition) _Static_assert(condition, #condition)
#endif

GZFLT_LAYOUT(sizeof(void*) == 8);
GZFLT_LAYOUT(offsetof(GzScanRequest, ScanAttributes) == 0x08);
GZFLT_LAYOUT(offsetof(GzScanRequest, FileSize) == 0x10);
GZFLT_LAYOUT(offsetof(GzScanRequest, IoPriority) == 0x18);
GZFLT_LAYOUT(offsetof(GzScanRequest, EngineValue) == 0x24);
GZFLT_LAYOUT(offsetof(GzScanRequest, FileAttributes) == 0x2C);
GZFLT_LAYOUT(offsetof(GzScanRequest, DeviceName) == 0x36);
GZFLT_LAYOUT(offsetof(GzScanRequest, FileReference) == 0xA0);
GZFLT_LAYOUT(offsetof(GzScanRequest, ScanId) == 0xB0);
GZFLT_LAYOUT(offsetof(GzScanRequest, FileIndexLow) == 0xB8);
GZFLT_LAYOUT(offsetof(GzScanRequest, FileIndexHigh) == 0xBC);
GZFLT_LAYOUT(offsetof(GzScanRequest, VolumeSerialNumber) == 0xCC);
GZFLT_LAYOUT(sizeof(GzScanRequest) == 0xD0);
GZFLT_LAYOUT(offsetof(GzScanTimeoutInfo, ScanTimeout) == 0x01);
GZFLT_LAYOUT(offsetof(GzScanTimeoutInfo, FileNameLength) == 0x14);
GZFLT_LAYOUT(offsetof(GzScanTimeoutInfo, FileNameOffset) == 0x18);
GZFLT_LAYOUT(sizeof(GzFileCloseInfo) == 4);
GZFLT_LAYOUT(offsetof(GzSectionInfo, SectionHandle) == 0x08);
GZFLT_LAYOUT(offsetof(GzSectionInfo, Length) == 0x18);
GZFLT_LAYOUT(sizeof(GzSectionInfo) == 32);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, FreeBuffer) == 0x10);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, InitFeature) == 0x18);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, UninitFeature) == 0x20);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, StartFeature) == 0x28);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, StopFeature) == 0x30);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, GetOption) == 0x38);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, SetOption) == 0x40);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, SetOptionData) == 0x48);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, SetCallback) == 0x50);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, RemoveCallback) == 0x58);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, CreateSection) == 0x60);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, QueryDosName) == 0x68);
GZFLT_LAYOUT(offsetof(_GZFLT_FUNCTIONS, InvalidateCache) == 0x70);
GZFLT_LAYOUT(sizeof(_GZFLT_FUNCTIONS) == 0x78);

#undef GZFLT_LAYOUT

#ifdef __cplusplus
}
#endif
