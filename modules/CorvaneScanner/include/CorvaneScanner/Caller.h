#pragma once

#include "CorvaneQuarantine/Caller.h"

namespace CorvaneScanner {

// The user a scan or a clean acts for when one who is no administrator asked for it: the identity of the asking
// program as its connection's peer credentials gave it when the run was asked for, the same record the quarantine's
// restores take (its administrator flag is not read here). The run keeps it for its whole life, so the program
// hanging up changes nothing.
using Caller = CorvaneQuarantine::Caller;

}  // namespace CorvaneScanner
