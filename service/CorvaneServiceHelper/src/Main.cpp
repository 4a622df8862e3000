// The service helper: starts ("--service-start") or stops ("--service-stop") the suite's service and ends. The
// tray starts it with "--service-start". It needs administrator rights. The exit code is 0 when the operation (or
// the absence of one) went as asked, 1 when it failed; the log says why.

#include "Logger/Log.h"
#include "PlatformHelpers/Logger/ProgramLogger.h"
#include "Service.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/program_options.hpp>

#include <iostream>

namespace {

const wchar_t* const Component = L"CorvaneServiceHelper";
const char* const EntryPoint = "wWinMain";

}  // namespace

int main(int argc, char** argv) {
    boost::shared_ptr<Logger::ILogger> logger;
    try {
        logger = Logger::CreateServiceLogger(Component);
    } catch (...) {
        std::cerr << "CorvaneServiceHelper: " << boost::current_exception_diagnostic_information() << std::endl;
        return 1;
    }

    bool failed = false;
    try {
        namespace options = boost::program_options;
        options::options_description description("allowed options");
        description.add_options()("service-start", "start service")("service-stop", "stop service");
        options::variables_map variables;
        options::store(options::parse_command_line(argc, argv, description), variables);
        options::notify(variables);

        ServiceHelper::Service service(L"TallomirCorvaneService11");
        if (variables.count("service-start")) {
            service.Start();
            failed = service.Failed();
        } else if (variables.count("service-stop")) {
            service.Stop();
            failed = service.Failed();
        }
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(Component, EntryPoint, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        failed = true;
    } catch (const std::exception& failure) {
        CORVANE_LOG_FUNCTION(Component, EntryPoint, Logger::LevelError, StringHelper::ToWide(failure.what()));
        failed = true;
    }
    logger.reset();
    return failed ? 1 : 0;
}
