#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A stand-in for the anti-spam engine that answers what the test sets, for the paths the real engine cannot be
// driven into (every result flag, engine errors, missing entry points). The test loads the same library the module
// loads and reaches this block through FakeAntispamEngine_Control.
struct FakeAntispamControl {
    std::atomic<std::int32_t> initializeResult{0};
    std::atomic<std::int32_t> uninitializeResult{0};
    std::atomic<std::int32_t> scanResult{0};
    std::atomic<std::int32_t> setSettingsResult{0};
    std::atomic<std::int32_t> flags{0};
    std::atomic<std::int32_t> threatLevel{0};
    std::atomic<int> initializeCalls{0};
    std::atomic<int> uninitializeCalls{0};
    std::atomic<int> scanCalls{0};
    std::atomic<int> blocksAllocated{0};
    std::atomic<int> blocksFreed{0};

    std::mutex mutex;
    std::string addedHeader;
    std::vector<std::string> urls;
    // Every setting as "name=value", in order; and the last value of each.
    std::vector<std::string> settings;
    std::vector<std::string> initializedFolders;
    std::vector<std::string> scannedPaths;
};

typedef FakeAntispamControl* (*FakeAntispamEngine_Control_t)();
