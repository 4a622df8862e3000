#pragma once

/*
 * The C interface of the quarantine store library ("bdquar.dll", the file libbdquar.so in the engine folder). The
 * quarantine module loads the library and binds every entry point by its name; this header gives the entry points
 * as function-pointer types and the records that cross the border.
 *
 * The store: one folder (set with QUAR_OPTION_FOLDER) that only the store's own user may enter (0700, files
 * 0600), holding an index database and one content file per record. A content file never holds the quarantined
 * bytes as they were: it starts with a header of its own and the content follows transformed with a key of the
 * record, so it can neither run nor be opened as the file it was by accident. A restore brings back the content,
 * the owner (when the restoring process may give files away), the permission bits and the modification time.
 *
 * Conventions:
 * - Every entry point with a result returns a QUAR_ERROR_* value: 0 success, every other value a failure.
 * - Texts are NUL-terminated UTF-16 (char16_t). File names are bytes on Linux: a byte that is not part of valid
 *   UTF-8 travels as the lone code unit U+DC80-U+DCFF and goes back to the same byte, so any file can be named.
 * - Paths of files to add and restore are absolute and are walked one folder at a time without following any
 *   link; a path with a "." or ".." component is refused.
 * - The store handle (what QuarCreate hands out) points to a QuarantineStoreHandle table
 *   (VendorSdk/QuarantineStoreHandle.h), which the scan engine calls for its own quarantine actions. Every call
 *   of this library and of the table may come from any thread, several at once, until QuarDelete; the handle and
 *   the table must not be used after it.
 *
 * Plain C: usable from C and C++.
 */

#include "VendorSdk/QuarantineStoreHandle.h"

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

#define QUAR_ERROR_NONE 0
#define QUAR_ERROR_NOT_ENOUGH_SPACE 1 /* the file system is full, or a quota is reached */
#define QUAR_ERROR_IO 2               /* a read or write failed, or a content file is damaged */
#define QUAR_ERROR_ALREADY_EXISTS 3   /* the restore destination exists; it is left untouched */
#define QUAR_ERROR_CANNOT_DELETE 4    /* the original could not be taken away; it stays where it was */
#define QUAR_ERROR_NO_SYSTEM_RESOURCES 5
#define QUAR_ERROR_NO_MORE_FILES 6 /* the end of an enumeration; QuarDeleteAllItems on an empty store */
#define QUAR_ERROR_NOT_FOUND 7     /* no such record or file, or the file changed while it was being taken */
#define QUAR_ERROR_INSUFFICIENT_BUFFER 8
#define QUAR_ERROR_REBOOT 9
#define QUAR_ERROR_INVALID_PARAMETER 10 /* a null or unknown handle, a malformed id or path, unknown flags */
#define QUAR_ERROR_INVALID_REG_KEY 11
#define QUAR_ERROR_FOLDER_NOT_SET 12 /* QUAR_OPTION_FOLDER was not set (successfully) yet */
#define QUAR_ERROR_ACCESS_DENIED 13  /* the system refused, a link was met on a path, or the caller may not */
#define QUAR_ERROR_WINDOWS_EFS 14
#define QUAR_ERROR_CACHE_ALREADY_CREATED 15
#define QUAR_ERROR_CACHE_NOT_CREATED 16
#define QUAR_ERROR_CACHE_BEING_CREATED 17
#define QUAR_ERROR_CACHE_CREATE_CANCEL 18
#define QUAR_ERROR_CACHE_DB 19 /* the index database cannot be read or written (damaged, newer format, ...) */
#define QUAR_ERROR_DESTINATION_REFUSED 20 /* the caller may not make the restore destination (QUAR_RESTORE_CHECK) */
#define QUAR_ERROR_QUOTA_REACHED 21       /* the file's owner holds what the store keeps for one owner (below) */
#define QUAR_ERROR_USERS_QUOTA_REACHED 22 /* the users together hold what the store keeps for them all (below) */

/*
 * What the store keeps for one owner (the user id of the original files), so that one user's files cannot fill the
 * store nor the disk: the suite's table of what each user may make the service keep gives its records and bytes of
 * content (CorvaneCommon::UserStore::Quarantine: 1000 records and 1 GiB, and on a smaller disk no more than a
 * user's part of it leaves the quarantine, CorvaneCommon::UserBytesOf). Adding a file whose owner's records would pass
 * either bound answers QUAR_ERROR_QUOTA_REACHED and leaves the file where it was. The owners but root and the store's
 * own user together keep no more content than the users' total of the same table leaves the quarantine
 * (CorvaneCommon::UsersBytesOf: four users' shares); a file that would pass it answers QUAR_ERROR_USERS_QUOTA_REACHED
 * and stays where it was. Root's files and those of the
 * store's own user are bound by the disk alone. A file of any other owner is also refused, with
 * QUAR_ERROR_NOT_ENOUGH_SPACE, when its content would reach into the part of the store's file system the service
 * keeps for administrators' changes and detections (a tenth of it, at least 16 MiB and at most 1 GiB).
 */

/* ---- Options and flags ------------------------------------------------------------------------------------- */

/*
 * QuarSetStringOption: the store's folder. It is created when missing (its parent must exist), must belong to
 * the process's effective user and not be a link (the folders above it are the installation's and are opened
 * as they are), and gets mode 0700. The index is opened (and made, when missing) there; an index that cannot
 * be read fails with QUAR_ERROR_CACHE_DB and is left as it is for inspection. When no other store has the folder
 * open, what a crash interrupted is finished or undone first: a file already taken from its place is never lost.
 * Setting the folder again moves the store to the new folder; enumerations already made keep reading the old
 * one.
 */
#define QUAR_OPTION_FOLDER 1

/* QuarRestoreFile: restore the record to the destination (the original path when the destination is empty). */
#define QUAR_RESTORE_TO_PATH 0x4
/* QuarRestoreFile: delete the record (the destination must be empty). */
#define QUAR_RESTORE_DELETE 0x2
/*
 * QuarRestoreFile, with QUAR_RESTORE_TO_PATH: every check the restore makes, and nothing written: the record is
 * stored (QUAR_ERROR_NOT_FOUND), the caller may have it back (QUAR_ERROR_ACCESS_DENIED), and, as the caller, every
 * folder on the destination's way can be passed through and the first one missing (or the last) written in
 * (QUAR_ERROR_DESTINATION_REFUSED), and nothing is at the destination yet (QUAR_ERROR_ALREADY_EXISTS).
 */
#define QUAR_RESTORE_CHECK 0x8

/* QuarAddFile: copy the file into the store and leave the original where it is. */
#define QUAR_ADD_KEEP_ORIGINAL 0x1

/* ---- Records ----------------------------------------------------------------------------------------------- */

/*
 * One record, as QuarEnumNext and QuarAddFile hand it out (72 bytes). The store owns it: release it with
 * QuarReleaseData. A record from QuarEnumNext stays valid until it is released, until the next QuarEnumNext on
 * the same enumeration or until QuarEnumDelete, whichever comes first (the store then frees it itself, so a
 * caller that only skips records never has to release them); one from QuarAddFile until it is released or the
 * store is deleted.
 */
typedef struct QuarData {
    uint32_t size; /* sizeof(QuarData) */
    int32_t objectStatus;
    const char16_t* id;         /* offset 8: the record's key: QuarRestoreFile takes it */
    const char16_t* path;       /* offset 16: where the file was */
    const char16_t* threatName; /* offset 24 */
    uint64_t originalSize;      /* bytes of content */
    int64_t modificationTime;   /* seconds since 1970-01-01 UTC, of the original */
    int64_t quarantineTime;     /* seconds since 1970-01-01 UTC, when it was added */
    uint32_t owner;             /* uid of the original */
    uint32_t group;             /* gid of the original */
    uint32_t mode;              /* permission bits of the original (07777) */
    uint32_t modificationTimeNanoseconds;
} QuarData;

/*
 * Who a restore acts for (the fifth argument of QuarRestoreFile; null: the calling process itself). The file
 * work then runs in a short-lived child process with exactly this identity, so a file or folder is only made
 * where that user could make it, and owned by that user. Only a process running as root can act for a user
 * other than itself. The caller must also have been able to read the original: the recorded owner, group and
 * mode must grant it read access, by the usual owner, group, other order, and it must have been able to pass
 * through every folder on the original's path as the store recorded them when the file was added (root and
 * administrators may have every record). A record added by an older store, which knew at most the original's own
 * folder, goes back only to the file's owner, root or an administrator.
 */
typedef struct QuarCaller {
    uint32_t size; /* sizeof(QuarCaller); a caller of 24 bytes (without flags) is taken as having none */
    uint32_t uid;
    uint32_t gid;
    uint32_t groupCount; /* supplementary groups, at most 65536 */
    const uint32_t* groups;
    uint32_t flags; /* QUAR_CALLER_* */
} QuarCaller;

/*
 * The caller is one of the machine's administrators (the service decides who is): it may have back any record,
 * whatever folders once closed the original to others. The file work is still done with its own identity.
 */
#define QUAR_CALLER_ADMINISTRATOR 0x1

/* ---- Entry points ------------------------------------------------------------------------------------------ */

/* Makes a store handle, not yet tied to a folder; release it with QuarDelete. */
typedef int32_t (*QuarCreate_t)(void** store);
/* Releases the store: its enumerations and every record it handed out go with it. A null handle is ignored. */
typedef void (*QuarDelete_t)(void* store);
/* Only QUAR_OPTION_FOLDER; any other option is QUAR_ERROR_INVALID_PARAMETER. */
typedef int32_t (*QuarSetStringOption_t)(void* store, int32_t option, const char16_t* value);

/*
 * Enumerations list the records of the store in the order they were added, as they were when the enumeration
 * was made (records added later are not listed, deleted ones are skipped). The store reads the index in pages,
 * so an enumeration costs little memory however large the store is. QuarEnumNext gives
 * QUAR_ERROR_NO_MORE_FILES after the last record.
 */
typedef int32_t (*QuarEnumCreate_t)(void* store, void** enumeration);
typedef int32_t (*QuarEnumNext_t)(void* enumeration, QuarData** data);
/* Frees an enumeration with its records not yet released. Unknown handles are ignored. */
typedef void (*QuarEnumDelete_t)(void* store, void* enumeration);
/* Frees a record. A record the store does not know (any more) is ignored. */
typedef void (*QuarReleaseData_t)(void* store, QuarData* data);

/*
 * Restores (QUAR_RESTORE_TO_PATH) or deletes (QUAR_RESTORE_DELETE) one record. A restore creates the missing
 * folders above the destination and the file itself, never following a link and never replacing anything
 * (QUAR_ERROR_ALREADY_EXISTS); the record leaves the store only when the file is complete. `caller` is null or
 * points to a QuarCaller (see there). On failure the record stays and nothing is left at the destination.
 */
typedef int32_t (*QuarRestoreFile_t)(void* store, const char16_t* id, const char16_t* destination, uint32_t flags,
                                     void* caller);
/*
 * Deletes every record. `requester` is only what the caller passes along (the asking process's id, or 0); the
 * store does not use it. QUAR_ERROR_NO_MORE_FILES when the store had no record.
 */
typedef int32_t (*QuarDeleteAllItems_t)(void* store, void* requester);
/*
 * Moves a regular file into the store under the threat name and the detection's object status: renamed into
 * the store when it lies on the store's file system, otherwise copied and then removed; with
 * QUAR_ADD_KEEP_ORIGINAL only copied. The file is opened through a walk that follows no link, and it is taken
 * only while its entry still is the file that was opened. `reserved` must be null. When `data` is not null it
 * receives the new record (release it with QuarReleaseData). On failure the file is where it was.
 */
typedef int32_t (*QuarAddFile_t)(void* store, const char16_t* path, const char16_t* threatName, int32_t objectStatus,
                                 uint32_t flags, void* reserved, QuarData** data);

#ifdef __cplusplus
}
#endif
