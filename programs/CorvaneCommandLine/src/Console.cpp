/*
 * Writes narrow and wide text to one byte stream, each call returning the console so that the
 * pieces of a line can be chained in order.
 */
#include "Console.h"

#include "StringHelper/StringHelper.h"

namespace CorvaneCommandLine {

const char* const ServiceNotAvailable = "Corvane Service is not available\n";

Console& Console::Narrow(const std::string& text) {
    output_ << text;
    return *this;
}

Console& Console::Wide(const std::wstring& text) {
    output_ << StringHelper::ToNarrow(text);
    return *this;
}

Console& Console::EndLine() {
    output_ << std::endl;
    return *this;
}

}  // namespace CorvaneCommandLine
