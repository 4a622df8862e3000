/*
 * Builds the values the callback tests send and the text they compare on arrival. Sample fills a
 * record through the Fill overload for its type; the test's slot later hands the received
 * arguments to Join, which calls Text on each one. The record overloads of Text call Join again
 * for their fields, so records nested in lists come out as one flat string.
 */
#include "CallBackTestSupport.h"

namespace CorvaneDesktopCallBackTests {

// Preferred over the integral template in the header, which would print a bool as 1 or 0.
std::string Text(bool value) { return value ? "true" : "false"; }

std::string Text(double value) {
    std::ostringstream text;
    // Seventeen significant digits tell any two different doubles apart; the stream's default of
    // six would let close values compare equal.
    text << std::setprecision(17) << value;
    return text.str();
}

// The prefix keeps a wide string from comparing equal to a narrow one with the same bytes.
std::string Text(const std::wstring& value) { return "L" + Text(StringHelper::ToNarrow(value)); }

std::string Text(const std::string& value) {
    std::ostringstream text;
    text << '"' << std::hex << std::setfill('0');
    // The width lasts for one output only, so it is set again for each byte, while hex and the
    // fill persist. Reading through unsigned char keeps 0xff from widening to ffffffff, and the
    // cast prints a number instead of a character. The bytes ff 00 6e 32 give "ff006e32", the zero
    // included.
    for (const unsigned char byte : value) text << std::setw(2) << static_cast<int>(byte);
    return text.str() + '"';
}

std::string Text(const boost::filesystem::path& value) { return "L" + Text(value.string()); }

std::string Text(const CorvaneServiceKernel::ScannerProgress& value) {
    // Strings arrive here as hex, so a comma or brace inside a path can't be mistaken for a
    // separator.
    return "{" +
           Join(value.ScanMode, value.ScanType, value.ObjectPath, value.Elapsed, value.Position, value.Estimated,
                value.FilesScanned, value.ThreatsFound) +
           "}";
}

std::string Text(const CorvaneServiceKernel::DefinitionsUpdaterProgress& value) {
    return "{" + Join(value.Position, value.FileName, value.Downloaded, value.Total) + "}";
}

std::string Text(const CorvaneServiceKernel::InstallerComponent& value) {
    return "{" + Join(value.Id, value.InstalledVersion, value.AvailableVersion, value.Notes) + "}";
}

std::string Text(const CorvaneServiceKernel::Notice& value) {
    return "{" + Join(value.Title, value.Short, value.DetailUrl) + "}";
}

// Same form as a Notice: the text shows the fields, not which type held them.
std::string Text(const CorvaneServiceKernel::Promo& value) {
    return "{" + Join(value.Title, value.Short, value.DetailUrl) + "}";
}

std::string Text(const CorvaneScanner::ScanPath& value) { return "{" + Join(value.Id, value.Path) + "}"; }

std::string Text(const CorvaneIgnoreList::ExcludeExtension& value) {
    return "{" + Join(value.Id, value.Extension) + "}";
}

std::string Text(const CorvaneIgnoreList::ExcludePath& value) { return "{" + Join(value.Id, value.Path) + "}"; }

std::string Text(const CorvaneParentalControl::ExcludeUrl& value) { return "{" + Join(value.Id, value.Url) + "}"; }

std::string Text(const CorvaneRealTimeProtectionHistory::Record& value) {
    return "{" + Join(value.Id, value.Time, value.Type, value.ObjectId) + "}";
}

namespace {

// The trailing non-ASCII letter makes each filled string exercise character conversion: L"ext"
// with index 2 gives "ext2é".
std::wstring Numbered(const wchar_t* text, int index) { return text + std::to_wstring(index) + L"\u00e9"; }

}  // namespace

void Fill(CorvaneServiceKernel::ScannerProgress& value, int index) {
    value.ScanMode = static_cast<CorvaneCommon::ScanMode::Enum>(40 + index);
    value.ScanType = static_cast<CorvaneCommon::ScanType::Enum>(50 + index);
    value.ObjectPath = Numbered(L"/scan/object", index);
    // Multiples of 2^32 plus the index: cut to 32 bits, each of these counts would shrink to the
    // bare index.
    value.Elapsed = 4294967296ull + index;
    // Eighths are exact in binary, so index 2 prints as 2.125.
    value.Position = 0.125 + index;
    value.Estimated = 8589934592ull + index;
    value.FilesScanned = 12884901888ull + index;
    value.ThreatsFound = 7 + index;
}

void Fill(CorvaneServiceKernel::DefinitionsUpdaterProgress& value, int index) {
    value.Position = 0.375 + index;
    value.FileName = Numbered(L"daily.cvd", index);
    // One less than Total at the same index, so swapped fields show up.
    value.Downloaded = 4294967297ull + index;
    value.Total = 4294967298ull + index;
}

void Fill(CorvaneServiceKernel::InstallerComponent& value, int index) {
    value.Id = static_cast<CorvaneUpdaterKernel::ComponentId::Enum>(60 + index);
    value.InstalledVersion = Numbered(L"11.12.", index);
    value.AvailableVersion = Numbered(L"11.13.", index);
    value.Notes = Numbered(L"notes ", index);
}

void Fill(CorvaneServiceKernel::Notice& value, int index) {
    value.Title = Numbered(L"title ", index);
    value.Short = Numbered(L"short ", index);
    value.DetailUrl = Numbered(L"https://notice.example/", index);
}

void Fill(CorvaneServiceKernel::Promo& value, int index) {
    value.Title = Numbered(L"promo ", index);
    value.Short = Numbered(L"offer ", index);
    value.DetailUrl = Numbered(L"https://promo.example/", index);
}

void Fill(CorvaneScanner::ScanPath& value, int index) {
    value.Id = 4294967296ull + index;
    value.Path = Numbered(L"/home/scan", index);
}

void Fill(CorvaneIgnoreList::ExcludeExtension& value, int index) {
    value.Id = 4294967300ull + index;
    value.Extension = Numbered(L"ext", index);
}

void Fill(CorvaneIgnoreList::ExcludePath& value, int index) {
    value.Id = 4294967310ull + index;
    value.Path = Numbered(L"/excluded/", index);
}

void Fill(CorvaneParentalControl::ExcludeUrl& value, int index) {
    value.Id = 4294967320ull + index;
    value.Url = Numbered(L"https://allowed.example/", index);
}

void Fill(CorvaneRealTimeProtectionHistory::Record& value, int index) {
    value.Id = -7 - index;
    // Plain text, not a valid time: index 2 ends in "02é", and list index 12 in "012é".
    value.Time = Numbered(L"2026-12-17T18:00:0", index);
    value.Type = static_cast<CorvaneRealTimeProtectionHistory::RecordType::Enum>(70 + index);
    value.ObjectId = 1000 + index;
}

}  // namespace CorvaneDesktopCallBackTests
