#pragma once

#include "MarkupFrame/IDialogResponder.h"
#include "ViewModel.h"

#include <boost/asio/ip/address.hpp>
#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace MarkupFrame {
namespace Detail {

class BrowserViewServer;
struct BrowserViewDialog;

// The browser view of a factory's main window: the factory's view observer and dialog responder while the
// setting CORVANE_BROWSER_VIEW names a loopback address. Every member runs on the loop's thread. LoopStarted
// starts the server's thread (BrowserViewServer) and LoopEnded stops and joins it; the destructor does so too when
// the loop never ended. mutex_ guards the server and the last composed version.
//
// The loop's thread composes the snapshots and runs the actions; the server's thread only carries them. While a
// dialog waits for the browser's answer the loop's thread waits too, as it would for a native dialog.
class BrowserView : public IDialogResponder, public IViewObserver {
  public:
    struct Settings {
        boost::asio::ip::address address;
        std::uint16_t port = 0;
        std::chrono::milliseconds dialogTimeout = std::chrono::minutes(10);
    };

    // The view's settings from the environment; nothing when the view is off, or its setting names no loopback
    // address and port (logged as an error).
    static std::optional<Settings> ReadSettings();
    // The file that names the running view's address with its token: "browser-view-<pid>" in the session's
    // runtime folder.
    static boost::filesystem::path AddressFile();

    BrowserView(const std::shared_ptr<FactoryState>& state, Settings settings);
    ~BrowserView() override;

    void LoopStarted() override;
    void ModelMayHaveChanged() override;
    void LoopEnded() override;

    boost::filesystem::path ChooseFolder(bool allowNewFolder) override;
    boost::filesystem::path ChooseFileToOpen(const std::vector<FileFilter>& filters, std::uint32_t flags) override;
    boost::filesystem::path ChooseFileToSave(const std::vector<FileFilter>& filters, const std::wstring& proposedName,
                                             const std::wstring& defaultExtension, std::uint32_t flags) override;
    // An http or https address goes to the browsers that show the window: the program's own xdg-open would open
    // it on the machine the program runs on, which the person at the browser may not see.
    bool OpenAddress(const std::wstring& address) override;

  private:
    boost::filesystem::path Ask(const std::string& kind, const std::string& proposed);
    void StopServer();

    const std::weak_ptr<FactoryState> state_;
    const Settings settings_;
    std::uint64_t lastDialog_ = 0;

    std::mutex mutex_;
    std::shared_ptr<BrowserViewServer> server_;
    std::optional<std::uint64_t> composedVersion_;
};

}  // namespace Detail
}  // namespace MarkupFrame
