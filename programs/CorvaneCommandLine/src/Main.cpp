/*
 * Turns the program's arguments into one command and the command's outcome into an exit code. Run
 * sets up the log and the console and calls Dispatch, which parses the arguments, answers "help"
 * itself, sets the user's locale and hands over to RunFirstCommand. The options are tested there
 * in a fixed order and the first match decides, so further commands on the same line are ignored.
 * A refused command line and a feature the service lacks travel as exceptions, which Dispatch
 * turns into a text and an exit code.
 */
#include "Main.h"

#include "CommandLine.h"
#include "FeatureNotAvailable.h"
#include "InvalidCommandLine.h"
#include "Logger/Log.h"
#include "PlatformHelpers/Logger/ProgramLogger.h"
#include "Slave.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/locale/generator.hpp>

#include <iostream>
#include <locale>

#ifndef CORVANE_VERSION_TEXT
#error "CORVANE_VERSION_TEXT gives the program's version as four comma-separated numbers"
#endif

namespace CorvaneCommandLine::Main {

namespace {

const wchar_t* const Component = L"CorvaneCommandLine";

// Text streams made from now on (the signature count, the release date, the trimming of custom paths) follow
// the user's locale; the standard streams keep theirs.
void UseUserLocale() {
    // A failure costs only the user's formatting: it is logged, the former global locale stays and
    // the command still runs.
    try {
        boost::locale::generator generator;
        std::locale::global(generator(""));
    } catch (const std::exception& failure) {
        CORVANE_LOG(Component, Logger::LevelWarning,
                    L"Couldn't use the user's locale: " << StringHelper::ToWide(failure.what()));
    }
}

int Delivered(bool delivered) { return delivered ? ExitCode::Success : ExitCode::ServiceNotAvailable; }

// The order of the tests is the order of precedence: "--quick --definitions-info" prints the
// definitions and starts no scan.
int RunFirstCommand(const CommandLine& commandLine, Console& console) {
    if (commandLine.Has("product-info")) {
        Slave::ProductInfo(console);
        return ExitCode::Success;
    }
    if (commandLine.Has("definitions-info")) return Delivered(Slave::DefinitionsInfo(console));
    if (commandLine.Has("updatedefs")) return Delivered(Slave::UpdateDefinitions(console));
    if (commandLine.Has("updateapp"))
        return Slave::UpdateApplication(console, Slave::ApplicationUpdateSettings::Default())
                   ? ExitCode::Success
                   : ExitCode::ServiceNotAvailable;
    if (commandLine.Quick() || commandLine.Full() || commandLine.Custom()) {
        // The condition above makes sure that ScanType finds one of its three options and does not
        // fall back to its logged answer.
        const CorvaneCommon::ScanType::Enum scanType = commandLine.ScanType();
        std::vector<std::wstring> paths;
        // Only a custom scan reads paths. With "--quick --custom /a" ScanType answers Quick, so
        // the list stays empty and "/a" is not used.
        if (scanType == CorvaneCommon::ScanType::Custom) commandLine.CustomPaths(paths);
        // There is no default case: each listed outcome returns its own exit code, and a value
        // outside the list ends as Refused below the switch.
        switch (Slave::Scan(console, scanType, paths)) {
            case Slave::Delivery::Delivered:
                return ExitCode::Success;
            case Slave::Delivery::NotAvailable:
                return ExitCode::ServiceNotAvailable;
            case Slave::Delivery::Refused:
                return ExitCode::Refused;
            case Slave::Delivery::Failed:
                return ExitCode::ScanFailed;
            case Slave::Delivery::Stopped:
                return ExitCode::ScanStopped;
            case Slave::Delivery::GaveWay:
                return ExitCode::ScanGaveWay;
            case Slave::Delivery::EndedEarly:
                return ExitCode::ScanEndedEarly;
            case Slave::Delivery::EndNotHeard:
                return ExitCode::ScanEndNotHeard;
        }
        return ExitCode::Refused;
    }
    if (commandLine.Has("enabled-realtime-protection")) return Delivered(Slave::RealTimeProtectionEnabled(console));
    if (commandLine.Has("enable-realtime-protection")) return Delivered(Slave::EnableRealTimeProtection(console));
    if (commandLine.Has("last-full-scan-time")) return Delivered(Slave::LastFullScanTime(console));
    if (commandLine.Has("verify-authenticity")) {
        Slave::VerifyAuthenticity(console);
        return ExitCode::Success;
    }
    if (commandLine.Has("update-urls")) {
        Slave::UpdateUrls(console);
        return ExitCode::Success;
    }
    // Reached when no command was given, as with the program's path alone: nothing is written and
    // the run counts as a success.
    return ExitCode::Success;
}

}  // namespace

int Dispatch(const std::vector<std::string>& arguments, Console& console) {
    try {
        const CommandLine commandLine(arguments);
        // Tested before anything else, so "--help" beside a command shows the help and the command
        // does not run.
        if (commandLine.Has("help")) {
            console.Narrow(commandLine.Help());
            return ExitCode::Success;
        }
        // Has to come before the command, whose text streams take the global locale at the moment
        // they are made.
        UseUserLocale();
        return RunFirstCommand(commandLine, console);
    } catch (const InvalidCommandLine& invalid) {
        // Refusals come from the parsing and also from CustomPaths, which throws the same type
        // when the working folder can't be read.
        console.Narrow(invalid.Message()).EndLine().Narrow(invalid.Help());
        return ExitCode::InvalidCommandLine;
    } catch (const FeatureNotAvailable&) {
        console.Narrow("This command is not available in this build of Corvane Service").EndLine();
        return ExitCode::CommandNotAvailable;
    }
}

int Run(const std::vector<std::string>& arguments) {
    // Declared outside the try block so that the logger lives until Run returns; it stays null
    // when none could be made.
    boost::shared_ptr<Logger::ILogger> logger;
    try {
        logger = Logger::CreateProgramLogger(Component);
    } catch (...) {
        // A user may run the program where the suite's log folder does not exist or is not writable; the
        // commands work without a log.
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"version=" << CORVANE_VERSION_TEXT);

    Console console(std::cout);
    const int exitCode = Dispatch(arguments, console);
    // Narrow and Wide do not flush, so text written without EndLine is pushed out here, before the
    // exit code is returned.
    std::cout.flush();
    return exitCode;
}

}  // namespace CorvaneCommandLine::Main
