#pragma once

#include "CorvaneAntiPhishing/IDirector.h"
#include "CorvaneAntiPhishing/IParameters.h"
#include "EntryPoints.h"
#include "PlatformHelpers/FileSystemHelper/TemporaryFolder.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/optional/optional.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace CorvaneAntiPhishing {
namespace Detail {

// The online-threats engine: loads the engine library from the online-threats engine folder, starts it on a
// definitions folder with a private temporary folder, restarts it on another one after a definitions update, and
// asks it for verdicts on pages.
//
// Threads: the web protection module scans on its interception threads, several at once, while the kernel may
// reload the engine on the updater's thread. The library, the bound entry points and the temporary folder are
// written only by the constructor and only read afterwards, so scans take no lock; startMutex_ keeps two engine
// starts apart. Scans are not held off during a reload: that is safe only because the engine itself swaps its list
// atomically (a scan that started finishes on the list it started with), a property every engine behind this
// module must keep.
class DirectorImpl : public IDirector {
  public:
    static boost::intrusive_ptr<IDirector> Create(const boost::intrusive_ptr<IParameters>& parameters);

    // Starts the engine; throws ExceptionHelper::Exception carrying the cause's diagnostic text when it cannot, and
    // leaves no temporary folder behind then.
    explicit DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters);
    ~DirectorImpl() override;

    void ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum location) override;
    std::uint32_t Scan(const std::string& content, const std::wstring& url) override;
    std::uint32_t Scan(const boost::filesystem::path& file, const std::wstring& url) override;

    // Below the data folder: the engine's temporary files may be pages of any site.
    static constexpr const char* TemporaryRoot = "AntiPhishingTemp";

  private:
    void Init(CorvaneCommon::DefinitionsLocationType::Enum location);
    bool InitInternal(const boost::filesystem::path& folder, CorvaneCommon::DefinitionsLocationType::Enum location);
    void DeInit();
    static boost::filesystem::path GetDefinitionsPath(CorvaneCommon::DefinitionsLocationType::Enum location);
    static CorvaneCommon::DefinitionsLocationType::Enum LoadDefinitionsLocation();

    boost::intrusive_ptr<IParameters> parameters_;
    LibraryPtr library_;
    boost::optional<InitializeFunction> initialize_;
    boost::optional<UninitializeFunction> uninitialize_;
    boost::optional<ScanPathFunction> scanPath_;
    boost::optional<ScanBufferFunction> scanBuffer_;
    // Empty when it could not be made: the engine then works without one.
    std::unique_ptr<FileSystemHelper::TemporaryFolder> temporaryFolder_;
    std::mutex startMutex_;
};

}  // namespace Detail
}  // namespace CorvaneAntiPhishing
