#pragma once

#include "DllHelper/Dll.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace CorvaneServiceKernel {

// The module libraries, loaded once from the folder of the program that hosts the kernel and kept loaded for
// as long as the module set lives. A holder is empty when its library failed to load; the failure was logged
// and that module's creation fails at binding, at start-up and at every later attempt alike.
//
// The holders are declared in load order except PinCode's, which comes last, so that the libraries unload in
// reverse load order with "CorvanePinCode.dll" first. Nothing changes after the constructor, so any thread may
// read the holders without a lock.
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

    boost::shared_ptr<DllHelper::Dll> ApplicationUpdater;
    boost::shared_ptr<DllHelper::Dll> GamingMode;
    boost::shared_ptr<DllHelper::Dll> Reset;
    boost::shared_ptr<DllHelper::Dll> Time;
    boost::shared_ptr<DllHelper::Dll> DefinitionsUpdater;
    boost::shared_ptr<DllHelper::Dll> DefinitionsUpdaterScheduler;
    boost::shared_ptr<DllHelper::Dll> IgnoreList;
    boost::shared_ptr<DllHelper::Dll> Quarantine;
    boost::shared_ptr<DllHelper::Dll> AntiMalwareEngine;
    boost::shared_ptr<DllHelper::Dll> AntiRootkitEngine;
    boost::shared_ptr<DllHelper::Dll> ScannerHistory;
    boost::shared_ptr<DllHelper::Dll> Scanner;
    boost::shared_ptr<DllHelper::Dll> ScannerScheduler;
    boost::shared_ptr<DllHelper::Dll> RealTimeProtection;
    boost::shared_ptr<DllHelper::Dll> Incompatibles;
    boost::shared_ptr<DllHelper::Dll> AntiSpam;
    boost::shared_ptr<DllHelper::Dll> AntiPhishing;
    boost::shared_ptr<DllHelper::Dll> ParentalControl;
    boost::shared_ptr<DllHelper::Dll> WebProtection;
    boost::shared_ptr<DllHelper::Dll> EmailProtection;
    boost::shared_ptr<DllHelper::Dll> NetworkProtection;
    boost::shared_ptr<DllHelper::Dll> Promo;
    boost::shared_ptr<DllHelper::Dll> Feedback;
    boost::shared_ptr<DllHelper::Dll> Halvenet;
    boost::shared_ptr<DllHelper::Dll> Notice;
    boost::shared_ptr<DllHelper::Dll> AvcEngine;
    boost::shared_ptr<DllHelper::Dll> RealTimeProtectionHistory;
    boost::shared_ptr<DllHelper::Dll> Statistics;
    boost::shared_ptr<DllHelper::Dll> Wsc;
    boost::shared_ptr<DllHelper::Dll> PinCode;
};

}  // namespace CorvaneServiceKernel
