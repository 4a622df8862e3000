// The POP3 proxy's reader of a server's multi-line answers (the terminating line found and the dots taken off as
// the answer arrives in pieces), its search for dots at line starts and its dot-stuffing for the client. The
// first byte chooses the line ends and the size of the pieces; however an answer is cut, it must read the same.

#include "DotStuffer.h"
#include "LineDots.h"
#include "MultiLineReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// What the reader hands on and how much it takes, fed in pieces of `piece` bytes (0: all at once).
std::string Read(bool crlfOnly, const char* data, std::size_t size, std::size_t piece, std::size_t& taken) {
    Pop3Proxy::MultiLineReader reader(crlfOnly);
    std::string out;
    std::string pending;
    taken = 0;
    std::size_t offered = 0;
    while (!reader.Done() && offered < size) {
        const std::size_t more = piece == 0 ? size - offered : std::min(piece, size - offered);
        pending.append(data + offered, more);
        offered += more;
        const std::size_t used =
            reader.Feed(pending.data(), pending.size(),
                        [&out](const char* bytes, std::size_t length) { out.append(bytes, length); });
        if (used > pending.size()) std::abort();
        taken += used;
        pending.erase(0, used);
    }
    return out;
}

std::size_t NaiveNext(const char* data, std::size_t size) {
    for (std::size_t i = 1; i < size; ++i)
        if (data[i] == '.' && data[i - 1] == '\n') return i;
    return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 1) return 0;
    const bool crlfOnly = bytes[0] & 1;
    const std::size_t piece = bytes[0] >> 1;
    const char* data = reinterpret_cast<const char*>(bytes) + 1;
    --size;

    std::size_t takenWhole = 0;
    std::size_t takenInPieces = 0;
    const std::string whole = Read(crlfOnly, data, size, 0, takenWhole);
    const std::string inPieces = Read(crlfOnly, data, size, piece, takenInPieces);
    if (whole != inPieces || takenWhole != takenInPieces) std::abort();

    const std::size_t expected = NaiveNext(data, size);
    if (Pop3Proxy::LineDots::Next(data, size) != expected || Pop3Proxy::LineDots::NextNarrow(data, size) != expected)
        std::abort();
    if (Pop3Proxy::LineDots::Wide() && Pop3Proxy::LineDots::NextWide(data, size) != expected) std::abort();

    Pop3Proxy::DotStuffer stuffer(crlfOnly);
    std::string stuffed;
    stuffer.Add(whole.data(), whole.size(), [&stuffed](const char* b, std::size_t n) { stuffed.append(b, n); });
    return 0;
}
