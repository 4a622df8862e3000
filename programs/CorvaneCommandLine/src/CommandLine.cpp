#include "CommandLine.h"

#include "InvalidCommandLine.h"
#include "Logger/Log.h"
#include "PathHelper/WorkingFolder.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/program_options.hpp>

#include <exception>
#include <sstream>

namespace CorvaneCommandLine {

namespace {

namespace options = boost::program_options;

// The table in the order the help text lists it. The examples name paths as they are written here.
options::options_description Description() {
    options::options_description description("Allowed options");
    description.add_options()                 //
        ("help", "Print help")                //
        ("updatedefs", "Update definitions")  //
        ("quick", "Run quick scan")           //
        ("full", "Run full scan")             //
        ("custom", options::value<std::string>()->value_name("<file or folder>"),
         "e.g. --custom \"/home/me/folder name\" or \"/home/me/folder name/file name.ext\"")  //
        ("product-info", "Print product information")                                         //
        ("definitions-info", "Print definitions information")                                 //
        ("updateapp", "Check application update")                                             //
        ("enabled-realtime-protection", "Check whether real time protection enabled")         //
        ("enable-realtime-protection", "Enable real time protection")                         //
        ("last-full-scan-time", "Retrieve last full scan time")                               //
        ("verify-authenticity", "Verify services authenticity")                               //
        ("update-urls", "URLs listing the latest definition update version, time, signature and engine version");
    return description;
}

}  // namespace

CommandLine::CommandLine(const std::vector<std::string>& arguments) {
    const options::options_description description = Description();
    std::ostringstream help;
    help << description;
    help_ = help.str();

    // The process receives its arguments already split, so there is no command-line text to split again: the
    // words are read as given.
    const std::vector<std::string> words(arguments.empty() ? arguments.begin() : arguments.begin() + 1,
                                         arguments.end());
    options::parsed_options parsed(&description);
    try {
        parsed = options::command_line_parser(words).options(description).run();
        options::store(parsed, options_);
        options::notify(options_);
    } catch (const std::exception& failure) {
        throw InvalidCommandLine(failure.what(), help_);
    }
    // A word that is no option (a path without "--custom", say) would otherwise be dropped without a word, and
    // the program would run something else than what was asked. The parser takes a lone "--" as the end of the
    // options and keeps nothing of it, so it is looked for among the words themselves.
    for (const options::option& option : parsed.options)
        if (option.position_key >= 0 || option.string_key.empty())
            throw InvalidCommandLine("unrecognised word '" + option.original_tokens.front() + "'", help_);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool customValue =
            i > 0 && words[i - 1] == "--custom" && Custom() && options_["custom"].as<std::string>() == words[i];
        if (words[i] == "--" && !customValue) throw InvalidCommandLine("unrecognised word '--'", help_);
    }
}

bool CommandLine::Has(const char* option) const { return options_.count(option) != 0; }

CorvaneCommon::ScanType::Enum CommandLine::ScanType() const {
    if (Quick()) return CorvaneCommon::ScanType::Quick;
    if (Full()) return CorvaneCommon::ScanType::Full;
    if (Custom()) return CorvaneCommon::ScanType::Custom;
    CORVANE_LOG(L"CorvaneCommandLine", Logger::LevelError, L"Unknown scan type");
    return CorvaneCommon::ScanType::Quick;
}

void CommandLine::CustomPaths(std::vector<std::wstring>& paths) const {
    if (!Custom()) return;
    const std::wstring value = StringHelper::ToWide(options_["custom"].as<std::string>());
    if (value.empty()) return;
    std::vector<std::wstring> pieces;
    boost::algorithm::split(pieces, value, boost::algorithm::is_any_of(L";"), boost::algorithm::token_compress_off);
    // The service resolves a relative path against its own working folder, which means nothing to the user: each
    // one is made absolute here, against the folder the program was started in.
    std::wstring workingFolder;
    for (std::wstring& piece : pieces) {
        boost::algorithm::trim(piece);
        if (!piece.empty() && piece.front() != L'/') {
            if (workingFolder.empty()) workingFolder = WorkingFolder();
            piece = workingFolder + (workingFolder.back() == L'/' ? L"" : L"/") + piece;
        }
        paths.push_back(piece);
    }
}

std::wstring CommandLine::WorkingFolder() const {
    try {
        return StringHelper::ToWide(PathHelper::WorkingFolder());
    } catch (const std::exception& failure) {
        throw InvalidCommandLine(failure.what(), help_);
    }
}

}  // namespace CorvaneCommandLine
