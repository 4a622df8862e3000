#include "CorvaneCommon/RemoteCall.h"

#include "CorvaneCommon/LogComponent.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneCommon {

bool ContainRemoteFailure(const char* function, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const RCF::RemoteException& e) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError,
                             L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
    } catch (const RCF::Exception& e) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError,
                             L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
    }
    return false;
}

}  // namespace CorvaneCommon
