#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScanner/IScanPaths.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneScanner {

// The nine switches of one scan type and its path list. The quick, full and context-menu sets are fixed: their
// setters throw ExceptionHelper::Exception and change nothing. The custom set is stored in Options/Scanner.db
// (false until first set), one row per user, and announces each change as UserConfigurationChanged. Any thread may
// call.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    virtual bool ScanArchives() = 0;
    virtual void ScanArchives(bool value) = 0;
    virtual bool ScanEmail() = 0;
    virtual void ScanEmail(bool value) = 0;
    virtual bool DeepScan() = 0;
    virtual void DeepScan(bool value) = 0;
    virtual bool ScanProcesses() = 0;
    virtual void ScanProcesses(bool value) = 0;
    virtual bool ScanCookies() = 0;
    virtual void ScanCookies(bool value) = 0;
    virtual bool ScanRegistry() = 0;
    virtual void ScanRegistry(bool value) = 0;
    virtual bool ScanRootkits() = 0;
    virtual void ScanRootkits(bool value) = 0;
    virtual bool SmartScan() = 0;
    virtual void SmartScan(bool value) = 0;
    virtual bool ScanBootSectors() = 0;
    virtual void ScanBootSectors(bool value) = 0;
    // The same list object on every call.
    virtual boost::intrusive_ptr<IScanPaths> ScanPaths() = 0;
};

typedef boost::intrusive_ptr<IOptions> IOptionsPtr;

}  // namespace CorvaneScanner
