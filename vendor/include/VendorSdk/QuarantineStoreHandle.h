#pragma once

/*
 * The quarantine store handle: what the store library's QuarCreate hands out, what the quarantine module's
 * director gives back from its Handle operation, and what reaches the scan engine in _InitializeParams. It
 * points to this table (the store keeps it as the first member of its own state), so the engine can hand
 * detected files to the store without knowing anything else about it. The store owns the handle; the engine
 * only calls through it, on its scanning threads, possibly several at once.
 *
 * The engine hands over a file it has opened and checked itself: it walked the path without following any
 * link, holds the folder the file lies in, and checked just before the call that the entry still is the scanned
 * file (device and inode). The store must act on what it is given (descriptors, never the path again) and must
 * neither close the descriptors nor move their file offsets (read with pread): the engine still reads the file.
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

/* Who a user's add acts for (Quarantine.h). */
struct QuarCaller;

typedef struct QuarantineStoreHandle {
    /* sizeof(QuarantineStoreHandle), set by the store; the engine refuses a smaller table. */
    uint32_t size;
    uint32_t reserved;
    /* The store's own state, passed back as the first argument of every function. */
    void* context;

    /*
     * Moves a file into the store: takes its content from `file` (a descriptor open for reading on it), records
     * it under `originalPath` (NUL-terminated UTF-16; bytes that are not valid UTF-8 as U+DC80-U+DCFF) with the
     * threat name and the object status of the detection, and then removes the entry `name` (bytes, no '/')
     * from the folder `parentFolder` (a descriptor of the folder, opened O_PATH: use it with the *at calls), but
     * only while that entry still is the file of `file` (same device and inode). Returns 0 when the file is in
     * the store and its entry is gone; on any other result the file must be where it was.
     */
    int32_t (*AddFileAt)(void* context, int32_t parentFolder, const char* name, int32_t file,
                         const char16_t* originalPath, const char16_t* threatName, int32_t objectStatus);

    /*
     * Copies a file into the store, leaving the original where it is: content from `file`, recorded as above.
     * Returns 0 when the copy is in the store.
     */
    int32_t (*AddFileCopy)(void* context, int32_t file, const char16_t* originalPath, const char16_t* threatName,
                           int32_t objectStatus);

    /*
     * AddFileAt for a user (`caller`: uid, gid and supplementary groups; not null): what the move changes where the
     * file was is done with that user's access alone. The store takes the file's content (a link into the store
     * on the same file system, else a copy) and removes the entry `name` with the user's file-system identity, as a
     * process of the user's would (search and write on its folder, the sticky folder's owner rule, read-only
     * mounts), and only while the entry still is the file. A file that has other names is taken only when the user
     * owns it: its other names are not the user's to change. QUAR_ERROR_ACCESS_DENIED when the user could not take
     * it; the file is then where it was. The table's size tells a store that has this function.
     */
    int32_t (*AddFileAtAs)(void* context, int32_t parentFolder, const char* name, int32_t file,
                           const char16_t* originalPath, const char16_t* threatName, int32_t objectStatus,
                           const struct QuarCaller* caller);
} QuarantineStoreHandle;

#ifdef __cplusplus
}
#endif
