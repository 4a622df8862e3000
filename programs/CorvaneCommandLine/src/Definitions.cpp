#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "ServiceConnection.h"
#include "Slave.h"

#include <cstdint>
#include <sstream>

namespace CorvaneCommandLine::Slave {

namespace {

const wchar_t* const NotAvailable = L"N/A";

}  // namespace

std::wstring ReleaseDateText(const std::wstring& releaseTime) {
    // The service sends a date, "T" and a time of day; a text without the time of day is no release time.
    if (releaseTime.find(L'T') == std::wstring::npos) return std::wstring();
    return StringHelper::LocalTimeText(releaseTime);
}

bool UpdateDefinitions(Console& console) {
    return CallService<CorvaneServiceKernel::IRpcDefinitionsUpdater>(
        console, "CorvaneCommandLine::Slave::UpdateDefinitions",
        [](CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcDefinitionsUpdater>& updater) {
            updater.Start();
        });
}

bool DefinitionsInfo(Console& console) {
    return CallService<CorvaneServiceKernel::IRpcScanner>(
        console, "CorvaneCommandLine::Slave::DefinitionsInfo",
        [&](CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcScanner>& scanner) {
            std::uint32_t count = 0;
            std::wstring releaseTime;
            scanner.DatabaseInfo(count, releaseTime);

            // Made now, so it formats in the user's locale that the program set.
            std::wostringstream countText;
            if (count != 0)
                countText << count;
            else
                countText << NotAvailable;
            std::wstring releaseDate = ReleaseDateText(releaseTime);
            if (releaseDate.empty()) releaseDate = NotAvailable;

            console.Wide(L"Definitions Info:\n");
            console.Wide(L"\tSignatures Count: ").Wide(countText.str()).EndLine();
            console.Wide(L"\tRelease Date: ").Wide(releaseDate).EndLine();

            std::wstring version = scanner.DefinitionsVersion();
            if (version.empty()) version = NotAvailable;
            console.Wide(L"\tVersion: ").Wide(version).EndLine();
        });
}

}  // namespace CorvaneCommandLine::Slave
