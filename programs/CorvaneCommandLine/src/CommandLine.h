#pragma once

#include "CorvaneCommon/ScanType.h"

#include <boost/program_options/variables_map.hpp>

#include <string>
#include <vector>

namespace CorvaneCommandLine {

// The parsed command line: long options only ("--quick"), matched case-sensitively, an unambiguous abbreviation
// accepted ("--cust" is "--custom"), a value after a blank or "=". Words that are not options (a path given
// without "--custom", a lone "--") are refused. The help text is made before the arguments are read, so a refused
// command line can still show it.
class CommandLine {
  public:
    // The arguments as the process received them, the program's own path first (it is skipped). Throws
    // InvalidCommandLine with the parser's error text: an option outside the table, an ambiguous abbreviation,
    // "--custom" without a value or given twice, a value for an option that takes none, a word that is no option.
    explicit CommandLine(const std::vector<std::string>& arguments);

    // Whether the option of that name (its full name) was given.
    bool Has(const char* option) const;

    bool Quick() const { return Has("quick"); }
    bool Full() const { return Has("full"); }
    bool Custom() const { return Has("custom"); }

    // Quick before full before custom; without any of them (which the dispatch never asks) an error line is
    // logged and the answer is Quick.
    CorvaneCommon::ScanType::Enum ScanType() const;

    // Appends the paths of "--custom": its value split at every ";", each piece without the blanks around it
    // (as the process's default locale classifies them), empty pieces kept. An empty value appends nothing. A
    // relative piece is made absolute against the process's working folder (InvalidCommandLine when that cannot
    // be read). The value is the argument's bytes as given, made wide by the suite's lossless conversion, so a
    // file name that is not valid UTF-8 reaches the service unchanged.
    void CustomPaths(std::vector<std::wstring>& paths) const;

    // The option table as the option library prints it, under the caption "Allowed options".
    const std::string& Help() const { return help_; }

  private:
    std::wstring WorkingFolder() const;

    boost::program_options::variables_map options_;
    std::string help_;
};

}  // namespace CorvaneCommandLine
