/*
 * Carries the updater's events from the run that raises them to the handlers outside. Handlers
 * connect through the overridden interface methods, and the director raises each event through the
 * matching Fire method on this class. A Fire call returns after the last slot has run, so a slow
 * handler holds up the run itself.
 */
#pragma once

#include "CorvaneDefinitionsUpdater/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDefinitionsUpdater {
namespace Detail {

// The director's nine events. Each signal guards its own slot list, so slots may be connected and disconnected
// from any thread while another fires; slots run on the firing thread, in connection order, and an exception of
// a slot reaches the code that fired.
template <class Interface>
class SignalsImpl : public Interface {
  public:
    typedef boost::signals2::signal<void(ComponentType::Enum, CorvaneCommon::DefinitionsLocationType::Enum)>
        ComponentSignal;
    typedef boost::signals2::signal<void()> EventSignal;

    // The caller must keep the returned connection to be able to detach: dropping a plain
    // connection leaves the handler attached. Connecting the same handler twice makes it run
    // twice.
    boost::signals2::connection ComponentUpdated(const ISignals::ComponentHandler& handler) override {
        return componentUpdated_.connect(handler);
    }
    boost::signals2::connection NoUpdate(const ISignals::ComponentHandler& handler) override {
        return noUpdate_.connect(handler);
    }
    boost::signals2::connection Done(const boost::function<void()>& handler) override { return done_.connect(handler); }
    boost::signals2::connection Started(const boost::function<void(Mode::Enum mode)>& handler) override {
        return started_.connect(handler);
    }
    boost::signals2::connection Busy(const boost::function<void()>& handler) override { return busy_.connect(handler); }
    boost::signals2::connection Stopped(const boost::function<void()>& handler) override {
        return stopped_.connect(handler);
    }
    // Handlers get the live progress object, not a snapshot, so two getters called in a row may
    // straddle a change.
    boost::signals2::connection Downloading(
        const boost::function<void(const boost::intrusive_ptr<IProgress>& progress)>& handler) override {
        return downloading_.connect(handler);
    }
    boost::signals2::connection Applying(const boost::function<void()>& handler) override {
        return applying_.connect(handler);
    }
    boost::signals2::connection Failed(const boost::function<void()>& handler) override {
        return failed_.connect(handler);
    }

    void FireStarted(Mode::Enum mode) { started_(mode); }
    void FireBusy() { busy_(); }
    void FireStopped() { stopped_(); }
    void FireDownloading(const boost::intrusive_ptr<IProgress>& progress) { downloading_(progress); }
    // The location is the folder prepared for the download, not the one in use: with loc2
    // recorded, handlers are given loc1.
    void FireNoUpdate(ComponentType::Enum component, CorvaneCommon::DefinitionsLocationType::Enum location) {
        noUpdate_(component, location);
    }
    void FireApplying() { applying_(); }
    void FireFailed() { failed_(); }
    // A slot that throws keeps the slots connected after it from running, while those before it
    // have already acted.
    void FireComponentUpdated(ComponentType::Enum component, CorvaneCommon::DefinitionsLocationType::Enum location) {
        componentUpdated_(component, location);
    }
    void FireDone() { done_(); }

  private:
    boost::signals2::signal<void(Mode::Enum)> started_;
    EventSignal busy_;
    EventSignal stopped_;
    boost::signals2::signal<void(const boost::intrusive_ptr<IProgress>&)> downloading_;
    ComponentSignal noUpdate_;
    EventSignal applying_;
    EventSignal failed_;
    ComponentSignal componentUpdated_;
    EventSignal done_;
};

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdater
