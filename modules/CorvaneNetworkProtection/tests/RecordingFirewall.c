/* A firewall library for the failure roads the real one cannot be made to take: it fails creation, initialisation,
 * object creation and updates on demand, reports adapters early, twice or never, and calls back without a context.
 * It keeps just enough state for the module's start-up to run (profiles by adapter name, counts of rules) and
 * records every call, in order, in a journal the test reads. Installed nowhere: only the start-up test's folder
 * holds it, under the firewall library's file name. */

#include "FwEntryPoints.h"

#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uchar.h>
#include <unistd.h>

/* Keeps all of its state in statics, so one process has one fake core, however many handles are
   passed around. A test first sets the failures and adapters through the RecordingFirewall
   functions; the module then calls FwCreate2, which stores its callbacks and context, and
   FwCore_Initialize, which names the adapters and sends the reports. Handles are addresses of
   statics or small heap objects, and the settings are read when a call comes in, so a test can
   change them between calls. Only the journal is guarded by a mutex. */
#define FAKE_EXPORT __attribute__((visibility("default")))

/* The three callback shapes share a first argument, the context given to FwCreate2, through which
   the receiver finds its own object again. */
typedef void (*AdapterChangedFct)(void*);
typedef void (*AdapterDiffFct)(void*, const void*, const void*);
typedef void (*UnmatchedTrafficFct)(void*, const void*);

#pragma pack(push, 1)
/* The layout is shared with the caller in binary form, so field order and the packing of 1 must
   stay. With 8-byte pointers adapterChanged sits at offset 4, straight after size, and the whole
   struct takes 4 + 3 * 8 + 4 * 8 = 60 bytes. Natural alignment would move it to offset 8 and every
   callback would be read from the wrong place. */
typedef struct {
    uint32_t size;
    AdapterChangedFct adapterChanged;
    AdapterDiffFct adapterDiff;
    UnmatchedTrafficFct unmatchedTraffic;
    /* Slots the fake never calls; they are here so that the memcpy in FwCreate2 takes the whole
       table. */
    void* rest[4];
} Callbacks;
#pragma pack(pop)

/* MaxProfiles bounds the adapters as well as the profiles. Both lengths include the terminator,
   and PathLength counts UTF-16 units, not bytes. */
enum { MaxProfiles = 16, NameLength = 64, PathLength = 512 };

/* The adapter name is all that is kept of a profile, as it is the key that tells one profile from
   another. */
typedef struct {
    char adapterName[NameLength];
} FakeProfile;

/* Serves as the rule and as its process at once: FwIRule_getProcess returns the same pointer, and
   the FwIProcess functions cast it back to this type. */
typedef struct {
    char16_t path[PathLength];
} FakeRule;

typedef struct {
    char name[NameLength];
} FakeAdapter;

static pthread_mutex_t journalMutex = PTHREAD_MUTEX_INITIALIZER;
/* Entries are separated by single spaces, with none at either end, so a test can compare a run of
   calls as one string. */
static char journal[1 << 16];

/* What the test asks for; read at the calls. */
static int createError;     /* nonzero: FwCreate2 fails with this code */
static int initializeError; /* nonzero: FwCore_Initialize fails with this code */
/* Nonzero makes the getters of the adapter, profile and rule lists return NULL, all three
   together. */
static int missingLists;
static int nullProfiles;
static int nullRules;
static int failUpdate;
static int failNames; /* the second call of a name getter fails */
/* Never above MaxProfiles; RecordingFirewallAdapters cuts it, which keeps the loops over adapters
   inside the array. */
static int adapterCount;
static int adapterReports; /* reports sent from FwCore_Initialize, before it returns */
/* Any negative value means no late report; 0 is a real request for one without delay. */
static int lateReportMilliseconds = -1;

/* Set by a failing create, initialise or Name and not cleared by a later success, so it means
   something only right after one of those failures. */
static int lastError;
static Callbacks callbacks;
static void* context;
/* Only the address matters: it is the handle given out by FwCreate2, and no function reads the
   value behind it. */
static int core;
/* Distinct addresses to hand out as list handles. The contents live in the arrays and counts
   below, which the list functions use directly. */
static int adapterList, profileList, ruleList;
static FakeAdapter adapters[MaxProfiles];
static FakeProfile profiles[MaxProfiles];
static int profileCount;
/* Rules are counted, not kept, so nothing about a rule can be read back after it was added. */
static int ruleCount;
static int enabled, defaultAction, monitor, ics, portScans;
static pthread_t lateReporter;
/* Nonzero while a started thread has not been joined; lateReporter holds a usable thread id only
   then. */
static int lateReporterRunning;

/* Appends under the mutex because the late report's thread and the test's own threads record too.
   The lock is released before returning, so a callback that calls back into the library cannot
   block on it. */
static void Record(const char* name) {
    pthread_mutex_lock(&journalMutex);
    /* The 2 covers the separating space and the terminator. An entry that does not fit is left out
       whole, never cut in the middle. */
    if (strlen(journal) + strlen(name) + 2 < sizeof(journal)) {
        if (journal[0]) strcat(journal, " ");
        strcat(journal, name);
    }
    pthread_mutex_unlock(&journalMutex);
}

FAKE_EXPORT void RecordingFirewallJournal(char* buffer, int size) {
    pthread_mutex_lock(&journalMutex);
    /* strncpy does not terminate a text that fills the buffer, hence the explicit zero on the last
       byte. The size must be at least 1. */
    strncpy(buffer, journal, (size_t)size - 1);
    buffer[size - 1] = 0;
    pthread_mutex_unlock(&journalMutex);
}

/* Returns the requests, counts, callbacks and context to their initial values. The core's switches
   and lastError keep what they hold, so a test that depends on a switch has to have it set first. */
FAKE_EXPORT void RecordingFirewallReset(void) {
    pthread_mutex_lock(&journalMutex);
    journal[0] = 0;
    pthread_mutex_unlock(&journalMutex);
    createError = initializeError = missingLists = nullProfiles = nullRules = failUpdate = failNames = 0;
    adapterCount = adapterReports = 0;
    lateReportMilliseconds = -1;
    profileCount = ruleCount = 0;
    context = NULL;
    /* Leaves null callback pointers, so the report functions below may be called only after
       another successful FwCreate2. */
    memset(&callbacks, 0, sizeof(callbacks));
}

/* The code becomes lastError, and 0 turns the failure off again. */
FAKE_EXPORT void RecordingFirewallFailCreate(int code) { createError = code; }
FAKE_EXPORT void RecordingFirewallFailInitialize(int code) { initializeError = code; }
FAKE_EXPORT void RecordingFirewallMissingLists(int missing) { missingLists = missing; }
/* Profiles and rules are refused separately, so a test can let the start make its rules and still
   have a profile fail. */
FAKE_EXPORT void RecordingFirewallNullObjects(int profilesNull, int rulesNull) {
    nullProfiles = profilesNull;
    nullRules = rulesNull;
}
/* Takes effect from the next FwCore_Update, which makes it possible to start normally and refuse a
   later change. */
FAKE_EXPORT void RecordingFirewallFailUpdate(int fail) { failUpdate = fail; }
FAKE_EXPORT void RecordingFirewallFailNames(int fail) { failNames = fail; }
/* `count` adapters named fake0, fake1...; `reports` adapter-changed reports sent before FwCore_Initialize returns;
 * with `lateMilliseconds` at 0 or more, one more report that long after it, from a thread of the library. */
FAKE_EXPORT void RecordingFirewallAdapters(int count, int reports, int lateMilliseconds) {
    /* A request for 20 gives 16. The names are written by FwCore_Initialize, so this has to be
       called before the start. */
    adapterCount = count < MaxProfiles ? count : MaxProfiles;
    adapterReports = reports;
    lateReportMilliseconds = lateMilliseconds;
}
FAKE_EXPORT int RecordingFirewallRuleCount(void) { return ruleCount; }
FAKE_EXPORT int RecordingFirewallProfileCount(void) { return profileCount; }
FAKE_EXPORT int RecordingFirewallEnabled(void) { return enabled; }
/* What the core's switch holds, as a core may hold any number. */
FAKE_EXPORT void RecordingFirewallSetEnabledValue(int value) { enabled = value; }

/* The callbacks as the library would call them, with the context it was given or none. */
FAKE_EXPORT void RecordingFirewallReportAdapterChanged(int withContext) {
    /* Runs the module's callback on the calling thread, so whatever it causes has happened by the
       time this returns. */
    callbacks.adapterChanged(withContext ? context : NULL);
}
FAKE_EXPORT void RecordingFirewallReportAdapterCreated(int withContext, int index) {
    /* A null old adapter with a given new one is how a created adapter is told. The index is not
       checked here; it should name an adapter that FwCore_Initialize has filled in. */
    callbacks.adapterDiff(withContext ? context : NULL, NULL, &adapters[index]);
}
/* The traffic description is the program's path, in UTF-16; an empty one makes a rule without a program. */
FAKE_EXPORT void RecordingFirewallReportUnmatched(int withContext, const char16_t* path) {
    /* The path pointer travels as the opaque traffic description and is read as text again in
       FwCreateRuleFromTrafficInfo2, so both ends must agree on zero-terminated UTF-16. */
    callbacks.unmatchedTraffic(withContext ? context : NULL, path);
}

/* Runs on its own thread, so the module gets this report while its start may be waiting for it.
   FwCore_Destroy joins the thread. */
static void* LateReport(void* unused) {
    (void)unused;
    /* The late report the test asks for: the time is what it sets up. */
    usleep((useconds_t)lateReportMilliseconds * 1000);
    /* Recorded before the callback, so that the library calls the callback makes follow the report
       in the journal. */
    Record("report:AdapterChanged");
    callbacks.adapterChanged(context);
    return NULL;
}

/* ---- The entry points the module's start-up and operations rely on for a result -------------------------------- */

FAKE_EXPORT int32_t FwGetLastError(void) {
    Record("FwGetLastError");
    return lastError;
}

/* On failure it sets lastError and leaves the callbacks, the context and the output handle
   untouched. On success it takes the callbacks before handing out the handle, since
   FwCore_Initialize may already use them. */
FAKE_EXPORT int32_t FwCreate2(const Callbacks* table, const char16_t* text, void* callbackContext, void** created) {
    (void)text;
    Record("FwCreate2");
    if (createError) {
        lastError = createError;
        return 0;
    }
    /* Copies the table, so the caller's own may go away after this call. It reads the full size of
       Callbacks and does not consult the size field. */
    memcpy(&callbacks, table, sizeof(callbacks));
    context = callbackContext;
    *created = &core;
    return 1;
}

/* Waits for a late report that is still sleeping or running, so no callback from that thread can
   arrive with this context once the call has returned. */
FAKE_EXPORT void FwCore_Destroy(void* handle) {
    (void)handle;
    Record("FwCore_Destroy");
    if (lateReporterRunning) {
        pthread_join(lateReporter, NULL);
        /* Cleared so that a second destroy does not join the same thread twice, which pthreads
           leaves undefined. */
        lateReporterRunning = 0;
    }
}

/* Works in a fixed order: the requested failure, the adapter names, the reports on the caller's
   thread, then the late thread. A failed initialisation sends no report and starts no thread. */
FAKE_EXPORT int32_t FwCore_Initialize(void* handle) {
    (void)handle;
    Record("FwCore_Initialize");
    if (initializeError) {
        lastError = initializeError;
        return 0;
    }
    /* Builds fake0, fake1 and so on by putting one character at position 4; index 1 gives '0' + 1,
       so fake1. The names must be ready before the first report, as its receiver may ask for the
       adapters. */
    for (int index = 0; index < adapterCount; ++index) {
        adapters[index].name[0] = 0;
        strcpy(adapters[index].name, "fake");
        adapters[index].name[4] = (char)('0' + index);
        adapters[index].name[5] = 0;
    }
    /* These arrive before the caller knows that initialisation succeeded, which tests that a
       report ahead of the wait is not lost. */
    for (int report = 0; report < adapterReports; ++report) {
        Record("report:AdapterChanged");
        callbacks.adapterChanged(context);
    }
    /* The flag is set only when the thread was really created, because FwCore_Destroy joins on the
       strength of it. */
    if (lateReportMilliseconds >= 0 && pthread_create(&lateReporter, NULL, LateReport, NULL) == 0)
        lateReporterRunning = 1;
    return 1;
}

/* A refused update undoes nothing: switches, rules and profiles keep what was set before it. It
   does not touch lastError either. */
FAKE_EXPORT int32_t FwCore_Update(void* handle) {
    (void)handle;
    Record("FwCore_Update");
    return failUpdate ? 0 : 1;
}

FAKE_EXPORT int32_t FwCore_getEnabled(void* handle) {
    (void)handle;
    Record("FwCore_getEnabled");
    /* Returned as stored, not reduced to 0 or 1, so the caller has to cope with any nonzero
       number. */
    return enabled;
}
FAKE_EXPORT void FwCore_setEnabled(void* handle, int32_t value) {
    (void)handle;
    Record("FwCore_setEnabled");
    enabled = value;
}
FAKE_EXPORT int32_t FwCore_getDefaultAction(void* handle) {
    (void)handle;
    Record("FwCore_getDefaultAction");
    return defaultAction;
}
FAKE_EXPORT void FwCore_setDefaultAction(void* handle, int32_t value) {
    (void)handle;
    Record("FwCore_setDefaultAction");
    defaultAction = value;
}
/* Makes a getter and setter pair over one static. The journal entry is built from the same Name as
   the function, so the two cannot drift apart. */
#define FAKE_SWITCH(Name, variable)                                  \
    FAKE_EXPORT int32_t FwCore_get##Name(void* handle) {             \
        (void)handle;                                                \
        Record("FwCore_get" #Name);                                  \
        return variable;                                             \
    }                                                                \
    FAKE_EXPORT void FwCore_set##Name(void* handle, int32_t value) { \
        (void)handle;                                                \
        Record("FwCore_set" #Name);                                  \
        variable = value;                                            \
    }
/* Expands to FwCore_getMonitorProcessChanges and FwCore_setMonitorProcessChanges, both over
   monitor. */
FAKE_SWITCH(MonitorProcessChanges, monitor)
FAKE_SWITCH(IcsEnabled, ics)
FAKE_SWITCH(BlockPortScans, portScans)

FAKE_EXPORT void* FwCore_getAdapterList(void* handle) {
    (void)handle;
    Record("FwCore_getAdapterList");
    /* A refused list leaves adapterCount as it is; only the way to it is cut off. */
    return missingLists ? NULL : &adapterList;
}
FAKE_EXPORT int32_t FwIContainer_FwIAdapter_GetCount(const void* list) {
    (void)list;
    Record("FwIContainer_FwIAdapter_GetCount");
    return adapterCount;
}
FAKE_EXPORT const void* FwIContainer_FwIAdapter_Get(const void* list, int32_t index) {
    (void)list;
    Record("FwIContainer_FwIAdapter_Get");
    /* An index outside the list gives NULL, not a pointer past the filled entries. */
    return index >= 0 && index < adapterCount ? &adapters[index] : NULL;
}

/* Follows the two-call pattern: a null buffer stores the size needed and returns 0, then a call
   with a buffer copies and returns 1. For fake0 the size is 6, five characters and the terminator.
   A return of 0 on the first call is therefore no error. */
static int32_t Name(const char* name, char* buffer, int32_t* length) {
    const int32_t needed = (int32_t)strlen(name) + 1;
    if (!buffer) {
        *length = needed;
        return 0;
    }
    /* failNames is looked at only here, past the size query, so the caller already has a length
       when the copy fails. */
    if (*length < needed || failNames) {
        lastError = (int32_t)0x80000000u;
        return 0;
    }
    memcpy(buffer, name, (size_t)needed);
    return 1;
}

/* The same two calls in UTF-16, with the length in units. It ignores failNames, so a friendly name
   stays readable while the plain name fails, and a short buffer does not change lastError. */
static int32_t WideName(const char* name, char16_t* buffer, int32_t* length) {
    const int32_t needed = (int32_t)strlen(name) + 1;
    if (!buffer) {
        *length = needed;
        return 0;
    }
    if (*length < needed) return 0;
    /* Widening character by character is right only for ASCII, which is all the fake's names
       contain. The loop includes the terminator. */
    for (int32_t index = 0; index < needed; ++index) buffer[index] = (char16_t)name[index];
    return 1;
}

FAKE_EXPORT int32_t FwIAdapter_getName(const void* adapter, char* buffer, int32_t* length) {
    Record("FwIAdapter_getName");
    return Name(((const FakeAdapter*)adapter)->name, buffer, length);
}
FAKE_EXPORT int32_t FwIAdapter_getFriendlyName(const void* adapter, char16_t* buffer, int32_t* length) {
    Record("FwIAdapter_getFriendlyName");
    return WideName(((const FakeAdapter*)adapter)->name, buffer, length);
}
FAKE_EXPORT int32_t FwIAdapter_getDescription(const void* adapter, char16_t* buffer, int32_t* length) {
    (void)adapter;
    Record("FwIAdapter_getDescription");
    /* The same text for all adapters, so a test cannot tell two of them apart by description. */
    return WideName("fake", buffer, length);
}

FAKE_EXPORT void* FwCore_getProfileList(void* handle) {
    (void)handle;
    Record("FwCore_getProfileList");
    return missingLists ? NULL : &profileList;
}
FAKE_EXPORT void* FwCore_CreateProfile(const void* handle, const void* unused) {
    (void)handle;
    (void)unused;
    Record("FwCore_CreateProfile");
    /* The zeroed memory gives an empty, terminated adapter name. The caller owns the object and
       gives it back through FwIProfile_Destroy, even after adding it to the list. */
    return nullProfiles ? NULL : calloc(1, sizeof(FakeProfile));
}
FAKE_EXPORT void FwIProfile_Destroy(void* profile) {
    Record("FwIProfile_Destroy");
    /* For objects from FwCore_CreateProfile only. The pointers from FwIContainer_FwIProfile_Get
       lie inside a static array and must not come here. */
    free(profile);
}
FAKE_EXPORT int32_t FwIProfile_getAdapterName(const void* profile, char* buffer, int32_t* length) {
    Record("FwIProfile_getAdapterName");
    return Name(((const FakeProfile*)profile)->adapterName, buffer, length);
}
FAKE_EXPORT void FwIProfile_setAdapterName(void* profile, const char* name) {
    Record("FwIProfile_setAdapterName");
    /* Copies at most 63 characters; the last byte stays zero from calloc, so a longer name is cut
       but still terminated. */
    strncpy(((FakeProfile*)profile)->adapterName, name, NameLength - 1);
}
FAKE_EXPORT uint32_t FwIProfile_getFlags(const void* profile) {
    (void)profile;
    Record("FwIProfile_getFlags");
    /* Fixed, whatever the profile was given, as only the adapter name is stored. */
    return 1;
}
FAKE_EXPORT int32_t FwIProfile_getStealth(const void* profile) {
    (void)profile;
    Record("FwIProfile_getStealth");
    return 1;
}
FAKE_EXPORT void* FwIProfile_getZones(const void* profile) {
    (void)profile;
    Record("FwIProfile_getZones");
    return NULL;
}
FAKE_EXPORT int32_t FwIContainer_FwIProfile_GetCount(const void* list) {
    (void)list;
    Record("FwIContainer_FwIProfile_GetCount");
    return profileCount;
}
FAKE_EXPORT void FwIContainer_FwIProfile_Add(void* list, const void* profile) {
    (void)list;
    Record("FwIContainer_FwIProfile_Add");
    /* Stores a copy, which is why the caller can destroy its own profile right afterwards. Once 16
       are held, a further one is recorded in the journal but not added. */
    if (profileCount < MaxProfiles) profiles[profileCount++] = *(const FakeProfile*)profile;
}
/* Closes the gap so that the indexes stay contiguous. With three profiles, deleting index 1 moves
   3 - 1 - 1 = 1 record down and leaves a count of 2. The later profiles change index, so pointers
   and indexes taken before are stale. */
FAKE_EXPORT void FwIContainer_FwIProfile_Delete(void* list, int32_t index) {
    (void)list;
    Record("FwIContainer_FwIProfile_Delete");
    if (index < 0 || index >= profileCount) return;
    memmove(&profiles[index], &profiles[index + 1], sizeof(FakeProfile) * (size_t)(profileCount - index - 1));
    --profileCount;
}
FAKE_EXPORT void FwIContainer_FwIProfile_Clear(void* list) {
    (void)list;
    Record("FwIContainer_FwIProfile_Clear");
    profileCount = 0;
}
FAKE_EXPORT const void* FwIContainer_FwIProfile_Get(const void* list, int32_t index) {
    (void)list;
    Record("FwIContainer_FwIProfile_Get");
    /* Points into the array itself; the entry may be another profile after a delete. */
    return index >= 0 && index < profileCount ? &profiles[index] : NULL;
}

FAKE_EXPORT void* FwCore_getRuleList(void* handle) {
    (void)handle;
    Record("FwCore_getRuleList");
    return missingLists ? NULL : &ruleList;
}
/* Returns a zeroed rule, so its path is empty until FwIProcess_setPath is called. The caller owns
   it and releases it with FwIRule_Destroy. */
FAKE_EXPORT void* FwCore_CreateRule(const void* handle, const void* unused) {
    (void)handle;
    (void)unused;
    Record("FwCore_CreateRule");
    return nullRules ? NULL : calloc(1, sizeof(FakeRule));
}
FAKE_EXPORT void FwIRule_Destroy(void* rule) {
    Record("FwIRule_Destroy");
    /* Also ends the life of the process and list pointers taken from this rule, as they are the
       same address. */
    free(rule);
}
FAKE_EXPORT int32_t FwIContainer_FwIRule_GetCount(const void* list) {
    (void)list;
    Record("FwIContainer_FwIRule_GetCount");
    return ruleCount;
}
FAKE_EXPORT void FwIContainer_FwIRule_Add(void* list, const void* rule) {
    (void)list;
    (void)rule;
    Record("FwIContainer_FwIRule_Add");
    /* Takes no ownership and keeps no pointer, so the caller still has to destroy the rule. */
    ++ruleCount;
}
FAKE_EXPORT void FwIContainer_FwIRule_Clear(void* list) {
    (void)list;
    Record("FwIContainer_FwIRule_Clear");
    ruleCount = 0;
}
/* A rule's lists and program: the rule itself stands for each, since the fake keeps nothing in them. */
FAKE_EXPORT void* FwIRule_getProcess(const void* rule) {
    Record("FwIRule_getProcess");
    /* The const is cast away because FwIProcess_setPath writes through this pointer. It must be a
       rule allocated by this library. */
    return (void*)rule;
}
FAKE_EXPORT void* FwIRule_getRemoteNetworks(const void* rule) {
    Record("FwIRule_getRemoteNetworks");
    return (void*)rule;
}
FAKE_EXPORT void* FwIRule_getLocalPorts(const void* rule) {
    Record("FwIRule_getLocalPorts");
    return (void*)rule;
}
FAKE_EXPORT void* FwIRule_getRemotePorts(const void* rule) {
    Record("FwIRule_getRemotePorts");
    return (void*)rule;
}
FAKE_EXPORT int32_t FwIContainer_FwNetwork_GetCount(const void* list) {
    (void)list;
    Record("FwIContainer_FwNetwork_GetCount");
    /* Always empty, so a loop over a rule's networks never asks for an element; the port ranges
       below behave the same. */
    return 0;
}
FAKE_EXPORT int32_t FwIContainer_FwPortRange_GetCount(const void* list) {
    (void)list;
    Record("FwIContainer_FwPortRange_GetCount");
    return 0;
}
FAKE_EXPORT int32_t FwIsZeroIp(const void* ip) {
    (void)ip;
    Record("FwIsZeroIp");
    /* Every address counts as zero, whatever the argument holds. */
    return 1;
}
FAKE_EXPORT uint32_t FwIRule_getProtocol(const void* rule) {
    (void)rule;
    Record("FwIRule_getProtocol");
    return 0;
}
/* For getters whose answer is a constant 0; the name is both the exported symbol and the journal
   entry. */
#define FAKE_ZERO_GETTER(name)                     \
    FAKE_EXPORT int32_t name(const void* object) { \
        (void)object;                              \
        Record(#name);                             \
        return 0;                                  \
    }
#define FAKE_BOTH_GETTER(name)                     \
    FAKE_EXPORT int32_t name(const void* object) { \
        (void)object;                              \
        Record(#name);                             \
        return 3;                                  \
    }
FAKE_ZERO_GETTER(FwIRule_getAction)
/* Both versions and both directions, as the engine makes a rule from traffic. */
FAKE_BOTH_GETTER(FwIRule_getIpVersion)
FAKE_BOTH_GETTER(FwIRule_getDirection)
FAKE_EXPORT void FwIRule_getLocalNetwork(const void* rule, void* network) {
    (void)rule;
    (void)network;
    /* The output is left as the caller prepared it; nothing is written to network. */
    Record("FwIRule_getLocalNetwork");
}
/* Works like WideName over the rule's stored path. For /usr/bin/first the length is 14 + 1 = 15
   units, and the copy takes 15 * 2 bytes. An empty path still needs 1. */
FAKE_EXPORT int32_t FwIProcess_getPath(const void* process, char16_t* buffer, int32_t* length) {
    Record("FwIProcess_getPath");
    const char16_t* path = ((const FakeRule*)process)->path;
    int32_t needed = 0;
    while (path[needed]) ++needed;
    ++needed;
    if (!buffer) {
        *length = needed;
        return 0;
    }
    if (*length < needed) return 0;
    memcpy(buffer, path, sizeof(char16_t) * (size_t)needed);
    return 1;
}
FAKE_EXPORT void FwIProcess_setPath(void* process, const char16_t* path) {
    Record("FwIProcess_setPath");
    FakeRule* rule = (FakeRule*)process;
    int index = 0;
    /* Stops at 511 units, so the terminator written after the loop always has a place. */
    for (; path[index] && index < PathLength - 1; ++index) rule->path[index] = path[index];
    rule->path[index] = 0;
}
/* Turns the reported path back into a rule that the caller owns. This is the one entry whose
   arguments reach the journal, so a test can check the action and scope the module asked for. */
FAKE_EXPORT int32_t FwCreateRuleFromTrafficInfo2(int32_t action, uint32_t scope, const void* trafficInfo, void** rule) {
    char entry[64];
    /* The longest entry is 28 + 1 + 11 + 1 + 10 = 51 characters with 32-bit values, so 64 bytes
       hold it. */
    snprintf(entry, sizeof(entry), "FwCreateRuleFromTrafficInfo2:%d,%u", (int)action, (unsigned)scope);
    Record(entry);
    FakeRule* made = (FakeRule*)calloc(1, sizeof(FakeRule));
    const char16_t* path = (const char16_t*)trafficInfo;
    /* Fills at most 511 units; calloc has already zeroed the one after the last, so no terminator
       is written. */
    for (int index = 0; path[index] && index < PathLength - 1; ++index) made->path[index] = path[index];
    *rule = made;
    return 1;
}

/* ---- Every other entry point only records its name --------------------------------------------------------- */

#define FwGetLastError Generic_FwGetLastError
/* The lists expanded at the end would define a name from above a second time, with another
   signature. These renames turn such a definition into a harmless Generic_ one. They must stand
   after the real definitions and before the lists, and an entry point newly written by hand needs
   its own line here if the lists name it. */
#define FwCreate2 Generic_FwCreate2
#define FwCore_Destroy Generic_FwCore_Destroy
#define FwCore_Initialize Generic_FwCore_Initialize
#define FwCore_Update Generic_FwCore_Update
#define FwCore_getEnabled Generic_FwCore_getEnabled
#define FwCore_setEnabled Generic_FwCore_setEnabled
#define FwCore_getDefaultAction Generic_FwCore_getDefaultAction
#define FwCore_setDefaultAction Generic_FwCore_setDefaultAction
#define FwCore_getMonitorProcessChanges Generic_FwCore_getMonitorProcessChanges
#define FwCore_setMonitorProcessChanges Generic_FwCore_setMonitorProcessChanges
#define FwCore_getIcsEnabled Generic_FwCore_getIcsEnabled
#define FwCore_setIcsEnabled Generic_FwCore_setIcsEnabled
#define FwCore_getBlockPortScans Generic_FwCore_getBlockPortScans
#define FwCore_setBlockPortScans Generic_FwCore_setBlockPortScans
#define FwCore_getAdapterList Generic_FwCore_getAdapterList
#define FwIContainer_FwIAdapter_GetCount Generic_FwIContainer_FwIAdapter_GetCount
#define FwIContainer_FwIAdapter_Get Generic_FwIContainer_FwIAdapter_Get
#define FwIAdapter_getName Generic_FwIAdapter_getName
#define FwIAdapter_getFriendlyName Generic_FwIAdapter_getFriendlyName
#define FwIAdapter_getDescription Generic_FwIAdapter_getDescription
#define FwCore_getProfileList Generic_FwCore_getProfileList
#define FwCore_CreateProfile Generic_FwCore_CreateProfile
#define FwIProfile_Destroy Generic_FwIProfile_Destroy
#define FwIProfile_getAdapterName Generic_FwIProfile_getAdapterName
#define FwIProfile_setAdapterName Generic_FwIProfile_setAdapterName
#define FwIProfile_getFlags Generic_FwIProfile_getFlags
#define FwIProfile_getStealth Generic_FwIProfile_getStealth
#define FwIProfile_getZones Generic_FwIProfile_getZones
#define FwIContainer_FwIProfile_GetCount Generic_FwIContainer_FwIProfile_GetCount
#define FwIContainer_FwIProfile_Add Generic_FwIContainer_FwIProfile_Add
#define FwIContainer_FwIProfile_Delete Generic_FwIContainer_FwIProfile_Delete
#define FwIContainer_FwIProfile_Clear Generic_FwIContainer_FwIProfile_Clear
#define FwIContainer_FwIProfile_Get Generic_FwIContainer_FwIProfile_Get
#define FwCore_getRuleList Generic_FwCore_getRuleList
#define FwCore_CreateRule Generic_FwCore_CreateRule
#define FwIRule_Destroy Generic_FwIRule_Destroy
#define FwIContainer_FwIRule_GetCount Generic_FwIContainer_FwIRule_GetCount
#define FwIContainer_FwIRule_Add Generic_FwIContainer_FwIRule_Add
#define FwIContainer_FwIRule_Clear Generic_FwIContainer_FwIRule_Clear
#define FwIRule_getProcess Generic_FwIRule_getProcess
#define FwIRule_getRemoteNetworks Generic_FwIRule_getRemoteNetworks
#define FwIRule_getLocalPorts Generic_FwIRule_getLocalPorts
#define FwIRule_getRemotePorts Generic_FwIRule_getRemotePorts
#define FwIContainer_FwNetwork_GetCount Generic_FwIContainer_FwNetwork_GetCount
#define FwIContainer_FwPortRange_GetCount Generic_FwIContainer_FwPortRange_GetCount
#define FwIsZeroIp Generic_FwIsZeroIp
#define FwIRule_getProtocol Generic_FwIRule_getProtocol
#define FwIRule_getAction Generic_FwIRule_getAction
#define FwIRule_getIpVersion Generic_FwIRule_getIpVersion
#define FwIRule_getDirection Generic_FwIRule_getDirection
#define FwIRule_getLocalNetwork Generic_FwIRule_getLocalNetwork
#define FwIProcess_getPath Generic_FwIProcess_getPath
#define FwIProcess_setPath Generic_FwIProcess_setPath
#define FwCreateRuleFromTrafficInfo2 Generic_FwCreateRuleFromTrafficInfo2
/* The function takes and returns nothing, so it suits only entry points whose result the module
   does not use. The # operator takes the argument unexpanded, so the journal text is the plain
   name even where a rename applies. */
#define FAKE_ENTRY_POINT(name) \
    FAKE_EXPORT void name(void) { Record(#name); }
/* Expands the header's lists, so a name added there gets its recording function without a change
   here. */
CORVANE_FW_POINTER_ENTRY_POINTS(FAKE_ENTRY_POINT)
CORVANE_FW_PLAIN_ENTRY_POINTS(FAKE_ENTRY_POINT)
