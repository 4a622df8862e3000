/*
 * Holds one slot per director behind the module's parameter interface, with a getter and a setter
 * of the same name told apart by their argument. A setter replaces what its slot held, and a
 * getter gives the caller a reference of its own. Each call locks for itself, so two getters in a
 * row are not one snapshot: a setter may run between them.
 */
#pragma once

#include "CorvaneScanner/IParameters.h"

#include <mutex>

namespace CorvaneScanner {
namespace Detail {

// The collaborators the kernel hands the module before it asks for the director. The kernel fills them on one
// thread; the scan and clean threads read them later. mutex_ guards the six references.
template <class Interface>
class ParametersImpl : public Interface {
  public:
    // Takes no lock and keeps nothing in this object; the logger is passed on to LoggerHolder.
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;

    // Null until the setter below has stored a director, as with the other five getters.
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> AntiMalwareEngine() const override;
    // A null argument empties the slot.
    void AntiMalwareEngine(const boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> AntiRootkitEngine() const override;
    void AntiRootkitEngine(const boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> IgnoreList() const override;
    void IgnoreList(const boost::intrusive_ptr<CorvaneIgnoreList::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> ScannerHistory() const override;
    void ScannerHistory(const boost::intrusive_ptr<CorvaneScannerHistory::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneHalvenet::IDirector> Halvenet() const override;
    void Halvenet(const boost::intrusive_ptr<CorvaneHalvenet::IDirector>& director) override;
    boost::intrusive_ptr<CorvaneQuarantine::IDirector> Quarantine() const override;
    void Quarantine(const boost::intrusive_ptr<CorvaneQuarantine::IDirector>& director) override;

  private:
    // Mutable because the const getters lock it too.
    mutable std::mutex mutex_;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> antiMalwareEngine_;
    boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> antiRootkitEngine_;
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList_;
    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> scannerHistory_;
    boost::intrusive_ptr<CorvaneHalvenet::IDirector> halvenet_;
    boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
