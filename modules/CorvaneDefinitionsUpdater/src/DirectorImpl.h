#pragma once

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneDefinitionsUpdater/ComponentType.h"
#include "CorvaneDefinitionsUpdater/IDirector.h"
#include "CorvaneDefinitionsUpdater/IParameters.h"
#include "DllHelper/Dll.h"
#include "ProgressImpl.h"
#include "SignalsImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

class BDUpdateServiceInterface;

namespace CorvaneDefinitionsUpdater {

// The definitions updater: each run downloads the definitions of the installed engine components through the
// vendor update library into a free one of the component's three folders, records it, has the kernel reload the
// engine from it (ComponentUpdated) and deletes the folders nothing uses.
//
// Threads: Start, Stop, Join, State and Progress may be called from any thread. Start runs a run on a worker
// thread of its own; Stop interrupts it and stops the vendor library without waiting; Join and the destructor
// (Stop, then Join) wait for it. The busy flag admits one run at a time and is released by the worker as its
// last act; workerLock_ guards only the worker's thread object, never while a run is waited for. The vendor
// library's callback runs on the worker thread; it reaches the progress object (which locks itself), the answer
// budget and the install count (atomic) and the position cache (only the worker uses it).
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters);
    ~DirectorImpl() override;

    static boost::intrusive_ptr<IDirector> Create(const boost::intrusive_ptr<IParameters>& parameters);

    boost::intrusive_ptr<ISignals> Signals() override;
    void Start(Mode::Enum mode) override;
    void Stop() override;
    void Join() override;
    CorvaneDefinitionsUpdater::State::Enum State() override;
    boost::intrusive_ptr<IProgress> Progress() override;

    // The vendor library's callback; the context is the director.
    static std::int32_t BDUpdateCallback(std::int32_t event, void* data, void* context);

    // The definitions server: $CORVANE_DEFINITIONS_SERVER, else the build setting.
    static std::string ServerAddress();

  private:
    typedef CorvaneCommon::DefinitionsLocationType::Enum Location;

    struct DataBase {
        std::string url;
        std::map<Location, boost::filesystem::path> folders;
    };

    void InitBDUpdateService();
    void SetOptions();
    void SetServerUrl(const std::string& url);
    void SetLocalPath(const boost::filesystem::path& folder);
    void SetOriginalPath(const boost::filesystem::path& folder);
    std::int32_t Callback(std::int32_t event, void* data);
    void FireDownloading();

    void Work(Mode::Enum mode);
    void StartInternal(Mode::Enum mode);
    std::vector<ComponentType::Enum> GetInstalledComponents();
    std::vector<Location> GetFreeDefsLocations(ComponentType::Enum component, Location updaterLocation);
    void ClearFreeDefsLocations(ComponentType::Enum component);
    // The sequence of the set installed whole in that folder of the component (every database's manifest there);
    // none when a database has no set there.
    std::optional<std::uint64_t> WholeSetSequence(ComponentType::Enum component, Location location);
    // With no location recorded for the component (a data folder that lost it, a reset), or one naming a folder
    // that holds no whole set (removed or broken under the record, while the engine runs from another), the set in
    // use, recorded as the updater's: the engine's folder when it holds a whole set, else the folder with the newest
    // whole set. Comparing the download with a folder without the set would install the same set again and claim
    // an update. The recorded folder (loc1 when none) when no folder holds a set.
    Location AdoptInstalledSet(ComponentType::Enum component, std::optional<Location> recorded);
    std::int32_t UpdateComponent(ComponentType::Enum component, Location current, Location target);
    std::vector<DataBase> GetDataBases(ComponentType::Enum component);
    std::int32_t UpdateComponentDataBase(ComponentType::Enum component, const DataBase& database, Location current,
                                         Location target);
    void PrepareLocalPath(const boost::filesystem::path& folder);
    std::int32_t UpdateDefinitions();
    void FireComponentUpdated(ComponentType::Enum component, Location target);
    void FireUpdateFinished(std::int32_t result);

    boost::intrusive_ptr<IParameters> parameters_;
    boost::shared_ptr<DllHelper::Dll> library_;
    boost::shared_ptr<BDUpdateServiceInterface> service_;
    boost::intrusive_ptr<Detail::SignalsImpl<ISignals>> signals_;
    boost::intrusive_ptr<Detail::ProgressImpl<IProgress>> progress_;
    std::atomic<std::int64_t> answerBudget_{0};
    std::atomic<std::int32_t> installCount_{0};
    // Taken without waiting by Start, released by the worker: a flag, never a mutex locked on one thread and
    // unlocked on another.
    std::atomic<bool> busy_{false};
    boost::mutex workerLock_;
    boost::shared_ptr<boost::thread> worker_;
    double positionCache_ = 0.0;
    std::atomic<std::int32_t> state_{CorvaneDefinitionsUpdater::State::Checking};
    // What a slot threw inside the vendor library's callback, rethrown on the worker once the library returned:
    // nothing may unwind through the library's transfer.
    std::exception_ptr callbackFailure_;
};

}  // namespace CorvaneDefinitionsUpdater
