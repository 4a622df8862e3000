/*
 * Pairs each subscription method of the interface with a public Boost signal: the method connects
 * the slot and hands back the connection, while code holding the concrete type raises the signal
 * by calling the member. Subscribers that see only the interface can therefore listen but not
 * raise.
 */
#pragma once

#include "CorvaneScanner/ICleanerSignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneScanner {
namespace Detail {

// The cleaner's eight signals, raised by the cleaner directly; each signal carries its own mutex.
template <class Interface>
class CleanerSignalsImpl : public Interface {
  public:
    // Dropping the returned connection does not unsubscribe: the slot stays until disconnect is
    // called on it or the signal is destroyed.
    boost::signals2::connection CleanStarted(const typename Interface::EventSlot& slot) override {
        return cleanStarted.connect(slot);
    }
    boost::signals2::connection CleanProgressChanged(const typename Interface::ProgressSlot& slot) override {
        return cleanProgressChanged.connect(slot);
    }
    boost::signals2::connection CleanPaused(const typename Interface::EventSlot& slot) override {
        return cleanPaused.connect(slot);
    }
    boost::signals2::connection CleanResumed(const typename Interface::EventSlot& slot) override {
        return cleanResumed.connect(slot);
    }
    boost::signals2::connection CleanStopped(const typename Interface::ReportSlot& slot) override {
        return cleanStopped.connect(slot);
    }
    boost::signals2::connection CleanDone(const typename Interface::ReportSlot& slot) override {
        return cleanDone.connect(slot);
    }
    boost::signals2::connection CleanFailed(const typename Interface::EventSlot& slot) override {
        return cleanFailed.connect(slot);
    }
    boost::signals2::connection EmailCleanConfirmation(const typename Interface::OwnerSlot& slot) override {
        return emailCleanConfirmation.connect(slot);
    }

    // Slots run synchronously on the raising thread, so a slow one delays it, and an exception
    // from one reaches the raiser and skips the slots after it.
    boost::signals2::signal<void()> cleanStarted;
    boost::signals2::signal<void(boost::intrusive_ptr<IProgress>)> cleanProgressChanged;
    boost::signals2::signal<void()> cleanPaused;
    boost::signals2::signal<void()> cleanResumed;
    boost::signals2::signal<void(std::uint64_t)> cleanStopped;
    boost::signals2::signal<void(std::uint64_t)> cleanDone;
    boost::signals2::signal<void()> cleanFailed;
    // Returns void, so a slot cannot answer here; the answer goes in through the cleaner's
    // ConfirmEmailClean.
    boost::signals2::signal<void(std::uint32_t)> emailCleanConfirmation;
};

}  // namespace Detail
}  // namespace CorvaneScanner
