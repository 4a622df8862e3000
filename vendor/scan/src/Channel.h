#pragma once

#include "UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The messages between the scan engine library, its engine host program and the host's scanning workers, over
// socket pairs the library makes (SOCK_SEQPACKET: one message a record, descriptors passed along). Both ends are
// the same build, so the layout is plain: a kind, then numbers (8 bytes each) and texts (length, bytes).
namespace ScanEngine::Channel {

enum class Kind : std::uint32_t {
    // library -> host
    Start = 1,    // definitions folder, extraction folder
    SpawnWorker,  // descriptors: the worker's socket, its stop page
    KillWorker,   // pid
    End,          // the host ends its workers and exits (as when its socket closes)
    // host -> library
    Started,  // THREAT_SCANNER_* result, signature count, release time
    Spawned,  // pid (0 when the fork failed)
    // library -> worker
    Scan,    // Work, size, aging, the five option words, whether the scan may add to libclamav's cache as it starts,
             // name, inline content; descriptor: the object
    Answer,  // the layer callback's result
    ScanBatch,  // the five option words, the count; for each file its size, whether it may add to the cache, its
                // name; descriptors: the files, each read whole (Work::ReadWhole), scanned one after another
    // worker -> library
    Inspect,   // fd, type, name, size, level, attributes (answered from level 1 on)
    Found,     // fd, threat
    PostScan,  // fd (the worker answers it itself)
    Log,       // severity, text (also host -> library while the engine compiles)
    Done,      // cl_error_t, whether the content could not be mapped, the file's place in its batch (0 alone)
    Bundle,    // worker -> library: several of the above in one record, in their order (texts)
};

// What a worker is asked to scan, and how the content reaches libclamav.
enum class Work : std::uint32_t {
    ReadWhole = 1,  // the descriptor's first `size` bytes read into memory through pread
    Descriptor,     // the descriptor itself, read by libclamav
    ThroughReads,   // the descriptor's first `size` bytes through pread, as libclamav asks for them
    Memory,         // a memory file of `size` bytes
    Inline,         // the bytes in the message
};

// The largest message either end takes; content up to InlineLimit travels in the scan message.
constexpr std::size_t MaxMessage = 128u << 10;
constexpr std::size_t InlineLimit = 64u << 10;
// Longer texts (names, log lines) are cut to this.
constexpr std::size_t MaxText = 16u << 10;
// The most descriptors one message carries: the files of a batch.
constexpr std::size_t MaxDescriptors = 32;

class Writer {
  public:
    explicit Writer(Kind kind);
    // Starts another message of this kind, keeping the room the last one took.
    Writer& Restart(Kind kind);
    Writer& Number(std::int64_t value);
    // Cut to limit bytes.
    Writer& Text(std::string_view text, std::size_t limit = MaxText);
    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

class Reader {
  public:
    explicit Reader(std::string_view bytes);
    Kind MessageKind() const { return kind_; }
    std::int64_t Number();
    std::string Text();
    // The next text without copying it: valid while the message is.
    std::string_view View();
    // Every read so far found what it asked for.
    bool Ok() const { return ok_; }
    // Everything the message holds has been read.
    bool AtEnd() const { return at_ == end_; }

  private:
    const char* at_;
    const char* end_;
    Kind kind_ = Kind{};
    bool ok_ = true;
};

struct Message {
    std::string bytes;
    std::vector<UniqueFd> descriptors;
};

// Sends one message with up to MaxDescriptors descriptors; false when the peer is gone or the send failed.
bool Send(int socket, const Writer& message, std::initializer_list<int> descriptors = {});
bool Send(int socket, const Writer& message, const int* descriptors, std::size_t count);
// Sends the messages (each already a Writer's bytes, none with descriptors) in order, as few records as they fit
// in (bundles): the peer wakes once for them all and takes them with one receive. An Inbox reads them.
bool SendAll(int socket, const std::vector<std::string>& messages);

enum class Receiving { Received, Ended, Failed, TimedOut };
// Waits up to timeoutMilliseconds (-1: without end) for one message.
Receiving Receive(int socket, Message& message, int timeoutMilliseconds = -1);

// Bounds every blocking receive on the socket (SO_RCVTIMEO): such a receive then takes one call where a wait with
// a timeout takes three (a look, the wait, the receive).
bool SetReceiveTimeout(int socket, int milliseconds);

// What one peer sends with SendAll, a message at a time, in order: a bundle's messages come out one by one.
class Inbox {
  public:
    // The next message, waiting at most the socket's receive timeout (TimedOut) for a record to arrive; a bundle
    // that does not read whole is Failed.
    Receiving Next(int socket, Message& message);

  private:
    // The last record, and where each message of a bundle lies in it.
    std::string record_;
    std::vector<std::pair<std::size_t, std::size_t>> parts_;
    std::size_t next_ = 0;
};

}  // namespace ScanEngine::Channel
