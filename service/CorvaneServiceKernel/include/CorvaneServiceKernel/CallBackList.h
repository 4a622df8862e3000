#pragma once

// The callbacks of `IRpc<Name>Signal`: each interface's header lists them once, `CORVANE_SIGNAL_METHODS_<Name>(M)`,
// one `M##_V<n>(id, Name, arguments...)` a callback, as the remote-call declarations write them; the header declares
// the callback interface from it (`CORVANE_SIGNAL_METHODS(<Name>, RCF_METHOD)`) and the programs' client library
// makes each callback object from it (with its own `CORVANE_CALLBACK_V<n>`). The types are spelled as in the
// kernel's namespace. Apart from the interface table, so that a new row does not rebuild every file that reads an
// interface.
#define CORVANE_SIGNAL_METHODS(Name, M) CORVANE_SIGNAL_METHODS_##Name(M)
