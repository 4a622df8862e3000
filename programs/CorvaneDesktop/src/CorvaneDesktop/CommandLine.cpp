/*
 * Turns the process's arguments into a few yes/no questions and one reason text, parsed once in
 * the constructor and then just read. A parse error is logged and leaves no option set, so the
 * queries answer as for a start without arguments. RestoreText and ParseRestoreText are a pair
 * that packs an identity and an optional reason into one text and takes it apart again; their
 * format must change together.
 */
#include "CorvaneDesktop/CommandLine.h"

#include "CorvaneDesktop/Main.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/parsers.hpp>

#include <exception>
#include <fstream>
#include <iterator>

namespace CorvaneDesktop {

namespace options = boost::program_options;

CommandLine::CommandLine() : CommandLine(ProcessArguments()) {}

CommandLine::CommandLine(const std::vector<std::string>& arguments) {
    try {
        options::options_description description("Allowed options");
        description.add_options()("show-scan", "show scan")("pin-code-request", "pin code request")(
            "show-rtp-history", "show real time protection history")("scan-not-started", options::value<std::string>(),
                                                                     "why the scan asked for was not started");
        // The first argument is the program's own name and is skipped; an empty list has none to
        // skip, and stepping past its start would be invalid.
        const std::vector<std::string> words(arguments.empty() ? arguments.begin() : arguments.begin() + 1,
                                             arguments.end());
        // Parsing goes into a local map, and options_ receives it only after store and notify have
        // succeeded. One unknown option therefore discards the valid ones beside it too.
        options::variables_map parsed;
        options::store(options::command_line_parser(words).options(description).run(), parsed);
        options::notify(parsed);
        options_ = std::move(parsed);
    } catch (const std::exception& error) {
        options_.clear();
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::CommandLine::CommandLine", Logger::LevelError,
                             L"Invalid command line. Error:" << StringHelper::ToWide(error.what()));
    }
}

bool CommandLine::ShowScan() const { return options_.count("show-scan") > 0; }
bool CommandLine::PinCodeRequest() const { return options_.count("pin-code-request") > 0; }
bool CommandLine::ShowRtpHistory() const { return options_.count("show-rtp-history") > 0; }

std::string CommandLine::ScanNotStarted() const {
    const auto found = options_.find("scan-not-started");
    return found == options_.end() ? std::string() : found->second.as<std::string>();
}

std::wstring CommandLine::RestoreText(const std::wstring& identity, const std::string& scanNotStarted) {
    if (scanNotStarted.empty()) return identity;
    return identity + L"\n" + StringHelper::ToWide(scanNotStarted);
}

bool CommandLine::ParseRestoreText(const std::wstring& text, const std::wstring& identity,
                                   std::string& scanNotStarted) {
    scanNotStarted.clear();
    if (text == identity) return true;
    // The reason must hold at least one character. With identity "App", "App\nbusy" has 8
    // characters, more than 3 + 1, and yields "busy" from position 4; "App\n" has just 4 and is
    // rejected, as is "Apple" for lacking the line break.
    if (text.size() <= identity.size() + 1 || text.compare(0, identity.size(), identity) != 0 ||
        text[identity.size()] != L'\n')
        return false;
    scanNotStarted = StringHelper::ToNarrow(text.substr(identity.size() + 1));
    return true;
}

std::vector<std::string> CommandLine::ProcessArguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::string::size_type start = 0;
    // The kernel ends each argument with a zero byte. "a\0\0b\0" gives "a", "" and "b": empty
    // arguments are kept, and the last zero adds no entry because start then equals the size.
    while (start < bytes.size()) {
        const std::string::size_type end = bytes.find('\0', start);
        arguments.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return arguments;
}

std::string CommandLine::ProcessCommandLineText() {
    std::string text;
    for (const std::string& argument : ProcessArguments()) text += (text.empty() ? "" : " ") + argument;
    return text;
}

}  // namespace CorvaneDesktop
