// The main job's client of the running service: what an installer and the desktop would do around a scan
// started from the command line. One command per run; the exit code is 0 when it did what was asked, 1 when the
// service failed it or the time ran out, 2 for a command line it does not understand.
//
//   CorvaneDemoClient samples <folder>              write the sample folder (clean files, planted test files)
//   CorvaneDemoClient definitions <folder>          write the signature database of the test file there
//   CorvaneDemoClient location loc1                 record loc1 as the definitions folder in use
//   CorvaneDemoClient antispam-definitions <folder> write the anti-spam rule set there
//   CorvaneDemoClient protection-off                switch real-time protection and the firewall off in their
//                                                   settings (before the service starts)
//   CorvaneDemoClient wait-scanner <seconds>        wait until the service's scanner is there
//   CorvaneDemoClient custom-scan-archives on|off   look into archives in custom scans, or not
//   CorvaneDemoClient last-report-id                print the newest scan report's id (0: none)
//   CorvaneDemoClient wait-report <id> <seconds> <samples folder>
//                                                   wait for the scan after report <id> to end, print its report
//                                                   and every sample's verdict; 1 when a verdict is wrong

#include "DemoClient.h"
#include "RCF/Exception.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "usage: CorvaneDemoClient samples <folder>\n"
    "       CorvaneDemoClient definitions <folder>\n"
    "       CorvaneDemoClient location loc1|loc2|loc3\n"
    "       CorvaneDemoClient antispam-definitions <folder>\n"
    "       CorvaneDemoClient protection-off\n"
    "       CorvaneDemoClient wait-scanner <seconds>\n"
    "       CorvaneDemoClient custom-scan-archives on|off\n"
    "       CorvaneDemoClient last-report-id\n"
    "       CorvaneDemoClient wait-report <report id> <seconds> <samples folder>\n";

bool ReadNumber(const std::string& text, std::uint64_t& number) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return false;
    number = std::stoull(text);
    return true;
}

int Run(const std::vector<std::string>& words) {
    std::uint64_t number = 0, seconds = 0;
    const std::string command = words.empty() ? std::string() : words[0];
    if (command == "samples" && words.size() == 2) {
        CorvaneDemoClient::WriteSamples(words[1]);
        return 0;
    }
    if (command == "definitions" && words.size() == 2) {
        CorvaneDemoClient::WriteDefinitions(words[1]);
        return 0;
    }
    if (command == "location" && words.size() == 2 &&
        (words[1] == "loc1" || words[1] == "loc2" || words[1] == "loc3")) {
        CorvaneDemoClient::WriteDefinitionsLocation(words[1][3] - '1');
        return 0;
    }
    if (command == "antispam-definitions" && words.size() == 2) {
        CorvaneDemoClient::WriteAntispamDefinitions(words[1]);
        return 0;
    }
    if (command == "protection-off" && words.size() == 1) {
        CorvaneDemoClient::SwitchProtectionOff();
        return 0;
    }
    if (command == "wait-scanner" && words.size() == 2 && ReadNumber(words[1], seconds)) {
        if (CorvaneDemoClient::WaitForScanner(std::chrono::seconds(seconds))) return 0;
        std::cerr << "CorvaneDemoClient: the service's scanner was not there within " << seconds << " s\n";
        return 1;
    }
    if (command == "custom-scan-archives" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        CorvaneDemoClient::ScanArchivesInCustomScans(words[1] == "on");
        return 0;
    }
    if (command == "last-report-id" && words.size() == 1) {
        std::cout << CorvaneDemoClient::LastReportId() << std::endl;
        return 0;
    }
    if (command == "wait-report" && words.size() == 4 && ReadNumber(words[1], number) &&
        ReadNumber(words[2], seconds)) {
        const auto report = CorvaneDemoClient::WaitForReport(number, std::chrono::seconds(seconds));
        if (!report) {
            std::cerr << "CorvaneDemoClient: no scan after report " << number << " ended within " << seconds << " s\n";
            return 1;
        }
        CorvaneDemoClient::Print(*report, std::cout);
        std::cout << "Verdicts:\n";
        const bool good =
            CorvaneDemoClient::CheckVerdicts(*report, CorvaneDemoClient::SampleLayout(words[3]), std::cout);
        std::cout << (good ? "Every planted file was detected, and no clean file."
                           : "The verdicts are not what the sample folder holds.")
                  << std::endl;
        return good ? 0 : 1;
    }
    std::cerr << Usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const RCF::Exception& failure) {
        std::cerr << "CorvaneDemoClient: the service failed the call: " << failure.getErrorString() << '\n';
    } catch (const std::exception& failure) {
        std::cerr << "CorvaneDemoClient: " << failure.what() << '\n';
    }
    return 1;
}
