#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// A stand-in for the online-threats engine that answers what the test sets and keeps what it was handed, for the
// paths the real engine cannot be driven into. The test loads the same library the module loads and reaches this
// block through FakeOnlineThreatsEngine_Control.
struct FakeOnlineThreatsControl {
    std::atomic<std::int32_t> initializeResult{0};
    std::atomic<std::int32_t> uninitializeResult{0};
    std::atomic<std::int32_t> scanResult{0};
    std::atomic<std::uint32_t> verdict{0};
    std::atomic<int> uninitializeCalls{0};

    std::mutex mutex;
    // The last start: its three folders ("(null)" for a null pointer) and whether the fields at 40 and 48 were 0.
    std::string definitionsPath;
    std::string signaturePath;
    std::string temporaryPath;
    bool reservedZero = false;
    // The last scan.
    bool urlGiven = false;
    std::string url;
    std::uint32_t count = 0;
};

typedef FakeOnlineThreatsControl* (*FakeOnlineThreatsEngine_Control_t)();
