#pragma once

/*
 * The three section functions of "ntdll.dll" (the file libntdll.so in the install folder) that the on-access scan
 * maps files with. A section handle is a file descriptor (the minifilter library's create-section hands out a
 * duplicate of the event's descriptor); the process handle is ignored, views are always in the calling process.
 *
 * A view is a private anonymous copy of the file's bytes read with pread, never a mapping of the file itself:
 * another process may truncate a scanned file at any time, and a mapping of it would then raise SIGBUS in the
 * service. Statuses are NT statuses: 0 success, a negative value (0xC...) a failure.
 *
 * Plain C: usable from C and C++.
 */

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define NTDLL_STATUS_SUCCESS ((int32_t)0)
#define NTDLL_STATUS_IN_PAGE_ERROR ((int32_t)0xC0000006)
#define NTDLL_STATUS_INVALID_HANDLE ((int32_t)0xC0000008)
#define NTDLL_STATUS_INVALID_PARAMETER ((int32_t)0xC000000D)
#define NTDLL_STATUS_NO_MEMORY ((int32_t)0xC0000017)
#define NTDLL_STATUS_INVALID_VIEW_SIZE ((int32_t)0xC000001F)
#define NTDLL_STATUS_MAPPED_FILE_SIZE_ZERO ((int32_t)0xC000011E)

/* Maps the bytes of the section from *sectionOffset (0 when null) for *viewSize bytes (0: to the end) into a new
 * view at *baseAddress, and sets *viewSize to the view's length. Bytes past a file that shrank meanwhile read as 0. */
typedef int32_t (*NtMapViewOfSection_t)(void* sectionHandle, void* processHandle, void** baseAddress, uint64_t zeroBits,
                                        uint64_t commitSize, int64_t* sectionOffset, uint64_t* viewSize,
                                        int32_t inheritDisposition, uint32_t allocationType, uint32_t pageProtection);
typedef int32_t (*NtUnmapViewOfSection_t)(void* processHandle, void* baseAddress);
typedef int32_t (*NtClose_t)(void* handle);

#ifdef __cplusplus
}
#endif
