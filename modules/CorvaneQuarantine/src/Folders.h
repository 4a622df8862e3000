#pragma once

#include <boost/filesystem/path.hpp>

namespace CorvaneQuarantine {
namespace Detail {

// The anti-malware engine's folder, where the store's library lies. It hangs off the running program's own
// folder (the service program's, not this library's).
boost::filesystem::path EngineFolder();

// The store's folder in the suite's data folder.
boost::filesystem::path QuarantineFolder();

}  // namespace Detail
}  // namespace CorvaneQuarantine
