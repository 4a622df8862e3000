#pragma once

#include <string>

namespace CorvaneCommon {

// What the client programs know of the application updater.
class ApplicationUpdaterHelper {
  public:
    // The updater's product name, as the installed-product data list it.
    static std::wstring UpdaterProductName();
};

}  // namespace CorvaneCommon
