#include "WscStatus.h"

#include "DllHelper/Dll.h"
#include "Logger/Log.h"
#include "PlatformHelpers/SystemHelper/OSVersion.h"
#include "ServiceProgramFolder.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

namespace CorvaneServiceKernel {

namespace {

const wchar_t* const Component = L"CorvaneServiceKernel";

// The bridge's answer. A bridge that cannot be loaded is Missing (logged with the caller's text); one without
// the export throws from the binding.
enum class BridgeState { Missing, Running, Stopped };

BridgeState QueryBridge(const char* function, const wchar_t* missingText) {
    boost::shared_ptr<DllHelper::Dll> bridge;
    try {
        bridge = boost::make_shared<DllHelper::Dll>(ServiceProgramFolder() / "Sentrivo.dll");
    } catch (const std::exception&) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, missingText);
        return BridgeState::Missing;
    }
    const DllHelper::Detail::DllFunction<bool()> running(bridge, "IsSecurityCenterRunning");
    return running() ? BridgeState::Running : BridgeState::Stopped;
}

}  // namespace

bool WscStatusImpl::IsWscRunning() {
    const char* const function = "CorvaneServiceKernel::WscStatusImpl::IsWscRunning";
    try {
        return QueryBridge(function, L"Couldn't OpenService") == BridgeState::Running;
    } catch (const std::exception&) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return false;
    }
}

bool WscStatusWinXPImpl::IsWscRunning() {
    const char* const function = "CorvaneServiceKernel::WscStatusWinXPImpl::IsWscRunning";
    try {
        const BridgeState state = QueryBridge(function, L"Couldn't open service");
        if (state == BridgeState::Missing) return false;
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"Service state: " << (state == BridgeState::Running ? 4 : 1));
        return state == BridgeState::Running;
    } catch (const std::exception&) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, L"Couldn't QueryServiceStatusEx");
        return false;
    }
}

boost::shared_ptr<IWscStatus> CreateWscStatus() {
    if (SystemHelper::OSVersion().Type() == SystemHelper::OSVersion::OSWinXP)
        return boost::make_shared<WscStatusWinXPImpl>();
    return boost::make_shared<WscStatusImpl>();
}

}  // namespace CorvaneServiceKernel
