/*
 * Adapts the anti-rootkit module's scanner to RootkitScan. CreateAntiRootkitEngineScanner sets the
 * options and paths before it wraps the scanner, so Scan has only to connect the caller's handlers
 * to the signals and call Run. The connections last for that one call, while Stop goes straight to
 * the same scanner.
 */
#include "RootkitScan.h"

#include "CorvaneAntiRootkitEngine/IOptions.h"
#include "CorvaneAntiRootkitEngine/IProgress.h"
#include "CorvaneAntiRootkitEngine/IScanner.h"
#include "CorvaneAntiRootkitEngine/ISignals.h"

#include <boost/signals2/connection.hpp>

namespace CorvaneScanner {
namespace Detail {

namespace {

// The anti-rootkit module's scanner behind the pass's view of it.
class AntiRootkitEngineScan : public RootkitScan {
  public:
    explicit AntiRootkitEngineScan(boost::intrusive_ptr<CorvaneAntiRootkitEngine::IScanner> scanner)
        : scanner_(std::move(scanner)) {}

    // The handlers are captured by reference, which holds because the scoped connections
    // disconnect when Scan is left, by return or by exception, before the caller's object can go.
    void Scan(const Handlers& handlers) override {
        const auto signals = scanner_->Signals();
        // The slots hold nothing counted: the scanner holds its signals, and they would hold the scanner.
        const boost::signals2::scoped_connection progress(
            signals->ProgressChanged([&handlers](boost::intrusive_ptr<CorvaneAntiRootkitEngine::IProgress> state) {
                // A notice without a state still reaches the handler, as an empty path.
                handlers.progress(state ? state->Path().wstring() : std::wstring());
            }));
        const boost::signals2::scoped_connection files(
            signals->HiddenFileFound([&handlers](const std::wstring& first, const std::wstring& second, bool* abort) {
                // The abort pointer is passed on as it came, so what the handler writes there is
                // seen by whoever raised the signal.
                handlers.hiddenFile(first, second, abort);
            }));
        const boost::signals2::scoped_connection processes(
            signals->HiddenProcessFound([&handlers](const std::wstring& first, const std::wstring& second,
                                                    bool* abort) { handlers.hiddenProcess(first, second, abort); }));
        scanner_->Run();
    }

    void Stop() override { scanner_->Stop(); }

  private:
    const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IScanner> scanner_;
};

}  // namespace

std::shared_ptr<RootkitScan> CreateAntiRootkitEngineScanner(
    const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector>& director,
    const std::vector<boost::filesystem::path>& paths) {
    // No director, or below no scanner, gives an empty pointer, which the caller must test before
    // calling Scan.
    if (!director) return nullptr;
    const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IScanner> scanner = director->Scanner();
    if (!scanner) return nullptr;
    const auto options = scanner->Options();
    options->ScanFiles(true);
    options->ScanProcesses(true);
    std::vector<std::wstring> texts;
    for (const boost::filesystem::path& path : paths) texts.push_back(path.wstring());
    options->ScanPaths(texts);
    return std::make_shared<AntiRootkitEngineScan>(scanner);
}

}  // namespace Detail
}  // namespace CorvaneScanner
