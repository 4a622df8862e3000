#include "CommandLine.h"

#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/program_options.hpp>

#include <locale>

namespace CorvaneWscRegistrar {

namespace {

std::string Quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char character : argument) {
        if (character == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped, so the argument splits back unchanged.
        quoted.append(character == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += character;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

bool IsSwitchWord(const std::string& text) {
    const std::string::size_type end = text.find('=');
    const std::string word = text.substr(0, end);
    if (word.empty()) return false;
    for (const char character : word)
        if (!std::isalpha(static_cast<unsigned char>(character)) && character != '-') return false;
    return true;
}

}  // namespace

std::string CommandLine::Text(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += ' ';
        text += Quoted(argument);
    }
    return text;
}

std::string CommandLine::Rewritten(const std::string& argument) {
    std::string rewritten = argument.size() > 1 && argument[0] == '/' && IsSwitchWord(argument.substr(1))
                                ? "--" + argument.substr(1)
                                : argument;
    std::wstring wide = StringHelper::ToWide(rewritten);
    const std::locale locale;
    for (wchar_t& character : wide) character = std::tolower(character, locale);
    return StringHelper::ToNarrow(wide);
}

CommandLine::CommandLine(const std::vector<std::string>& arguments) {
    CORVANE_LOG(L"CorvaneWscRegistrar", Logger::LevelInfo, L"Command line: " << StringHelper::ToWide(Text(arguments)));
    try {
        namespace options = boost::program_options;
        options::options_description description("Allowed options");
        description.add_options()("install", "")("uninstall", "")("update", "")("enable", "")("av", "")("as", "")("fw",
                                                                                                                  "");
        // The program's own path is no switch and is never rewritten.
        std::vector<std::string> tokens;
        for (std::size_t index = 1; index < arguments.size(); ++index) tokens.push_back(Rewritten(arguments[index]));
        options::store(options::command_line_parser(tokens).options(description).run(), variables_);
        options::notify(variables_);
    } catch (const std::exception& failure) {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(failure.what()));
    }
}

}  // namespace CorvaneWscRegistrar
