#pragma once

/*
 * The extra exports of the injector build of the minifilter library (a libgzfltum.so that only test engine
 * folders link): events are submitted in-process instead of coming from the kernel.
 */

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define GZFLT_INJECTOR_OPEN 1
#define GZFLT_INJECTOR_EXEC 2
#define GZFLT_INJECTOR_CLOSE_WRITE 3

/* Counters of GzfltInjector_Count. */
#define GZFLT_INJECTOR_MARKS_ADDED 0
#define GZFLT_INJECTOR_MARKS_REMOVED 1
#define GZFLT_INJECTOR_IGNORE_MARKS 2
#define GZFLT_INJECTOR_IGNORE_MARKS_REMOVED 3
#define GZFLT_INJECTOR_FLUSHES 4
#define GZFLT_INJECTOR_CLOSE_WRITES_READ 5
#define GZFLT_INJECTOR_SECOND_ANSWERS 100

/* Submits an event on an open of the file at path, by process pid running program. Returns its token, 0 when the
 * file cannot be opened or the library is not initialised. */
typedef uint64_t (*GzfltInjector_Submit_t)(int32_t kind, const char* path, int32_t pid, const char* program,
                                           int32_t network);
/* The same, the file at path shown under the name `shown` by the query-DOS-name entry, and with otherNamespace
 * not 0 opened through a mount of another mount namespace (GZFLT_SCAN_ATTRIBUTE_OTHER_NAMESPACE). */
typedef uint64_t (*GzfltInjector_SubmitNamed_t)(int32_t kind, const char* path, const char* shown,
                                                int32_t otherNamespace, int32_t pid, const char* program,
                                                int32_t network);
/* 1 allowed, 0 refused, -1 no answer within timeoutMs. */
typedef int32_t (*GzfltInjector_Wait_t)(uint64_t token, int32_t timeoutMs);
/* Queues a boot-sector request for the device; 0 or a negative errno value. */
typedef int32_t (*GzfltInjector_SubmitBootSector_t)(const char* device);
/* Every waiting permission event counts as overdue now. */
typedef void (*GzfltInjector_FireTimeout_t)(void);
/* The entries of a list option (55, 59, 63, 82, the excluded programs), NUL-separated into buffer; returns the
 * number of entries, or -ENOSPC when they do not fit. */
typedef int32_t (*GzfltInjector_ReadList_t)(uint32_t option, char* buffer, uint32_t size);
/* The protected processes into pids; returns their number. */
typedef int32_t (*GzfltInjector_ProtectedProcesses_t)(int32_t* pids, uint32_t capacity);
/* The next call of the table's entry (its index, 2 to 14) answers status without taking effect. */
typedef void (*GzfltInjector_FailNext_t)(uint32_t entry, int32_t status);
/* How often the table's entry was called. */
typedef uint32_t (*GzfltInjector_CallCount_t)(uint32_t entry);
/* The source's counters (GZFLT_INJECTOR_MARKS_ADDED ...). */
typedef uint32_t (*GzfltInjector_Count_t)(int32_t counter);
/* The verdicts in the library's cache. */
typedef uint32_t (*GzfltInjector_CacheSize_t)(void);

/* Moves the clock that dates a scan's start by this many seconds, so a file just written counts as old. */
typedef void (*GzfltInjector_SetClockOffset_t)(int64_t seconds);

/* How long a worker that has just answered reads on before it sleeps, in microseconds. */
typedef void (*GzfltInjector_SetLinger_t)(int64_t microseconds);

/* Opens allowed without a scan because every normal worker was busy longer than the time-out. */
typedef uint64_t (*GzfltInjector_AllowedWithoutScan_t)(void);

/* Opens allowed by the watchdog because their verdict did not come within the time-out. */
typedef uint64_t (*GzfltInjector_AllowedAtTimeOut_t)(void);

/* The scan ids marked as failed (option 0x4102) that no ended scan has taken back yet. */
typedef uint32_t (*GzfltInjector_FailedScans_t)(void);

/* The permission events read and not yet let go (waiting for a worker, being judged, or answered and in hand). */
typedef uint32_t (*GzfltInjector_Waiting_t)(void);

/* A disk mounted now: the library's next look at the mount table finds it. */
typedef void (*GzfltInjector_AddMount_t)(const char* device);

/* While hold is not 0, looking up an opener's program waits: the tests before a scan hang, as on a stuck file
 * system. */
typedef void (*GzfltInjector_HoldProgramLookups_t)(int32_t hold);

#ifdef __cplusplus
}
#endif
