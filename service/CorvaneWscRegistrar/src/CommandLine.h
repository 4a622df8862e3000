#pragma once

#include <boost/program_options/variables_map.hpp>

#include <string>
#include <vector>

namespace CorvaneWscRegistrar {

// The registrar's command line: switches without values, written "--install" or "/install", in any case, an
// unambiguous abbreviation accepted.
class CommandLine {
  public:
    // The arguments as the process received them, the program's path first. Logs the command line, then reads
    // it; a command line the parser rejects (an unknown switch, a value, a switch given twice, an ambiguous
    // abbreviation) throws ExceptionHelper::Exception with the parser's message.
    explicit CommandLine(const std::vector<std::string>& arguments);

    bool Install() const { return Has("install"); }
    bool Uninstall() const { return Has("uninstall"); }
    bool Update() const { return Has("update"); }
    bool Enable() const { return Has("enable"); }
    bool Av() const { return Has("av"); }
    bool As() const { return Has("as"); }
    bool Fw() const { return Has("fw"); }

    // The arguments as one text, each quoted by the rules the suite's programs split command lines by when it
    // would not read back as one argument otherwise.
    static std::string Text(const std::vector<std::string>& arguments);

    // An argument the switch parser is given in its place: a switch written with a slash ("/install",
    // "/fw=x") gets the two dashes instead, and every argument is lower-cased. Only a slash followed by a
    // switch word is rewritten: a path ("/opt/x") keeps its slashes and stays a word the parser ignores.
    static std::string Rewritten(const std::string& argument);

  private:
    bool Has(const char* name) const { return variables_.count(name) != 0; }

    boost::program_options::variables_map variables_;
};

}  // namespace CorvaneWscRegistrar
