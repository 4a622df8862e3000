#pragma once

#include <cstdint>

namespace CorvaneDefinitionsUpdater {

// What the definitions updater is doing. Only while Downloading does the desktop fetch the download progress.
// Checking (2) is the idle state: after construction, at the end of every run, and before a run's first
// database. The number is what travels and is stored.
struct State {
    enum Enum : std::int32_t {
        Downloading = 0,
        Applying = 1,
        Checking = 2,
    };
};

}  // namespace CorvaneDefinitionsUpdater
