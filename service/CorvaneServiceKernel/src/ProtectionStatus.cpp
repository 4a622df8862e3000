#include "CorvaneServiceKernel/ProtectionStatus.h"

#include "Logger/ILogger.h"
#include "Logger/LoggerHolder.h"

namespace CorvaneServiceKernel {

std::wstring ProtectionStatus::ToString(Enum value) {
    switch (value) {
        case Active:
            return L"Active";
        case AtRisk:
            return L"AtRisk";
        case Inactive:
            return L"Inactive";
    }
    auto& logger = Logger::LoggerHolder::Instance();
    if (logger.IsEnabled(Logger::LevelError)) {
        // The desktop is the program that shows the status; its log is where an unknown one must surface.
        logger.Write(L"CorvaneDesktop", "CorvaneServiceKernel::ProtectionStatus::ToString", __LINE__,
                     Logger::LevelError, L"Unknown protection status. Status: " + std::to_wstring(value));
    }
    return {};
}

}  // namespace CorvaneServiceKernel
