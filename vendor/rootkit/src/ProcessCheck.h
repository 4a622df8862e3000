#pragma once

#include "ScanSink.h"
#include "Views.h"

namespace RootkitScanner {

// Looks for processes that answer a probe but that the /proc listing leaves out. Every process id up to the
// kernel's pid_max is probed. An id counts only when it is a process of its own (its Tgid is itself: threads
// answer probes too but are never listed) and a second listing, taken after the probes, leaves out the very
// process that answered before it and still answers after it (same start time): a process starting or ending
// during the check, or a process id taken over by a new process meanwhile, is never taken for hidden.
void CheckProcesses(ScanSink& sink, const Views& views);

}  // namespace RootkitScanner
