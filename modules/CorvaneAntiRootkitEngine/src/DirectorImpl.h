#pragma once

#include "CorvaneAntiRootkitEngine/IDirector.h"
#include "CorvaneAntiRootkitEngine/IParameters.h"
#include "EntryPoints.h"
#include "ScannerImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/thread/recursive_mutex.hpp>

namespace CorvaneAntiRootkitEngine {
namespace Detail {

// The rootkit library, loaded and started for the director's life, and the scanners made from it.
//
// Threads: Scanner may be called from any thread; mutex_ makes scanners one at a time. The library pointer is
// written only while the constructor runs. Scanners keep the library only weakly: once the director is gone the
// library is unloaded and their operations fail.
template <class Interface>
class DirectorImpl : public Interface {
  public:
    static boost::intrusive_ptr<IDirector> Create(const boost::intrusive_ptr<IParameters>& parameters,
                                                  PollWait pollWait = PollWait());

    // Loads and starts the library; throws ExceptionHelper::Exception carrying the cause's diagnostic text when it
    // cannot, and then leaves the library unloaded and not ended (it never started).
    DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters, PollWait pollWait);
    ~DirectorImpl() override;

    boost::intrusive_ptr<IScanner> Scanner() override;

    // "..\..\Antimalware Engine\3.0.129.0\bdardrv.dll" from the running program's folder, made absolute and left
    // with its ".." steps.
    static boost::filesystem::path LibraryPath();

  private:
    void Init();
    void DeInit();

    boost::intrusive_ptr<IParameters> parameters_;
    LibraryPtr library_;
    boost::recursive_mutex mutex_;
    const PollWait pollWait_;
};

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
