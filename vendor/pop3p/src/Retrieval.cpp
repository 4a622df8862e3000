#include "Retrieval.h"

#include "Context.h"
#include "Log.h"
#include "Message.h"
#include "MessageStore.h"

#include "MemoryBudget.h"
#include "TimeHelper/Clock.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace Pop3Proxy {

namespace {

// Where the octet count after "+OK" lies in a status line: [begin, end), empty when it has none.
std::pair<std::size_t, std::size_t> OctetCountAt(const std::string& line) {
    std::size_t at = 3;
    while (at < line.size() && line[at] == ' ') ++at;
    std::size_t end = at;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
    if (end == at || at == 3 || (end < line.size() && line[end] != ' ' && line[end] != '\r' && line[end] != '\n'))
        return {0, 0};
    return {at, end};
}

// The status line with the octet count after "+OK" set to `size`; unchanged when it has none.
std::string WithOctetCount(const std::string& line, std::uint64_t size) {
    const auto count = OctetCountAt(line);
    if (count.first == count.second) return line;
    return line.substr(0, count.first) + std::to_string(size) + line.substr(count.second);
}

}  // namespace

std::uint64_t Retrieval::OctetCount(const std::string& status) {
    const auto count = OctetCountAt(status);
    // More digits than a count can have is no count.
    if (count.second - count.first > 18) return 0;
    std::uint64_t octets = 0;
    for (std::size_t at = count.first; at < count.second; ++at) octets = octets * 10 + (status[at] - '0');
    return octets;
}

Retrieval::Retrieval(std::unique_ptr<MessageStore> store, std::string status, bool crlfOnly, bool scan)
    : store_(std::move(store)), status_(std::move(status)), scan_(scan), stuffer_(crlfOnly), ready_(!scan) {}

Retrieval::~Retrieval() { ReleasePrepared(); }

void Retrieval::ReleasePrepared() {
    if (preparedBudget_) preparedBudget_->Release(preparedReserved_);
    preparedBudget_ = nullptr;
    preparedReserved_ = 0;
}

void Retrieval::Prepare(MemoryBudget& budget) {
    if (started_) return;
    // Reserved for the worst case, every line a lone dot (a bare LF ends lines with "PARSE CRLF" 0), so the message's
    // memory and its rendering together never pass the budget; the excess goes back at once.
    const std::uint64_t part = std::min<std::uint64_t>(store_->Size(), PreparedPart);
    const std::uint64_t worst = status_.size() + 32 + part * 3 / 2 + 8;
    if (!budget.TryReserve(worst)) return;
    std::string out;
    if (!Render(out, PreparedPart)) {
        // Reported by the session when it renders the message.
        budget.Release(worst);
        failed_ = true;
        return;
    }
    budget.Release(worst - std::min<std::uint64_t>(worst, out.size()));
    preparedBudget_ = &budget;
    preparedReserved_ = std::min<std::uint64_t>(worst, out.size());
    prepared_.swap(out);
}

std::chrono::steady_clock::duration Retrieval::Scan(Context& context) {
    if (!scan_ || context.stopping) return {};
    const auto start = TimeHelper::Clock::System()->Steady();
    Message message(*store_);
    try {
        if (context.callbacks->ScanMessage(&message) == BDP_SCAN_RESULT_WITHHOLD) {
            withheld_ = true;
            Log::Write("the callback withheld a message; its retrieval is answered with an error");
        }
    } catch (...) {
        Log::Write("the callback failed on a message; it is delivered as it came");
    }
    return TimeHelper::Clock::System()->Steady() - start;
}

void Retrieval::Begin() {
    started_ = true;
    if (!scan_) {
        head_ = status_;
        return;
    }
    if (withheld_) {
        head_ = "-ERR the message was withheld by the mail protection\r\n";
        store_.reset();
        return;
    }
    std::uint64_t size = store_->Size();
    addLineEnd_ = size > 0 && !store_->EndsWithCrlf();
    if (addLineEnd_) size += 2;
    head_ = WithOctetCount(status_, size);
}

const char* Retrieval::Trailer() const {
    // A message over the size limit ends as the server ends it; a withheld one has no lines to end.
    if (!scan_ || withheld_) return "";
    return addLineEnd_ ? "\r\n.\r\n" : ".\r\n";
}

bool Retrieval::Render(std::string& out, std::size_t most) {
    if (preparedBudget_) {
        if (out.empty())
            out.swap(prepared_);
        else
            out += prepared_;
        std::string().swap(prepared_);
        ReleasePrepared();
        return true;
    }
    if (failed_) return false;
    if (rendered_) return true;
    if (!started_) {
        Begin();
        out += head_;
    }
    if (withheld_) {
        Finish();
        return true;
    }
    const std::uint64_t size = store_->Size();
    out.reserve(out.size() + std::min<std::uint64_t>(size - offset_, most) * 33 / 32 + 8);
    if (!store_->ReadAt(offset_, most, [&](const char* data, std::size_t piece) {
            stuffer_.Add(data, piece, [&](const char* run, std::size_t length) { out.append(run, length); });
            offset_ += piece;
        }))
        return false;
    if (offset_ < size) return true;
    out += Trailer();
    Finish();
    return true;
}

void Retrieval::Finish() {
    rendered_ = true;
    // Its memory and its file go at once, not when the session moves on.
    store_.reset();
}

}  // namespace Pop3Proxy
