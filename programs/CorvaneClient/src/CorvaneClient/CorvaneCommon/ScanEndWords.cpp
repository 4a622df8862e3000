#include "CorvaneClient/CorvaneCommon/ScanEndWords.h"

#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"
#include "StringHelper/StringHelper.h"

#include <sys/stat.h>

namespace CorvaneCommon {

std::wstring ScanEndWords::Title(std::int32_t end) {
    switch (end) {
        case CorvaneServiceKernel::ScannerHistoryReport::Whole:
            return std::wstring();
        case CorvaneServiceKernel::ScannerHistoryReport::Stopped:
            return Translate("Scan stopped");
        case CorvaneServiceKernel::ScannerHistoryReport::GaveWay:
            return Translate("Scan stopped for another scan");
        default:
            return Translate("Scan ended early");
    }
}

std::wstring ScanEndWords::Coverage(std::int32_t end, std::uint64_t filesScanned) {
    if (end == CorvaneServiceKernel::ScannerHistoryReport::Whole) return std::wstring();
    const std::wstring files = TranslatePlural("{1} file was scanned", "{1} files were scanned", filesScanned);
    const char* const how =
        end == CorvaneServiceKernel::ScannerHistoryReport::Stopped ? "The scan was stopped before its end:"
        : end == CorvaneServiceKernel::ScannerHistoryReport::GaveWay
            ? "The scan was stopped before its end to let an administrator's or the scheduled scan run:"
            : "The scan could not go on and ended early:";
    return Translate(how) + L" " + files + L"; " + Translate("the rest was not scanned.");
}

std::wstring ScanEndWords::NotScanned(const std::wstring& reason, const std::wstring& path) {
    // Looked at now, as this user: only a folder holds anything to speak of.
    struct stat status {};
    const bool folder = ::stat(StringHelper::ToNarrow(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    if (reason == L"Excluded")
        return Translate(folder ? "excluded from scanning: nothing in it was scanned"
                                : "excluded from scanning: it was not scanned");
    if (reason == L"Missing") return Translate("not there: nothing was scanned");
    if (reason == L"NotReadable")
        return Translate(folder ? "you may not read it: nothing in it was scanned"
                                : "you may not read it: it was not scanned");
    return Translate("not scanned");
}

}  // namespace CorvaneCommon
