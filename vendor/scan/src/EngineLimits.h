#pragma once

#include <cstddef>
#include <cstdint>

namespace ScanEngine::EngineLimits {

// The limits of one scan call, the same for every instance (instance options can only narrow them). They bound
// what a bomb can make the engine extract into its temporary folder: at most MaxScanSize per scan.
constexpr std::uint64_t MaxScanSize = 40ull << 20;
constexpr std::uint64_t MaxFileSize = 32ull << 20;
constexpr std::uint32_t MaxRecursion = 16;
constexpr std::uint32_t MaxFiles = 10000;
constexpr std::uint32_t MaxScanTimeMilliseconds = 120000;

// libclamav's own map of a descriptor reads the content into an anonymous mapping that it faults in, ages and
// unmaps under one lock of its process. Content up to this size is read in whole and given to libclamav as memory
// instead; larger content still goes through its map, which bounds what a scan holds.
constexpr std::size_t InMemoryLimit = 8u << 20;
// A stop request ends reading the content in at the next of these steps.
constexpr std::size_t ReadStep = 1u << 20;
// Files up to this size go to a worker several in one message (a batch), and are answered together: for them the
// round trip to the worker costs more than their scan. A larger file goes alone.
constexpr std::size_t BatchFileLimit = 256u << 10;

}  // namespace ScanEngine::EngineLimits
