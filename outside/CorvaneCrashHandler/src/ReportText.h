#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace CorvaneCrashHandler::Detail {

// Text built in a fixed buffer, for code that runs in a signal handler: it never allocates, and text that
// does not fit is cut off.
class ReportText {
  public:
    ReportText& Append(const char* text);
    ReportText& Append(const char* text, std::size_t length);
    ReportText& AppendDecimal(std::uint64_t value, int minimumDigits = 1);
    ReportText& AppendSignedDecimal(std::int64_t value);
    ReportText& AppendHexadecimal(std::uintptr_t value);
    // As UTF-8, with everything that cannot stand in a file name ('/', control characters) written as '_'.
    ReportText& AppendFileNamePart(const std::wstring& text);
    // "YYYYMMDDTHHMMSS", UTC.
    ReportText& AppendTime(std::int64_t secondsSince1970);

    const char* Text() const { return buffer_; }
    std::size_t Length() const { return length_; }
    bool Full() const { return length_ == Capacity; }
    void Clear();

    // Writes the text to the descriptor; false when it could not be written whole.
    bool WriteTo(int descriptor) const;

  private:
    static constexpr std::size_t Capacity = 4095;
    char buffer_[Capacity + 1] = {};
    std::size_t length_ = 0;
};

}  // namespace CorvaneCrashHandler::Detail
