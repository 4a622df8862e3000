// The suite's service program. It runs in the foreground as a service (started by the service helper, by a
// service manager such as systemd, or from a terminal), hosts the service kernel until the kernel, SIGTERM (the
// stop control) or SIGINT (the shutdown control) ends the run, and reads no command-line arguments.

#include "CorvaneCrashHandler/CrashFilter.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/Logger/ProgramLogger.h"
#include "PlatformServiceManager/ServiceDispatcher.h"
#include "ProcessHelper/MemoryUse.h"
#include "Service.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <iostream>

#ifndef CORVANE_VERSION_TEXT
#error "CORVANE_VERSION_TEXT gives the program's version as four comma-separated numbers"
#endif

namespace {

// Installed before main runs and removed after it returns, so a crash anywhere in between is reported.
const CorvaneCrashHandler::CrashFilter crashFilter(L"Corvane11Service");

const wchar_t* const Component = L"CorvaneService";
const char* const EntryPoint = "wmain";

// Every connection the service serves holds a descriptor, and the soft limit a service starts with is often 1024
// while the hard limit is far higher: the service takes all it may have. Returns the errno of a failure, or 0.
int RaiseDescriptorLimit(rlim_t& soft, rlim_t& hard) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return errno;
    soft = limit.rlim_cur;
    hard = limit.rlim_max;
    if (limit.rlim_cur == limit.rlim_max) return 0;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? 0 : errno;
}

}  // namespace

int main() {
    // Before any thread exists, so that every arena follows it.
    ProcessHelper::LimitRetainedMemory();
    // Before any thread exists: every thread the process ever has leaves the control signals to the
    // dispatcher, and a client that hangs up never ends the service with SIGPIPE.
    Platform::ServiceManager::ServiceDispatcher::BlockControlSignals();
    ::signal(SIGPIPE, SIG_IGN);
    rlim_t softDescriptorLimit = 0;
    rlim_t hardDescriptorLimit = 0;
    const int descriptorLimitError = RaiseDescriptorLimit(softDescriptorLimit, hardDescriptorLimit);
    // The working folder is whatever the starter had; nothing the service does may depend on it, and a name that
    // is not absolute must not lead into a folder some user chose.
    if (::chdir("/") != 0) {
        std::cerr << "CorvaneService: cannot change to the root folder" << std::endl;
        return 1;
    }

    try {
        CorvaneCommon::CreateDataFolderTree();
    } catch (...) {
        // No log folder, so no log: what a service manager shows of the service's error output is all there is.
        std::cerr << "CorvaneService: " << boost::current_exception_diagnostic_information() << std::endl;
        return 1;
    }

    boost::shared_ptr<Logger::ILogger> logger;
    try {
        logger = Logger::CreateServiceLogger(Component);
    } catch (...) {
        // The service runs without a log.
        std::cerr << "CorvaneService: no log: " << boost::current_exception_diagnostic_information() << std::endl;
    }
    CORVANE_LOG_FUNCTION(Component, EntryPoint, Logger::LevelInfo, L"version=" << CORVANE_VERSION_TEXT);
    if (descriptorLimitError)
        CORVANE_LOG_FUNCTION(Component, EntryPoint, Logger::LevelWarning,
                             L"Couldn't raise the descriptor limit from " << softDescriptorLimit << L" to "
                                                                          << hardDescriptorLimit << L". Error: "
                                                                          << descriptorLimitError);

    int exitCode = 0;
    try {
        Service service(L"CorvaneService11");
        Service::SetInstance(&service);
        if (const int error = Platform::ServiceManager::ServiceDispatcher::Run(StringHelper::ToNarrow(service.Name()),
                                                                               &Service::ServiceMain)) {
            CORVANE_LOG_FUNCTION(Component, EntryPoint, Logger::LevelFatal,
                                 L"Couldn't start service. Error: " << error);
            exitCode = 1;
        } else {
            exitCode = service.ExitCode();
        }
        Service::SetInstance(nullptr);
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(Component, EntryPoint, Logger::LevelFatal,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        exitCode = 1;
    }
    logger.reset();
    return exitCode;
}
