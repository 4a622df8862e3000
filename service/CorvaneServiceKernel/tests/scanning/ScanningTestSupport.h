#pragma once

// The kernel's scanning server objects served on real sockets in a private socket folder, over a module set of
// the test's choosing: the real scan history, ignore list, scan scheduler and PIN lock where they exist, fakes
// for the rest. Programs talk to them as the desktop does: identify, open a callback connection, call.

#include "Rpc/RPCServer.h"
#include "Rpc/RpcDefinitionsUpdater.h"
#include "Rpc/RpcDefinitionsUpdaterScheduler.h"
#include "Rpc/RpcHandles.h"
#include "Rpc/RpcIgnoreList.h"
#include "Rpc/RpcQuarantine.h"
#include "Rpc/RpcScannerHistory.h"
#include "Rpc/RpcScannerScheduler.h"
#include "ScanningFakes.h"
#include "modules/CorvanePinCode/src/DirectorImpl.h"
#include "modules/CorvanePinCode/src/ParametersImpl.h"
#include "modules/CorvaneScannerHistory/src/DirectorImpl.h"
#include "modules/CorvaneScannerHistory/src/ParametersImpl.h"
#include "outside/CorvaneIgnoreList/src/DirectorImpl.h"
#include "outside/CorvaneIgnoreList/src/ParametersImpl.h"
#include "outside/CorvaneScannerScheduler/src/DirectorImpl.h"
#include "outside/CorvaneScannerScheduler/src/ParametersImpl.h"
#include "outside/CorvaneScannerScheduler/tests/FakeClock.h"
#include "outside/CorvaneScannerScheduler/tests/FakeScanner.h"
#include "service/CorvaneServiceKernel/tests/ModuleSetTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ScanningTests {

namespace Kernel = CorvaneServiceKernel;
using HostingTests::Callbacks;
using HostingTests::ClientProgram;
using HostingTests::OwnProcessId;
using HostingTests::Patience;
using HostingTests::WaitUntil;

inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Characters outside ASCII as their code points, so that a byte carried as U+DCxx shows.
inline std::string Shown(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "<%X>", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

template <class Entries>
std::string Ids(const Entries& entries) {
    std::string text;
    for (const auto& entry : entries) text += (text.empty() ? "" : ",") + std::to_string(entry);
    return text;
}

// A test puts in the modules it wants, then serves the interfaces with Serve.
class ScanningFixture : public HostingTests::ModuleSetFixture {
  protected:
    ~ScanningFixture() override {
        // The servers go first, as in the kernel; the modules (and the PIN lock's worker) after them.
        handles_.reset();
        modules_.reset();
    }

    void Serve() { handles_ = std::make_unique<Kernel::RpcHandles>(modules_); }

    // The modules that exist for real.
    void UsePinCode() {
        modules_->SetPinCode(DllHelper::Create<CorvanePinCode::Detail::DirectorImpl>(
            DllHelper::Create<CorvanePinCode::Detail::ParametersImpl>()));
    }
    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> UseScannerHistory() {
        const auto history =
            DllHelper::Create<CorvaneScannerHistory::Detail::DirectorImpl<CorvaneScannerHistory::IDirector>>(
                DllHelper::Create<CorvaneScannerHistory::Detail::ParametersImpl<CorvaneScannerHistory::IParameters>>());
        modules_->SetScannerHistory(history);
        return history;
    }
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> UseIgnoreList() {
        const auto ignoreList = DllHelper::Create<CorvaneIgnoreList::Detail::DirectorImpl>(
            DllHelper::Create<CorvaneIgnoreList::Detail::ParametersImpl>());
        modules_->SetIgnoreList(ignoreList);
        return ignoreList;
    }
    boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> MakeScannerScheduler() {
        const auto parameters = DllHelper::Create<CorvaneScannerScheduler::Detail::ParametersImpl>();
        parameters->Scanner(scanner_.Director());
        const std::size_t waits = clock_->Waits();
        const auto scheduler = DllHelper::Create<CorvaneScannerScheduler::Detail::DirectorImpl>(
            parameters, clock_, CorvaneCommon::DataFolder() / "Options" / "ScannerScheduler.db");
        EXPECT_TRUE(clock_->WaitedSince(waits));
        return scheduler;
    }

    // A program that identified and opened its callback connection, once the server object recorded it.
    template <class Data, class Object>
    void Connect(ClientProgram<Data>& program, const boost::shared_ptr<Kernel::RPCServer<Data, Object>>& server) {
        program.Identify();
        program.OpenCallbackConnection();
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<std::uint32_t> recorded = server->Impl()->RecordedProcessIdsForTesting();
            return std::find(recorded.begin(), recorded.end(), OwnProcessId()) != recorded.end();
        }));
    }

    std::size_t CountLinesContaining(const std::wstring& text, std::uint32_t level) const {
        std::size_t count = 0;
        for (const LoggerTests::RecordedLine& line : Lines())
            count += line.level == level && line.message.find(text) != std::wstring::npos ? 1 : 0;
        return count;
    }

    // Every refusal the log accounts for among the lines at `level` that hold `text`: a refusal's own line counts
    // one, the count line of a minute the refusals it counted (the recording logger writes every refusal).
    std::size_t RefusalsLogged(const std::wstring& text, std::uint32_t level) const {
        static const std::wregex counted(
            LR"( (?:once more|([0-9]+) more times) in the minute after its first refusal)");
        std::size_t refusals = 0;
        for (const LoggerTests::RecordedLine& line : Lines()) {
            if (line.level != level || line.message.find(text) == std::wstring::npos) continue;
            std::wsmatch match;
            if (!std::regex_search(line.message, match, counted))
                ++refusals;
            else
                refusals += match[1].matched ? std::stoul(match[1].str()) : 1;
        }
        return refusals;
    }
    // The refusals of that method ("IRpcScanner::StartScanner") the log accounts for, at the warning level.
    std::size_t RefusalsOf(const std::wstring& method) const {
        return RefusalsLogged(L"Refused " + method + L" from process ", Logger::LevelWarning) +
               RefusalsLogged(L"Refused " + method + L" of user ", Logger::LevelWarning);
    }

    // For the scan scheduler: the clock it reads (2024-05-05, a Sunday, 08:00) and the scanner it starts.
    boost::shared_ptr<ScannerSchedulerTests::FakeClock> clock_ =
        boost::make_shared<ScannerSchedulerTests::FakeClock>(boost::posix_time::from_iso_string("20240505T080000"));
    ScannerSchedulerTests::FakeScanner scanner_;
    std::unique_ptr<Kernel::RpcHandles> handles_;
};

}  // namespace ScanningTests
