#pragma once

#include "CorvaneAntiSpam/IDirector.h"
#include "CorvaneAntiSpam/IParameters.h"
#include "EntryPoints.h"
#include "OptionsImpl.h"
#include "SignalsImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/optional/optional.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace CorvaneAntiSpam {
namespace Detail {

// The anti-spam engine: loads the engine library from the anti-spam engine folder, starts it on a definitions
// folder, restarts it on another one after a definitions update, and asks it for verdicts.
//
// Threads: the e-mail protection module scans on its own threads, several at once, while the kernel may reload
// the definitions on the updater's thread. The library and the bound entry points are written only by the
// constructor and only read afterwards, so scans take no lock; startMutex_ keeps two engine starts apart. Scans are
// not held off during a reload: that is safe only because the engine itself swaps its rule list atomically (a scan
// that started finishes on the list it started with), a property every engine behind this module must keep.
class DirectorImpl : public IDirector {
  public:
    static boost::intrusive_ptr<IDirector> Create(const boost::intrusive_ptr<IParameters>& parameters);

    // Starts the engine and makes the options; throws ExceptionHelper::Exception carrying the cause's diagnostic
    // text when it cannot, after stopping an engine it had already started.
    explicit DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters);
    ~DirectorImpl() override;

    void ReloadDefinitions(CorvaneCommon::DefinitionsLocationType::Enum location) override;
    boost::intrusive_ptr<IOptions> Options() override;
    boost::intrusive_ptr<ISignals> Signals() override;
    ScanResult::Enum Scan(const void* buffer, std::uint32_t size) override;
    ScanResult::Enum Scan(const boost::filesystem::path& file) override;

    // The verdict of a set of result flags: malware over phishing over spam; other bits are ignored.
    static ScanResult::Enum Verdict(std::int32_t flags);

  private:
    typedef std::unique_ptr<_ExtrUrlsInfo, std::function<void(_ExtrUrlsInfo*)>> ExtrUrlsInfoHolder;

    void Init(CorvaneCommon::DefinitionsLocationType::Enum location);
    bool InitInternal(CorvaneCommon::DefinitionsLocationType::Enum location, const boost::filesystem::path& folder);
    static boost::filesystem::path GetDefinitionsPath(CorvaneCommon::DefinitionsLocationType::Enum location);
    static CorvaneCommon::DefinitionsLocationType::Enum LoadDefinitionsLocation();
    // An empty holder when the engine cannot give a block: the scan then runs without links.
    ExtrUrlsInfoHolder CreateExtrUrlsInfo();
    static void PrintScanResult(const _ScanParams& params);
    void DeinitAntispamEngine();
    ScanResult::Enum ScanWith(const std::function<std::int32_t(std::int32_t*, _ScanParams*)>& call);

    LibraryPtr library_;
    boost::optional<ScanPathFunction> scanPath_;
    boost::optional<ScanBufferFunction> scanBuffer_;
    boost::optional<InitializeFunction> initialize_;
    boost::intrusive_ptr<IParameters> parameters_;
    boost::intrusive_ptr<SignalsImpl> signals_;
    boost::intrusive_ptr<OptionsImpl> options_;
    std::mutex startMutex_;
};

}  // namespace Detail
}  // namespace CorvaneAntiSpam
