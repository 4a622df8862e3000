/*
 * Connects callers' handlers through the ISignals methods, while code that holds the concrete
 * class raises the signals through the public fields.
 */
#pragma once

#include "CorvaneAvcEngine/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneAvcEngine {
namespace Detail {

// The stand-in has no behaviour engine: it raises Enabled only, the two alerts never.
class SignalsImpl : public ISignals {
  public:
    // Dropping the returned connection leaves the handler connected; the caller must disconnect it
    // or hold it in a scoped_connection.
    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return enabled.connect(handler);
    }
    boost::signals2::connection ExploitAlert(const boost::function<ExploitAlertSignature>& handler) override {
        return exploitAlert.connect(handler);
    }
    boost::signals2::connection InfectedProcessKilled(
        const boost::function<InfectedProcessKilledSignature>& handler) override {
        return infectedProcessKilled.connect(handler);
    }

    // OptionsImpl invokes this directly; handlers run on the raising thread, before the invocation
    // returns.
    boost::signals2::signal<void(bool)> enabled;
    boost::signals2::signal<ExploitAlertSignature> exploitAlert;
    boost::signals2::signal<InfectedProcessKilledSignature> infectedProcessKilled;
};

}  // namespace Detail
}  // namespace CorvaneAvcEngine
