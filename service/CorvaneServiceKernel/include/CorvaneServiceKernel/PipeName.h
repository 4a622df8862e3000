#pragma once

#include <string>

namespace CorvaneServiceKernel {

// The name of the socket on which the kernel serves a remote-call interface: the interface's GUID text in braces,
// upper-case, exactly as every peer spells it ("{A2F45D53-4F62-47CC-9051-E7A766726367}"). The kernel and every
// client program compile the same names in; nothing configures them. Each interface's header specialises this
// for its interface, so asking for the name of anything else fails to link.
template <class Interface>
std::wstring PipeName();

}  // namespace CorvaneServiceKernel
