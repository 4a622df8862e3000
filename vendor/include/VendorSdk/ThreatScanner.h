#pragma once

/*
 * The C interface of the scan engine library ("scan.dll", the file libscan.so in the engine folder). The
 * anti-malware engine module loads the library and binds every entry point by its name; this header gives the
 * entry points as function-pointer types and the records that cross the border.
 *
 * Conventions:
 * - Every entry point returns a 32-bit result: 0 is success, every other value a failure (the informational
 *   codes with the top bits 0x4 included). The codes are the THREAT_SCANNER_* results below.
 * - Texts are NUL-terminated UTF-16 (char16_t). File names are bytes on Linux: a byte that is not part of valid
 *   UTF-8 travels as the lone code unit U+DC80-U+DCFF and goes back to the same byte, so any file can be named.
 * - Handles of open files are file descriptors.
 * - Instances are independent: several work at once, each called by one thread at a time. Callbacks run on the
 *   thread of the scan call, before it returns.
 * - Object types, object statuses, threat types and scan actions are the suite's ObjectType, ObjectStatus,
 *   ThreatType and ScanAction numbers.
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

#define THREAT_SCANNER_SUCCESS ((int32_t)0)
#define THREAT_SCANNER_STOPPED ((int32_t)0x40000001)
#define THREAT_SCANNER_NO_PLUGINS ((int32_t)0x40000003)
#define THREAT_SCANNER_MAX_FILES ((int32_t)0x40000004)
#define THREAT_SCANNER_MAX_LEVELS ((int32_t)0x40000005)
#define THREAT_SCANNER_MAX_BYTES ((int32_t)0x40000006)
#define THREAT_SCANNER_FAILED ((int32_t)0xC0000000)
#define THREAT_SCANNER_FILE_OPEN ((int32_t)0xC0000001)
#define THREAT_SCANNER_FILE_CREATE ((int32_t)0xC0000002)
#define THREAT_SCANNER_FILE_SEEK ((int32_t)0xC0000003)
#define THREAT_SCANNER_FILE_REMOVE ((int32_t)0xC0000004)
#define THREAT_SCANNER_FILE_COPY ((int32_t)0xC0000005)
#define THREAT_SCANNER_FILE_RENAME ((int32_t)0xC0000006)
#define THREAT_SCANNER_FILE_MOVE ((int32_t)0xC0000007)
#define THREAT_SCANNER_FIR_FIND ((int32_t)0xC000000B)
#define THREAT_SCANNER_FN_INIT ((int32_t)0xC000000F)
#define THREAT_SCANNER_NO_MEMORY ((int32_t)0xC0000010)
#define THREAT_SCANNER_PATH_ERROR ((int32_t)0xC0000011)
#define THREAT_SCANNER_INVALID_HANDLE ((int32_t)0xC0000012)
#define THREAT_SCANNER_DISINFECT ((int32_t)0xC0000013)
#define THREAT_SCANNER_NOT_SUPPORTED ((int32_t)0xC0000015)
#define THREAT_SCANNER_PARAM2 ((int32_t)0xC0000017)
#define THREAT_SCANNER_PARAM3 ((int32_t)0xC0000018)
#define THREAT_SCANNER_PARAM4 ((int32_t)0xC0000019)
#define THREAT_SCANNER_PARAM5 ((int32_t)0xC000001A)
#define THREAT_SCANNER_FILE_READ ((int32_t)0xC000001B)
#define THREAT_SCANNER_UTF_CONVERSION ((int32_t)0xC000001C)
#define THREAT_SCANNER_PATH_ACCESS ((int32_t)0xC000001D)
#define THREAT_SCANNER_TMP_PATH ((int32_t)0xC000001E)
#define THREAT_SCANNER_PLUGIN ((int32_t)0xC000001F)
#define THREAT_SCANNER_FILE_WRITE ((int32_t)0xC0000020)
#define THREAT_SCANNER_DBINFO_UNAVAILABLE ((int32_t)0xC0001002)
#define THREAT_SCANNER_LOADING_ENGINE ((int32_t)0xC0001003)
#define THREAT_SCANNER_ALLOCATING_ENGINE ((int32_t)0xC0001004)
#define THREAT_SCANNER_SHARED_MEM_MAPPING ((int32_t)0xC0001005)
#define THREAT_SCANNER_FILE_INFORMATION ((int32_t)0xC0001006)
#define THREAT_SCANNER_INIT_REQUIRED ((int32_t)0xC0001007)
#define THREAT_SCANNER_INVALID_ARGUMENT ((int32_t)0xC0001008)
#define THREAT_SCANNER_BUSY ((int32_t)0xC0001009)
#define THREAT_SCANNER_COULD_NOT_SET_PRIORITY ((int32_t)0xC000100A)
#define THREAT_SCANNER_COULD_NOT_UPDATE_INSTANCE ((int32_t)0xC000100B)
#define THREAT_SCANNER_COULD_NOT_INITIALIZE ((int32_t)0xC000100C)

/* ---- Numbers shared with the suite ------------------------------------------------------------------------- */

/* ObjectType */
#define THREAT_SCANNER_OBJECT_FILE 0
#define THREAT_SCANNER_OBJECT_BOOT_SECTOR 1
#define THREAT_SCANNER_OBJECT_PROCESS 2
#define THREAT_SCANNER_OBJECT_REGISTRY_KEY 3
#define THREAT_SCANNER_OBJECT_COOKIE 4
#define THREAT_SCANNER_OBJECT_MIME_MESSAGE 5
#define THREAT_SCANNER_OBJECT_STREAM 6

/* ObjectStatus */
#define THREAT_SCANNER_STATUS_SCAN_FAILED 0
#define THREAT_SCANNER_STATUS_CLEAN 1
#define THREAT_SCANNER_STATUS_DISINFECTED 2
#define THREAT_SCANNER_STATUS_INFECTED 3
#define THREAT_SCANNER_STATUS_SUSPICIOUS 4
#define THREAT_SCANNER_STATUS_DELETED 5
#define THREAT_SCANNER_STATUS_MOVED 6
#define THREAT_SCANNER_STATUS_HIDDEN 7
#define THREAT_SCANNER_STATUS_UPDATE_FAILED 8
#define THREAT_SCANNER_STATUS_DELETED_REBOOT 9
#define THREAT_SCANNER_STATUS_PASSWORD_PROTECTED 10
#define THREAT_SCANNER_STATUS_MOVED_REBOOT 11

/* ThreatType */
#define THREAT_SCANNER_THREAT_VIRUS 0
#define THREAT_SCANNER_THREAT_SPYWARE 1
#define THREAT_SCANNER_THREAT_ADWARE 2
#define THREAT_SCANNER_THREAT_SPAM 3
#define THREAT_SCANNER_THREAT_ROOTKIT 4
#define THREAT_SCANNER_THREAT_DIALER 5
#define THREAT_SCANNER_THREAT_APP 6
#define THREAT_SCANNER_THREAT_ARCH_BOMB 7

/* ScanAction: what the scan callback answers for a reported object. */
#define THREAT_SCANNER_ACTION_DEFAULT 0
#define THREAT_SCANNER_ACTION_NONE 1
#define THREAT_SCANNER_ACTION_ABORT 2
#define THREAT_SCANNER_ACTION_DISINFECT 3
#define THREAT_SCANNER_ACTION_RENAME 4
#define THREAT_SCANNER_ACTION_DELETE 5
#define THREAT_SCANNER_ACTION_QUAR_COPY 6
#define THREAT_SCANNER_ACTION_QUAR_MOVE 7
#define THREAT_SCANNER_ACTION_QUAR_COPY_ARCH 8
#define THREAT_SCANNER_ACTION_QUAR_MOVE_ARCH 9
#define THREAT_SCANNER_ACTION_DISINFECT_ONLY 10
#define THREAT_SCANNER_ACTION_SKIP 11

/* ---- Options (per instance) -------------------------------------------------------------------------------- */

/*
 * Integer options (SetIntOption, GetOption). Booleans are 0 or 1; GetOption gives back what was set, or the
 * default. An option id the engine does not know, or a text option given to the integer calls, is refused
 * with THREAT_SCANNER_NOT_SUPPORTED. What the engine does with them:
 * - SCAN_PACKED, SCAN_ARCHIVES, SCAN_EMAIL (default 1): unpack and parse executables, look inside archives, look
 *   inside e-mail messages. With SCAN_ARCHIVES 0 an archive is scanned as plain bytes only; the scanned object's
 *   record then has THREAT_SCANNER_SCAN_FLAG_ARCHIVE_NOT_OPENED when it is an archive or holds one.
 * - DEEP_SCAN (default 0): also report broken executables as suspicious.
 * - MAX_ARCHIVE_DEPTH_LEVEL (default 0, no limit of the instance's own): inner objects nested deeper than this
 *   many containers are not scanned (the scanned object's record then has THREAT_SCANNER_SCAN_FLAG_LIMIT_EXCEEDED).
 * - MAX_ARCHIVE_FILE_SIZE (default 0 or negative, no limit of the instance's own): inner objects larger than this
 *   many bytes are not scanned (same flag).
 *   Besides these the engine keeps limits of its own for every scan call (nesting, inner objects, bytes, time).
 *   An object whose content was not scanned in full because a limit was reached is never clean: it is reported
 *   SCAN_FAILED with THREAT_SCANNER_SCAN_FLAG_LIMIT_EXCEEDED (infected or suspicious when a threat was found in
 *   what was scanned), and the engine's log names the limit (MaxFiles, MaxLevels, MaxBytes), as does the flag
 *   beside it (THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT and the three after it). A file larger than
 *   the engine's size limit is scanned up to that size. An archive the engine takes for a bomb is SUSPICIOUS with
 *   threat type ARCH_BOMB; protected content it cannot open makes the object PASSWORD_PROTECTED.
 * - REPORT_CLEAN_ARCHIVE_MEMBERS (default 0): report clean inner objects too.
 * - STOP_SCAN: see below.
 * - SMART_SCAN_SKIPPED_FILES: read only, always 0 (the engine has no smart database).
 * - FOLLOW_LINKS is kept but links are never followed; the others are kept and read back.
 */
#define THREAT_SCANNER_OPTION_SCAN_PACKED 25
#define THREAT_SCANNER_OPTION_SCAN_ARCHIVES 26
#define THREAT_SCANNER_OPTION_SCAN_EMAIL 27
#define THREAT_SCANNER_OPTION_MAX_ARCHIVE_DEPTH_LEVEL 40
#define THREAT_SCANNER_OPTION_STOP_SCAN 56
#define THREAT_SCANNER_OPTION_MAX_ARCHIVE_FILE_SIZE 71
#define THREAT_SCANNER_OPTION_SCAN_SYS 76
#define THREAT_SCANNER_OPTION_SCAN_COOKIES 78
#define THREAT_SCANNER_OPTION_SCAN_REG 79
#define THREAT_SCANNER_OPTION_SCAN_PROC 80
#define THREAT_SCANNER_OPTION_DEEP_SCAN 87
#define THREAT_SCANNER_OPTION_FOLLOW_LINKS 88
#define THREAT_SCANNER_OPTION_SYSTEM_FILE_CACHE 98
#define THREAT_SCANNER_OPTION_REPORT_FLAG_REGISTRY 106
#define THREAT_SCANNER_OPTION_CLEAN_MALWARE_TRACES 107
#define THREAT_SCANNER_OPTION_ALLOW_REBOOT 110
#define THREAT_SCANNER_OPTION_SMART_SCAN 4078
#define THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS 4080
#define THREAT_SCANNER_OPTION_CBK_FILE_ONLY_STATUS 4081
#define THREAT_SCANNER_OPTION_ENABLE_CORE_IF 4083
#define THREAT_SCANNER_OPTION_QUARANTINE_REMOVE_READ_ONLY 4090
#define THREAT_SCANNER_OPTION_SMART_SCAN_SKIPPED_FILES 5001
#define THREAT_SCANNER_OPTION_ALLOW_NEW_FILE_CREATION 5002
#define THREAT_SCANNER_OPTION_PROTECT_SCAN_BUFFER 5003
#define THREAT_SCANNER_OPTION_SILENT_SUBMIT_DUMP 6001
#define THREAT_SCANNER_OPTION_SILENT_SUBMIT_DEFAULT_ACTION 6002
#define THREAT_SCANNER_OPTION_ACTIVATE_AV_SUPPORT 6010

/*
 * Text options (SetStringOption; a null text clears the value). Stored with the instance; the lists are texts
 * of elements each followed by ';'.
 */
#define THREAT_SCANNER_OPTION_EXTENSIONS 43
#define THREAT_SCANNER_OPTION_EXCLUDE_EXTENSIONS 44
#define THREAT_SCANNER_OPTION_EXCLUDE_NAMES 86
#define THREAT_SCANNER_OPTION_CLEANING_MESSAGE 4085
#define THREAT_SCANNER_OPTION_DELETING_MESSAGE 4086
#define THREAT_SCANNER_OPTION_CLEANING_FINISHED_MESSAGE 4087
#define THREAT_SCANNER_OPTION_CLEANING_FAILED_MESSAGE 4088
#define THREAT_SCANNER_OPTION_CLEANER_NAME 4089
/*
 * The user the instance's scans act for: "<uid>:<gid>" and ":<group>" for each supplementary group, in decimal (a
 * text of any other form is THREAT_SCANNER_INVALID_ARGUMENT and changes nothing); empty, the caller's own access.
 * With a user, what a scan opens by path, what an action changes (a deletion, the removal of a file moved to the
 * quarantine) and what the path is looked up with are that user's access alone: what the user could not open or
 * remove is neither scanned nor changed (SCAN_FAILED with OPEN_FAILED, or with ACTION_FAILED and NOT_PERMITTED), and
 * a file of another owner that has other names is not taken away at all (ACTION_FAILED and NOT_PERMITTED): its other
 * names are not the user's to change.
 */
#define THREAT_SCANNER_OPTION_ACTING_USER 4091

/*
 * THREAT_SCANNER_OPTION_STOP_SCAN: setting 1 while a scan call runs on the instance (from the scan callback,
 * usually) makes that call skip everything it has not scanned yet and return; setting 0 withdraws the request.
 * The request belongs to the running call: it is cleared when the call returns, and a request made while no
 * call runs has no effect. GetOption reads 1 only while a stopped call is still running. A stopped call that had
 * already found a threat returns 0 with that verdict; otherwise it returns THREAT_SCANNER_STOPPED.
 */

/* ---- Records ----------------------------------------------------------------------------------------------- */

/* The engine instance: opaque. */
typedef struct CThreatScannerStruct CThreatScannerStruct;

/* The minifilter library's function table: opaque to the engine. */
typedef struct _GZFLT_FUNCTIONS _GZFLT_FUNCTIONS;

/*
 * The start-up callback of _InitializeParams. The engine passes its event code second and a pointer to a 32-bit
 * answer fourth; the first and third arguments are reserved (null). This engine keeps no start-up cache and
 * does not call it.
 */
typedef int32_t (*ThreatScannerInitCallback)(void* reserved1, uint32_t code, void* reserved2, uint32_t* answer);

/*
 * The start block of ThreatScanner_InitializeEx, 120 bytes, zeroed by the caller before it fills it. The
 * quarantine handle, when not null, points to a QuarantineStoreHandle (VendorSdk/QuarantineStoreHandle.h); the
 * engine uses it for its quarantine actions and never releases it. The texts only need to live for the call.
 * The temporary folder, when given, is the root below which the engine keeps the files it extracts while
 * scanning (extracted archive members are malware): it must be a 0700 folder of the engine's own user, not a
 * link; the engine makes it when it is missing, and refuses a start with THREAT_SCANNER_TMP_PATH when it is
 * not usable. Without one the engine uses a 0700 folder of its own below the suite's data folder. At its first
 * start in a process the engine removes what an ended process left in the root.
 */
typedef struct _InitializeParams {
    uint32_t size; /* 120 */
    uint32_t reserved0;
    void* quarantineHandle;
    const char16_t* engineFolder;
    const char16_t* quarantineFolder;
    const char16_t* temporaryFolder;
    uint32_t reserved1; /* 0 */
    uint8_t reserved2[36];
    ThreatScannerInitCallback initCallback;
    uint8_t reserved3[32];
} _InitializeParams;

/*
 * The smart database's functions, 40 bytes. The caller sets size to 40; ThreatScanner_GetSmartDBFunctions
 * fills the rest. A null function means the engine does not provide it: this engine keeps no smart database,
 * so it leaves all of them null and every file is scanned.
 */
typedef int32_t (*ThreatScannerSmartDBGetByFileId)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t);
typedef int32_t (*ThreatScannerSmartDBSetByFileId)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t);
typedef int32_t (*ThreatScannerSmartDBSearchDat)(uint64_t, uint64_t, uint64_t, uint32_t, uint64_t, uint64_t, uint64_t);
typedef struct _SmartDBExportedFunctions {
    uint32_t size; /* 40 */
    uint32_t reserved0;
    ThreatScannerSmartDBGetByFileId getByFileId;
    ThreatScannerSmartDBSetByFileId setByFileId;
    ThreatScannerSmartDBSearchDat searchDat;
    void* reserved1;
} _SmartDBExportedFunctions;

/*
 * One reported object, valid only while the scan callback runs (copy what you keep). A null text reads as an
 * empty text.
 *
 * Which objects are reported, in this order, during one scan call:
 * - each inner object (archive member, e-mail attachment or part, unpacked content) when it has been scanned:
 *   those that are not clean always, clean ones only with THREAT_SCANNER_OPTION_REPORT_CLEAN_ARCHIVE_MEMBERS;
 *   an inner object is reported before the container that holds it;
 * - last, the scanned object itself, always (unless the call was stopped before anything was found), with the
 *   verdict on the whole object: infected when it or anything inside it is (the threat name is then the first
 *   threat found, and THREAT_SCANNER_SCAN_FLAG_INNER_THREAT tells that it was found inside).
 *
 * Fields:
 * - objectPath: the path given to the scan call (empty for buffers without one).
 * - parentContainers and innerObject: empty for the scanned object itself. For an inner object, innerObject is
 *   its name inside its container ("#n", the n-th inner object of its container, when it has none) and
 *   parentContainers names its containers from the outside in, joined with THREAT_SCANNER_CONTAINER_SEPARATOR:
 *   the scanned object's path (when there is one) and then every container between it and the inner object
 *   ("/home/a/b.zip=>a.zip" for eicar.com in a.zip in /home/a/b.zip).
 * - depthLevel: 0 for the scanned object, 1 for its direct inner objects, and so on.
 * - objectType: the type given to the scan call for the scanned object; for an inner object
 *   THREAT_SCANNER_OBJECT_MIME_MESSAGE when its direct container is an e-mail message, otherwise
 *   THREAT_SCANNER_OBJECT_FILE.
 * - objectFlags, archiveFlags, scanStatusFlags: THREAT_SCANNER_OBJECT_FLAG_*, THREAT_SCANNER_ARCHIVE_FLAG_*,
 *   THREAT_SCANNER_SCAN_FLAG_*.
 * - pid: the process id given to the scan call (0 for buffers). regKey, the system object texts and tempPath are
 *   0 and null.
 *
 * Actions. The callback answers through its action argument (it holds THREAT_SCANNER_ACTION_NONE on entry).
 * For an object that is infected or suspicious the engine acts on the answer and reports the same object again,
 * on the same thread, before it goes on. Each action is tried at most once per object.
 * - Done: DELETE removes the scanned file (reported DELETED); QUAR_MOVE hands it to the quarantine store, which
 *   moves it (MOVED). The _ARCH forms do this to the scanned file that holds an inner object; for the scanned
 *   object itself they are the plain forms. Once the file is gone, later actions on it or on anything inside it
 *   report what became of it. The answer to such an outcome report is only read for ABORT.
 * - Failed: files are only touched while the path still leads, without following any link, to the very folder
 *   and file that were scanned; otherwise SCAN_FAILED with THREAT_SCANNER_SCAN_FLAG_OBJECT_CHANGED. A removal or
 *   a store call that fails: SCAN_FAILED with THREAT_SCANNER_SCAN_FLAG_ACTION_FAILED. The answer is only read for
 *   ABORT.
 *   A store that refuses for want of room adds THREAT_SCANNER_SCAN_FLAG_QUARANTINE_FULL (the owner's share is
 *   full: QUAR_ERROR_QUOTA_REACHED), THREAT_SCANNER_SCAN_FLAG_USERS_QUARANTINE_FULL (the users' total is:
 *   QUAR_ERROR_USERS_QUOTA_REACHED) or THREAT_SCANNER_SCAN_FLAG_DISK_FULL (QUAR_ERROR_NOT_ENOUGH_SPACE).
 * - Not possible here: the object is reported again with its detection status and a flag telling why, and the
 *   answer to that report is acted on in turn (a caller may fall back to another action):
 *   DISINFECT, DISINFECT_ONLY and RENAME (THREAT_SCANNER_SCAN_FLAG_ACTION_NOT_AVAILABLE: this engine detects but
 *   cannot repair, and never reports an object as disinfected); DELETE, QUAR_MOVE and QUAR_COPY of an inner
 *   object (THREAT_SCANNER_SCAN_FLAG_INNER_OBJECT: it cannot be taken out of its container alone; the _ARCH forms
 *   or an action on the container can); any file action on a buffer, on mapped memory or on a descriptor given
 *   without a path (THREAT_SCANNER_SCAN_FLAG_NO_FILE); a quarantine action when no store was given at start
 *   (THREAT_SCANNER_SCAN_FLAG_NO_QUARANTINE).
 * - Copied: QUAR_COPY has the store take a copy and leaves the file; the object is reported again with its
 *   detection status and THREAT_SCANNER_SCAN_FLAG_COPIED_TO_QUARANTINE, and that answer is acted on in turn.
 * - ABORT stops the scan call (as THREAT_SCANNER_OPTION_STOP_SCAN), for any reported object. NONE, DEFAULT and
 *   SKIP leave the object as it is.
 */
typedef struct _ScanCbkParams {
    int32_t size; /* sizeof(_ScanCbkParams) */
    int32_t objectType;
    const char16_t* objectPath;
    const char16_t* parentContainers;
    const char16_t* innerObject;
    int32_t objectFlags;
    int32_t archiveFlags;
    int32_t objectStatus;
    int32_t scanStatusFlags;
    int32_t threatType;
    int32_t pid;
    int32_t regKey;
    int32_t reserved0;
    const char16_t* threatName;
    const char16_t* systemObjectParentContainers;
    const char16_t* systemObjectInnerObject;
    const char16_t* tempPath;
    int32_t depthLevel;
    int32_t reserved1;
} _ScanCbkParams;

#define THREAT_SCANNER_CONTAINER_SEPARATOR u"=>"

/* objectFlags */
#define THREAT_SCANNER_OBJECT_FLAG_INNER_OBJECT 0x1 /* inside another object */
#define THREAT_SCANNER_OBJECT_FLAG_CONTAINER 0x2    /* holds inner objects that were scanned */
#define THREAT_SCANNER_OBJECT_FLAG_ENCRYPTED 0x4    /* protected by a password: its content was not scanned */

/* archiveFlags: the kinds of containers an inner object lies in */
#define THREAT_SCANNER_ARCHIVE_FLAG_ARCHIVE 0x1
#define THREAT_SCANNER_ARCHIVE_FLAG_EMAIL 0x2
#define THREAT_SCANNER_ARCHIVE_FLAG_OTHER 0x4 /* documents, installers, packed executables ... */

/* scanStatusFlags */
#define THREAT_SCANNER_SCAN_FLAG_INNER_THREAT 0x1          /* the threat was found in an inner object */
#define THREAT_SCANNER_SCAN_FLAG_NOT_REGULAR_FILE 0x2      /* a link, folder, FIFO, socket or device: not opened */
#define THREAT_SCANNER_SCAN_FLAG_OPEN_FAILED 0x4           /* missing, unreadable, or reached through a link */
#define THREAT_SCANNER_SCAN_FLAG_READ_FAILED 0x8           /* the content could not be read or parsed */
#define THREAT_SCANNER_SCAN_FLAG_LIMIT_EXCEEDED 0x10       /* some content was not scanned: size or depth limit */
#define THREAT_SCANNER_SCAN_FLAG_ACTION_NOT_AVAILABLE 0x20 /* the engine cannot carry out this action */
#define THREAT_SCANNER_SCAN_FLAG_INNER_OBJECT 0x40         /* the action cannot act on an inner object alone */
#define THREAT_SCANNER_SCAN_FLAG_NO_FILE 0x80              /* the scanned object is not a file the engine holds */
#define THREAT_SCANNER_SCAN_FLAG_NO_QUARANTINE 0x100       /* no quarantine store was given at start */
#define THREAT_SCANNER_SCAN_FLAG_OBJECT_CHANGED 0x200      /* the path no longer leads to the scanned file */
#define THREAT_SCANNER_SCAN_FLAG_ACTION_FAILED 0x400       /* the file system or the store refused the action */
#define THREAT_SCANNER_SCAN_FLAG_COPIED_TO_QUARANTINE 0x800
/* With LIMIT_EXCEEDED, the first limit the scan reached: */
#define THREAT_SCANNER_SCAN_FLAG_SIZE_LIMIT 0x1000  /* MaxBytes: content larger than the engine reads */
#define THREAT_SCANNER_SCAN_FLAG_DEPTH_LIMIT 0x2000 /* MaxLevels: containers nested deeper than it opens */
#define THREAT_SCANNER_SCAN_FLAG_COUNT_LIMIT 0x4000 /* MaxFiles: more inner objects than it looks at */
#define THREAT_SCANNER_SCAN_FLAG_TIME_LIMIT 0x8000  /* MaxScanTime: longer than a scan call may take */
/* On the scanned object's own record: it is, or holds, an archive that was not looked into because
   THREAT_SCANNER_OPTION_SCAN_ARCHIVES is 0. Its verdict says nothing of what the archive holds. */
#define THREAT_SCANNER_SCAN_FLAG_ARCHIVE_NOT_OPENED 0x10000
/* With ACTION_FAILED, why the quarantine store refused the file: */
#define THREAT_SCANNER_SCAN_FLAG_QUARANTINE_FULL 0x20000 /* the store holds all it keeps for the file's owner */
#define THREAT_SCANNER_SCAN_FLAG_DISK_FULL 0x40000       /* no room left for it on the store's disk */
/* On a SCAN_FAILED record, in place of READ_FAILED: the engine could not judge the object for its own sake (no
   scanning process could be had, or the one that held the object ended or stopped answering). It says nothing of
   the object's content, which may be perfectly readable. */
#define THREAT_SCANNER_SCAN_FLAG_ENGINE_FAILED 0x80000
/* With ENGINE_FAILED: the engine judges nothing until its processes run again (its host ended, or could not be
   started again, or no scanning process could be started): every scan meanwhile ends so, and the engine's state
   (ThreatScanner_SetStateCallback) says why. Without it, the failure cost this object alone. */
#define THREAT_SCANNER_SCAN_FLAG_ENGINE_STOPPED 0x100000
/* With ACTION_FAILED: the user the scan acts for (THREAT_SCANNER_OPTION_ACTING_USER) may not remove the file, or it
   is another owner's and has other names. */
#define THREAT_SCANNER_SCAN_FLAG_NOT_PERMITTED 0x200000
#define THREAT_SCANNER_SCAN_FLAG_USERS_QUARANTINE_FULL 0x400000 /* the store holds all it keeps for the users */

/* The scan callback: the record, the action answered for it, the context given at registration. */
typedef void (*ThreatScannerScanCallback2)(_ScanCbkParams* params, int32_t* action, void* context);

/*
 * The password callback, called once for each password-protected object met (its record then reports
 * THREAT_SCANNER_STATUS_PASSWORD_PROTECTED): a reserved value (0), the object's name, the engine's buffer, the
 * buffer's capacity in UTF-16 units on entry and the length written on return, the context. This engine cannot
 * open protected content: a password given is not used, and the object stays reported as password protected.
 */
typedef void (*ThreatScannerPasswordCallback)(int32_t value, const char16_t* name, char16_t* buffer, int32_t* length,
                                              void* context);

/* ---- Entry points ------------------------------------------------------------------------------------------ */

/*
 * Starts the engine on the signature databases of a definitions folder (ClamAV-format .hdb, .hsb, .ndb, .ldb,
 * .cvd, .cld ...; bytecode signatures are never loaded), or, when it runs, builds a new engine for the folder
 * beside the running one and swaps it in: scans that run meanwhile finish on the engine they started on, and
 * instances keep working across the swap. At most two engines exist at once, so a start while an engine
 * retired by an earlier start is still in use by a scan fails with THREAT_SCANNER_BUSY. A folder without usable
 * databases fails with THREAT_SCANNER_LOADING_ENGINE (a missing folder: THREAT_SCANNER_PATH_ERROR); the running
 * engine, if any, stays. The second text and the smart-scan library path are not used.
 */
typedef int32_t (*ThreatScanner_InitializeEx_t)(const char16_t* definitionsFolder, const char16_t* secondText,
                                                const char16_t* smartScanLibraryPath, _InitializeParams* params);
typedef int32_t (*ThreatScanner_GetSmartDBFunctions_t)(_SmartDBExportedFunctions* functions);
/* Accepted (0): there is nothing the engine takes from the minifilter. */
typedef int32_t (*ThreatScanner_EnableGZfltIntegration_t)(_GZFLT_FUNCTIONS* functions);
typedef int32_t (*ThreatScanner_DisableGZfltIntegration_t)(void);
/* Retires the running engine; it is freed, with the files it extracted, once no scan uses it. */
typedef int32_t (*ThreatScanner_Uninitialize_t)(void);

/*
 * The engine's log: what the engine has to say that is not a verdict (objects it could not scan fully and why,
 * the messages of the library it scans with, a temporary folder it had to make again). Levels are the suite's
 * (1000 debug, 2000 information, 3000 warning, 4000 error); the text lives only for the call. The callback may
 * run on any thread, also while another thread sets a new one; a null callback stops the log. May be absent
 * from an engine: callers bind it if it is there.
 */
typedef void (*ThreatScannerLogCallback)(uint32_t level, const char16_t* message, void* context);
typedef int32_t (*ThreatScanner_SetLogCallback_t)(ThreatScannerLogCallback callback, void* context);

/*
 * The engine's state: whether it can judge objects now. THREAT_SCANNER_ENGINE_RUNNING, or
 * THREAT_SCANNER_ENGINE_FAILED while its processes are not running (the host ended and is being started again,
 * or could not be started again: it is tried again every few seconds), with why in the words a user is told ("the
 * scan engine's process ended"); the text is empty while it runs and lives only for the call. The callback is
 * called once at registration with the state then, and again whenever the state or its reason changes, on any
 * thread (also a scanning one); a null callback removes the registration. May be absent from an engine: callers
 * bind it if it is there.
 */
#define THREAT_SCANNER_ENGINE_RUNNING 0
#define THREAT_SCANNER_ENGINE_FAILED 1
typedef void (*ThreatScannerStateCallback)(int32_t state, const char16_t* reason, void* context);
typedef int32_t (*ThreatScanner_SetStateCallback_t)(ThreatScannerStateCallback callback, void* context);

typedef int32_t (*ThreatScanner_CreateInstance_t)(CThreatScannerStruct** instance);
typedef int32_t (*ThreatScanner_DestroyInstance_t)(CThreatScannerStruct* instance);
typedef int32_t (*ThreatScanner_SetIntOption_t)(CThreatScannerStruct* instance, int32_t option, int32_t value);
typedef int32_t (*ThreatScanner_SetStringOption_t)(CThreatScannerStruct* instance, int32_t option,
                                                   const char16_t* value);
typedef int32_t (*ThreatScanner_GetOption_t)(CThreatScannerStruct* instance, int32_t option, int32_t* value);
/* A null callback removes the registration. */
typedef int32_t (*ThreatScanner_SetScanCallback2_t)(CThreatScannerStruct* instance, ThreatScannerScanCallback2 callback,
                                                    void* context);
typedef int32_t (*ThreatScanner_SetPasswordCallback_t)(CThreatScannerStruct* instance,
                                                       ThreatScannerPasswordCallback callback, void* context);

/*
 * The four scans. On 0 the engine has written the status, the threat type and a threat name that stays readable
 * until the next scan call on the instance or its destruction (empty for a clean object); on failure it writes
 * none of them. A file that cannot be scanned (missing, not a regular file, unreadable) is a result, not a
 * failure: 0 with THREAT_SCANNER_STATUS_SCAN_FAILED, and the record's flags tell why.
 *
 * ScanObject opens the path itself, walking it without following any link (a link, FIFO, socket, device or
 * folder is not opened); a relative path is never opened (SCAN_FAILED with THREAT_SCANNER_SCAN_FLAG_OPEN_FAILED),
 * and file actions never act on one. The pass-through int is not used; the last text, when not empty, is the path the
 * records carry (callers pass the path again). Object types FILE, MIME_MESSAGE and STREAM name a file;
 * BOOT_SECTOR names a block device or an image file whose first 512 bytes are scanned; the others are
 * THREAT_SCANNER_NOT_SUPPORTED.
 */
typedef int32_t (*ThreatScanner_ScanObject_t)(CThreatScannerStruct* instance, int32_t objectType, const char16_t* path,
                                              int32_t passThrough, int32_t* objectStatus, int32_t* threatType,
                                              const char16_t** threatName, int32_t pid, const char16_t* reportedPath);
/*
 * Scans an open file descriptor of the caller (not closed, its offset not moved). The path may be null; with a
 * path, delete and quarantine act on the file there when it is still the descriptor's file.
 */
typedef int32_t (*ThreatScanner_ScanObjectByHandle_t)(CThreatScannerStruct* instance, int32_t fileDescriptor,
                                                      const char16_t* path, int32_t passThrough, int32_t* objectStatus,
                                                      int32_t* threatType, const char16_t** threatName, int32_t pid);
/*
 * Scans several open file descriptors of the caller in one call, as ScanObjectByHandle scans each: up to
 * THREAT_SCANNER_BATCH_LIMIT of them. Each file's own result (the THREAT_SCANNER_* ScanObjectByHandle would have
 * answered) is written to its entry, and on 0 its status, threat type, the flags of the object's own record and a
 * threat name that stays readable until the next scan call on the instance. Small files travel to one scanning
 * process together and are answered together, so a call costs the engine one exchange where a call each cost one
 * a file; every file is still reported on its own, in the instance's callback and in its entry. The call answers 0
 * when it looked at its entries (each tells its own result), THREAT_SCANNER_INVALID_ARGUMENT for no entries or too
 * many, and the failures of an instance that cannot scan (busy, not initialised) for all of them.
 */
#define THREAT_SCANNER_BATCH_LIMIT 32
typedef struct _ThreatScannerHandleScan {
    int32_t fileDescriptor;     /* in: the caller's, not closed, its offset not moved */
    const char16_t* path;       /* in: may be null; as ScanObjectByHandle's */
    int32_t result;             /* out: this file's THREAT_SCANNER_* result */
    int32_t objectStatus;       /* out, on a result of 0 */
    int32_t threatType;         /* out, on a result of 0 */
    int32_t scanStatusFlags;    /* out, on a result of 0: THREAT_SCANNER_SCAN_FLAG_* of the object's own record */
    const char16_t* threatName; /* out, on a result of 0 */
} ThreatScannerHandleScan;
typedef int32_t (*ThreatScanner_ScanObjectsByHandle_t)(CThreatScannerStruct* instance, ThreatScannerHandleScan* scans,
                                                       uint32_t count, int32_t pid);
/* Scans size bytes of memory; *scannedSize, when given, receives the bytes scanned. */
typedef int32_t (*ThreatScanner_ScanBuffer_t)(CThreatScannerStruct* instance, const void* buffer, int32_t objectType,
                                              uint32_t size, uint32_t* scannedSize, int32_t passThrough,
                                              int32_t* objectStatus, int32_t* threatType, const char16_t** threatName);
/*
 * Scans the first size bytes of the object behind a descriptor (the mapping handle: a file or memfd descriptor
 * of the caller, read, never closed). The path may be null; it is only reported.
 */
typedef int32_t (*ThreatScanner_ScanMappedMemory_t)(CThreatScannerStruct* instance, int32_t objectType,
                                                    const char16_t* path, uint64_t mappingHandle, int64_t size,
                                                    int32_t* objectStatus, int32_t* threatType,
                                                    const char16_t** threatName);

/*
 * The running engine's signature count and the release time of its definitions (seconds since 1970-01-01 UTC:
 * the newest build time of the .cvd/.cld files, or the newest modification time of the other database files).
 */
typedef int32_t (*ThreatScanner_GetDatabaseInformation_t)(CThreatScannerStruct* instance, uint32_t* signatureCount,
                                                          uint32_t* releaseTime);
/* The smart database's keys: this engine has none; THREAT_SCANNER_NOT_SUPPORTED, the block untouched. */
typedef int32_t (*ThreatScanner_GetKeys_t)(CThreatScannerStruct* instance, void* keys, int32_t value, void* reserved);

/* ---- Layouts the caller relies on ------------------------------------------------------------------------- */

#ifdef __cplusplus
#define THREAT_SCANNER_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define THREAT_SCANNER_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

THREAT_SCANNER_STATIC_ASSERT(sizeof(void*) == 8, "the records are laid out for 64-bit pointers");
THREAT_SCANNER_STATIC_ASSERT(sizeof(_InitializeParams) == 120, "_InitializeParams is 120 bytes");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_InitializeParams, quarantineHandle) == 8, "quarantine handle at 8");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_InitializeParams, temporaryFolder) == 32, "temporary folder at 32");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_InitializeParams, reserved1) == 40, "zero at 40");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_InitializeParams, initCallback) == 80, "start-up callback at 80");
THREAT_SCANNER_STATIC_ASSERT(sizeof(_SmartDBExportedFunctions) == 40, "_SmartDBExportedFunctions is 40 bytes");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_SmartDBExportedFunctions, searchDat) == 24, "search-dat at 24");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_ScanCbkParams, objectType) == 4, "object type at 4");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_ScanCbkParams, objectFlags) == 32, "object flags at 32");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_ScanCbkParams, regKey) == 56, "registry key at 56");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_ScanCbkParams, threatName) == 64, "threat name at 64");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_ScanCbkParams, tempPath) == 88, "temporary path at 88");
THREAT_SCANNER_STATIC_ASSERT(offsetof(_ScanCbkParams, depthLevel) == 96, "depth level at 96");

#ifdef __cplusplus
}
#endif
