#pragma once

/*
 * The C interface of the rootkit scanner library ("bdardrv.dll", the file libbdardrv.so in the engine folder). The
 * anti-rootkit module loads the library and binds every entry point by its name; this header gives the entry
 * points as function-pointer types and the records that cross the border.
 *
 * What a scan looks for, by comparing two views of the same thing:
 * - Hidden processes: process ids that answer when probed (the kernel knows them, and their /proc folder can be
 *   reached) but that the /proc folder listing does not show. Threads are not processes of their own and are
 *   never reported.
 * - Hidden files: entries that the folder's raw entries (read with the getdents64 system call) hold but that the
 *   ordinary listing (readdir) does not show, below every added scan path. The walk follows no link, stays on the
 *   file system of each scan path and visits every folder once, however often it is reached.
 * An entry is only reported when a second look confirms it, so what appears or goes while it is looked at is
 * not taken for hidden.
 *
 * Conventions:
 * - Results are RKAPI_* values: 0 success, negative values failures; rkAPI_InitAPI answers 1 when ready.
 * - Texts are NUL-terminated UTF-16 (char16_t). File names are bytes on Linux: a byte that is not part of valid
 *   UTF-8 travels as the lone code unit U+DC80-U+DCFF and goes back to the same byte.
 * - A scan runs on a thread of the library. Every entry point may be called from any thread; stop, pause and
 *   resume act on the running scan at once.
 *
 * Plain C: usable from C and C++.
 */

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Results ---------------------------------------------------------------------------------------------- */

#define RKAPI_SUCCESS 0
/* rkAPI_GetNextHidden*: the record's sizes are filled; call again with buffers of those sizes. */
#define RKAPI_MORE_DATA 1
#define RKAPI_READY 1 /* rkAPI_InitAPI */
#define RKAPI_ERROR_INVALID_ARGUMENT (-1)
#define RKAPI_ERROR_BUSY (-2) /* a scan of the context is running */
#define RKAPI_ERROR_NO_MEMORY (-3)
#define RKAPI_ERROR_NOT_RUNNING (-4) /* pause or resume without a running scan */
#define RKAPI_ERROR_NO_MORE_ENTRIES (-5)

/* ---- Options and statuses ---------------------------------------------------------------------------------- */

/* rkAPI_SetScanOptions: a mask of these; any other bit is refused. */
#define RKAPI_SCAN_OPTION_FILES 0x01
#define RKAPI_SCAN_OPTION_PROCESSES 0x02
#define RKAPI_SCAN_OPTION_STANDARD 0x20 /* always given by the suite; the checks above are the standard ones */

/*
 * rkAPI_GetFileScanStatus and rkAPI_GetProcessScanStatus. A scan checks the processes first, then the files.
 * While paused a part keeps its scanning status.
 */
#define RKAPI_STATUS_NOT_STARTED 0
#define RKAPI_STATUS_WAITING 1      /* the scan runs; this part comes later */
#define RKAPI_STATUS_NOT_SELECTED 2 /* the options leave this part out */
#define RKAPI_STATUS_SCANNING_PROCESSES 3
#define RKAPI_STATUS_SCANNING_FILES 4
#define RKAPI_STATUS_FINISHED 5
#define RKAPI_STATUS_STOPPED 6 /* stopped before this part was done */

/* ---- Records ----------------------------------------------------------------------------------------------- */

/* 4120 bytes. */
typedef struct _RKAPI_SCAN_STATISTICS {
    uint32_t processesScanned;
    uint32_t hiddenProcesses;
    uint64_t filesScanned; /* folder entries looked at */
    uint32_t hiddenFiles;
    uint32_t foldersScanned;
    /* offset 24: what the scan works on ("/proc/<pid>" or a folder), NUL-terminated when shorter */
    char16_t currentObject[2048];
} RKAPI_SCAN_STATISTICS;

/*
 * The records of the hidden lists (see rkAPI_GetNextHiddenFile). The sizes are byte counts, the terminating NUL
 * included. A hidden file's texts are both its full path (the first to show, the second to open). A hidden
 * process's first text is the path of its executable (empty when it cannot be read), the second the path of its
 * executable link in /proc, through which the image can be read even after its file was removed.
 */
typedef struct _RKAPI_HIDDEN_FILE_DATA {
    char16_t* name;
    char16_t* path;
    int32_t nameSize;
    int32_t pathSize;
} RKAPI_HIDDEN_FILE_DATA; /* 24 bytes */

typedef struct _RKAPI_HIDDEN_PROCESS_DATA {
    uint32_t processId;
    int32_t imagePathSize;
    int32_t imageLinkSize;
    uint32_t reserved;
    char16_t* imagePath;
    char16_t* imageLink;
} RKAPI_HIDDEN_PROCESS_DATA; /* 32 bytes */

/* ---- Entry points ------------------------------------------------------------------------------------------ */

/* Starts the library (counted: each call needs its rkAPI_UninitAPI). RKAPI_READY when ready. */
typedef int32_t (*rkAPI_InitAPI_t)(void);
/* The last one stops every running scan, waits for it and frees every scan context still made. */
typedef void (*rkAPI_UninitAPI_t)(void);

/* A new scan context, or null when the library is not started or memory runs out. */
typedef void* (*rkAPI_InitScanEngines_t)(void);
/* Stops the context's scan, waits for it and frees the context. An unknown context is ignored. */
typedef void (*rkAPI_UninitScanEngines_t)(void* context);

/* The RKAPI_SCAN_OPTION_* mask of the next scan. */
typedef int32_t (*rkAPI_SetScanOptions_t)(void* context, uint32_t options);
/*
 * Adds an absolute path to the next scan's file check (a folder is walked, any other entry is checked in its
 * folder). The paths are taken by the next rkAPI_StartScan, so a context can be configured and run again.
 */
typedef int32_t (*rkAPI_AddFileScanPath_t)(void* context, const char16_t* path);
/* Starts a scan on the library's thread; RKAPI_ERROR_BUSY while one runs. */
typedef int32_t (*rkAPI_StartScan_t)(void* context);
/* 0 while the scan runs, 1 otherwise (also before any scan, after a stop, and for an unknown context). */
typedef int32_t (*rkAPI_IsScanFinished_t)(void* context);
typedef int32_t (*rkAPI_GetFileScanStatus_t)(void* context);
typedef int32_t (*rkAPI_GetProcessScanStatus_t)(void* context);
/* Fills the record; it is left alone for an unknown context. */
typedef void (*rkAPI_GetStatistics_t)(void* context, RKAPI_SCAN_STATISTICS* statistics);
/* Ends the running scan soon; what it found so far stays listed. Harmless without a running scan. */
typedef int32_t (*rkAPI_StopScan_t)(void* context);
/* pause 1 holds the running scan, 0 lets it go on; RKAPI_ERROR_NOT_RUNNING without a running scan. */
typedef int32_t (*rkAPI_PauseScan_t)(void* context, int32_t pause);

/*
 * The hidden lists of the context's last scan: a list handle, or null while a scan runs or before any scan. The
 * handle belongs to the context (nothing gives it back) and stays usable until the next scan starts or the
 * context is freed; asking again starts the walk of the list over.
 *
 * The walk, entry by entry: call rkAPI_GetNextHidden* with both buffer pointers null; the library fills the two
 * sizes (bytes, NUL included) and answers RKAPI_MORE_DATA. Call again with buffers of at least those sizes and
 * the sizes left as they were (they tell the library how much it may write); the library writes the texts
 * (cut at a buffer's end, NUL-terminated whenever the buffer has room for it), moves to the next entry and
 * answers RKAPI_SUCCESS. After the last entry every call answers RKAPI_ERROR_NO_MORE_ENTRIES, and an unknown
 * handle RKAPI_ERROR_INVALID_ARGUMENT; both are negative, so a walk always ends. A size is never negative, and
 * never more than 1 MiB. A negative size given back is taken as 0.
 */
typedef void* (*rkAPI_GetHandleToHiddenFileList_t)(void* context);
typedef int32_t (*rkAPI_GetNextHiddenFile_t)(void** list, RKAPI_HIDDEN_FILE_DATA* data);
typedef void* (*rkAPI_GetHandleToHiddenProcessList_t)(void* context);
typedef int32_t (*rkAPI_GetNextHiddenProcess_t)(void** list, RKAPI_HIDDEN_PROCESS_DATA* data);

/* ---- For tests only ---------------------------------------------------------------------------------------- */

/*
 * Tests replace the ordinary views, the ones a rootkit falsifies, to hide an entry deterministically: while set,
 * a process id for which hideProcess answers non-zero is left out of the /proc listing, and a folder entry for
 * which hideFolderEntry answers non-zero (folder path and entry name, bytes) is left out of the readdir listing.
 * The probes and the raw entries stay real. The functions run on the scan threads. A null argument restores the
 * real views. Not for production use: the suite never calls it.
 */
typedef struct RKAPI_VIEWS_FOR_TESTING {
    uint32_t size; /* sizeof(RKAPI_VIEWS_FOR_TESTING) */
    void* context;
    int32_t (*hideProcess)(void* context, uint32_t processId);
    int32_t (*hideFolderEntry)(void* context, const char* folder, const char* name);
} RKAPI_VIEWS_FOR_TESTING;
typedef int32_t (*rkAPI_SetViewsForTesting_t)(const RKAPI_VIEWS_FOR_TESTING* views);

#ifdef __cplusplus
}
#endif
