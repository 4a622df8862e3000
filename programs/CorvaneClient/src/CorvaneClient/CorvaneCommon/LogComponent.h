#pragma once

namespace CorvaneCommon {

// The component name under which the code the desktop and the tray share logs: the running program's,
// "CorvaneDesktop" unless the program set another ("CorvaneTray"). Set once by the program's start, before any
// thread that logs.
const wchar_t* LogComponent();
void SetLogComponent(const wchar_t* component);

}  // namespace CorvaneCommon
