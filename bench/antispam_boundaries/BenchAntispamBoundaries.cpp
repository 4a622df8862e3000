// The anti-spam engine's judgement (MIME walk, rule matching) over the shapes that cost its walk most: a
// boundary of 150 and more dashes over a body of dash lines, flat and nested to the engine's depth limit (each
// level's boundary a few dashes longer), against a plain text message of the same size; at 8 MiB and 24 MiB, best
// of 5. Goals: each shape at 24 MiB at most 4 times its 8 MiB time (linear), and each worst shape at most 3 times
// the plain message of its size.

#include "Message.h"
#include "RuleSet.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <string>

namespace {

const char* const Rules =
    "body 5 cheap watches\n"
    "header subject 2 winner\n"
    "url-host 3 spam-links.example\n"
    "phishing-host phish.example\n"
    "malware-text corvane-malware-marker\n";

// Lines of `width` bytes of `fill` until the message holds `size` bytes.
void Fill(std::string& message, std::size_t size, const std::string& line) {
    while (message.size() < size) message += line;
    message.resize(size);
}

std::string Plain(std::size_t size) {
    std::string message = "From: a@example.com\r\nSubject: plain\r\nContent-Type: text/plain\r\n\r\n";
    Fill(message, size, "the quick brown fox jumps over the lazy dog and keeps running along the river bank\r\n");
    return message;
}

std::string Dashes(std::size_t count) { return std::string(count, '-'); }

// A multipart nested `levels` deep, boundaries of dashes, the innermost part a body of dash lines.
std::string Worst(std::size_t size, std::size_t levels) {
    std::string message = "From: a@example.com\r\nSubject: dashes\r\n";
    for (std::size_t level = 0; level < levels; ++level) {
        const std::string boundary = Dashes(150 + level);
        message += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n";
    }
    message += "Content-Type: text/plain\r\n\r\n";
    // Lines of dashes shorter than the boundaries: every line starts like a delimiter and none is one, so every
    // level stays open over the whole body.
    Fill(message, size, Dashes(100) + "\r\n");
    return message;
}

double Seconds(const AntispamEngine::RuleSet& rules, const std::string& message) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        // Four judgements a round, so that a round lasts long enough to be measured on a busy machine.
        const auto start = std::chrono::steady_clock::now();
        std::int32_t points = 0;
        for (int i = 0; i < 4; ++i) points += rules.Judge(message, 6).points;
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 4;
        best = std::min(best, took + points * 0.0);
    }
    return best;
}

}  // namespace

int main() {
    std::string error;
    const auto rules = AntispamEngine::RuleSet::Parse(Rules, error);
    if (!rules) {
        std::fprintf(stderr, "rules: %s\n", error.c_str());
        return 1;
    }
    const std::size_t small = 8u << 20, large = 24u << 20;
    const double plainSmall = Seconds(*rules, Plain(small)), plainLarge = Seconds(*rules, Plain(large));
    std::printf("plain:              8 MiB %.3f s, 24 MiB %.3f s, ratio %.2f\n", plainSmall, plainLarge,
                plainLarge / plainSmall);
    bool met = plainLarge <= 4 * plainSmall;
    for (const std::size_t levels : {std::size_t(1), AntispamEngine::MaximumDepth}) {
        const double worstSmall = Seconds(*rules, Worst(small, levels));
        const double worstLarge = Seconds(*rules, Worst(large, levels));
        std::printf("dashes, %2zu level%s: 8 MiB %.3f s, 24 MiB %.3f s, ratio %.2f; against plain %.2f and %.2f\n",
                    levels, levels == 1 ? " " : "s", worstSmall, worstLarge, worstLarge / worstSmall,
                    worstSmall / plainSmall, worstLarge / plainLarge);
        met = met && worstLarge <= 4 * worstSmall && worstSmall <= 3 * plainSmall && worstLarge <= 3 * plainLarge;
    }
    std::printf("goals %s\n", met ? "met" : "not met");
    return 0;
}
