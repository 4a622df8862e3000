#pragma once

#include <cstdint>

namespace CorvaneDefinitionsUpdater {

// What the definitions updater is doing. Only while Downloading does the desktop fetch the download progress.
struct State {
    enum Enum : std::int32_t {
        Downloading = 0,
        Applying = 1,
        Checking = 2,
    };
};

}  // namespace CorvaneDefinitionsUpdater
