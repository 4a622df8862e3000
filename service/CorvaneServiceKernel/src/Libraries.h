#pragma once

#include "DllHelper/Dll.h"
#include "ModuleTable.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace CorvaneServiceKernel {

// The module libraries, loaded once from the folder of the program that hosts the kernel and kept loaded for
// as long as the module set lives. A holder is empty when its library failed to load; the failure was logged
// and that module's creation fails at binding, at start-up and at every later attempt alike.
//
// The holders are declared in the module table's order and loaded in its load order (ModuleTable.h), so that
// the libraries unload in reverse declaration order, "CorvanePinCode.dll" first. Nothing changes after the constructor,
// so any thread may read the holders without a lock.
class Libraries {
  public:
    // Loads the 30 libraries in load order. A library that fails to load is logged and skipped; only an
    // exception without boost's exception information (exhausted memory) leaves, unloading what was loaded.
    Libraries();

    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;

    // The library of that file name in the host program's folder, or an empty holder (logged at level 4000)
    // when it cannot be loaded. Only that full path is tried, never a search path.
    static boost::shared_ptr<DllHelper::Dll> LoadLibraryW(const std::wstring& fileName);

    // Loads from this folder instead of the host program's folder; an empty path restores the default.
    static void SetFolderForTesting(const boost::filesystem::path& folder);

    // One holder per row of the module table, in table order.
#define CORVANE_KERNEL_LIBRARY(Name, ...) boost::shared_ptr<DllHelper::Dll> Name;
    CORVANE_KERNEL_MODULES(CORVANE_KERNEL_LIBRARY)
#undef CORVANE_KERNEL_LIBRARY
};

}  // namespace CorvaneServiceKernel
