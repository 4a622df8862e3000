#pragma once

#include <string>

namespace CorvaneCommon {

// What the client programs know of the application updater.
class ApplicationUpdaterHelper {
  public:
    // The updater's product name, as the installed-product data list it.
    static std::wstring UpdaterProductName();
    // The web installer's file name inside the updater's folder, as the installer names it; on disk it is the
    // program file name of that ("CorvaneWebInstaller").
    static std::wstring WebInstallerName();

    // Starts the updater's web installer without waiting; true when it was started. A start the system refuses
    // (a program that needs administrator rights, for a user who is not root) is tried again elevated, through
    // the shell. Every outcome is logged; nothing is thrown for a failed start.
    static bool StartApplicationUpdate();
};

}  // namespace CorvaneCommon
