/* A firewall library whose every entry point only writes its own name into a journal, so a test can tell which
 * entry point a bound member reaches. Called with any arguments: it reads none. */

#include "FwEntryPoints.h"

#include <string.h>

#define FAKE_EXPORT __attribute__((visibility("default")))

static char journal[1 << 16];
static int lastError;

static void Record(const char* name) {
    if (strlen(journal) + strlen(name) + 2 >= sizeof(journal)) return;
    if (journal[0]) strcat(journal, " ");
    strcat(journal, name);
}

FAKE_EXPORT const char* FakeFirewallJournal(void) { return journal; }
FAKE_EXPORT void FakeFirewallClear(void) { journal[0] = 0; }
FAKE_EXPORT void FakeFirewallSetLastError(int code) { lastError = code; }

FAKE_EXPORT int FwGetLastError(void) {
    Record("FwGetLastError");
    return lastError;
}

/* Every other entry point; the one written above is made under another name. */
#define FwGetLastError FakeFirewallGenericGetLastError
#define FAKE_ENTRY_POINT(name) \
    FAKE_EXPORT void name(void) { Record(#name); }
CORVANE_FW_POINTER_ENTRY_POINTS(FAKE_ENTRY_POINT)
CORVANE_FW_PLAIN_ENTRY_POINTS(FAKE_ENTRY_POINT)
