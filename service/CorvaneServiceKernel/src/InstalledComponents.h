#pragma once

namespace CorvaneServiceKernel {

// Whether the anti-malware engine is installed with its real-time protection feature installed locally. The
// real-time protection interface answers its Installed request with it too.
bool IsRealTimeProtectionInstalled();

// Whether e-mail protection can be installed here: the firewall and anti-spam engines are both installed.
bool IsEmailProtectionInstalled();

// Whether the behaviour-monitoring engine is installed: a product of exactly its component's name.
bool IsAvcEngineInstalled();

}  // namespace CorvaneServiceKernel
