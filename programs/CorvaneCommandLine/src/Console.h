#pragma once

#include <ostream>
#include <string>

namespace CorvaneCommandLine {

// Standard output as the commands write it. The product writes some texts through the narrow and some through
// the wide output stream; here both kinds go to one byte stream, the wide ones made narrow by the suite's own
// conversion (UTF-8, lossless for file names), so their order is kept and no stream orientation or C locale
// decides whether a character can be shown. Nothing goes to standard error.
class Console {
  public:
    explicit Console(std::ostream& output) : output_(output) {}

    Console& Narrow(const std::string& text);
    Console& Wide(const std::wstring& text);
    // A line break: a newline, then a flush.
    Console& EndLine();

  private:
    std::ostream& output_;
};

// What every command that calls the service writes when the remote call fails, whatever the cause.
extern const char* const ServiceNotAvailable;

}  // namespace CorvaneCommandLine
