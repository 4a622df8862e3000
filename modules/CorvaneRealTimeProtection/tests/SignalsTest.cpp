// The module's signals as the kernel's server object reaches them: through the interface, each with its own
// arguments.

#include "SignalsImpl.h"

#include "DllHelper/DllObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CorvaneRealTimeProtection {
namespace {

using CorvaneAntiMalwareEngine::ScanAction;

TEST(SignalsTest, EachOperationConnectsToItsOwnSignal) {
    const boost::intrusive_ptr<Detail::SignalsImpl> impl = DllHelper::Create<Detail::SignalsImpl>();
    const boost::intrusive_ptr<ISignals> signals = impl;
    std::vector<std::string> heard;
    const auto flag = [&](const std::string& name) {
        return [&heard, name](bool value) { heard.push_back(name + "=" + std::to_string(value)); };
    };
    const auto threat = [&](const std::string& name) {
        return [&heard, name](const boost::filesystem::path& file, const std::wstring& inner) {
            heard.push_back(name + " " + file.string() + " " + std::string(inner.begin(), inner.end()));
        };
    };
    signals->Enabled(flag("Enabled"));
    signals->ScanNetworkFiles(flag("ScanNetworkFiles"));
    signals->ThreatQuarantined(threat("ThreatQuarantined"));
    signals->ThreatDisinfected(threat("ThreatDisinfected"));
    signals->ThreatDeleted(threat("ThreatDeleted"));
    signals->ScanFailed([&](ScanAction::Enum action, const boost::filesystem::path& file, const std::wstring&) {
        heard.push_back("ScanFailed " + std::to_string(action) + " " + file.string());
    });
    signals->ScanArchivedFiles(flag("ScanArchivedFiles"));
    signals->ScanEmails(flag("ScanEmails"));
    signals->DeepScan(flag("DeepScan"));
    signals->SmartScan(flag("SmartScan"));
    signals->ScanBootSectors(flag("ScanBootSectors"));
    signals->ScanActionChanged([&](ScanAction::Enum action) { heard.push_back("Action " + std::to_string(action)); });
    signals->FileSizeLimit(flag("FileSizeLimit"));
    signals->MaxFileSize([&](std::uint64_t size) { heard.push_back("MaxFileSize " + std::to_string(size)); });

    impl->enabled(true);
    impl->scanNetworkFiles(false);
    impl->threatQuarantined("/srv/a", L"");
    impl->threatDisinfected("/srv/b", L"x");
    impl->threatDeleted("/srv/c", L"y");
    impl->scanFailed(ScanAction::QuarMove, "/srv/d", L"");
    impl->scanArchivedFiles(true);
    impl->scanEmails(false);
    impl->deepScan(true);
    impl->smartScan(false);
    impl->scanBootSectors(true);
    impl->scanActionChanged(ScanAction::Delete);
    impl->fileSizeLimit(true);
    impl->maxFileSize(20000000000ull);
    EXPECT_EQ(heard,
              (std::vector<std::string>{
                  "Enabled=1", "ScanNetworkFiles=0", "ThreatQuarantined /srv/a ", "ThreatDisinfected /srv/b x",
                  "ThreatDeleted /srv/c y", "ScanFailed 7 /srv/d", "ScanArchivedFiles=1", "ScanEmails=0", "DeepScan=1",
                  "SmartScan=0", "ScanBootSectors=1", "Action 5", "FileSizeLimit=1", "MaxFileSize 20000000000"}));
}

}  // namespace
}  // namespace CorvaneRealTimeProtection
