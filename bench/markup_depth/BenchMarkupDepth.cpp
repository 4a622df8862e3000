// Inserting markup a web service sent into a page: badly formed (so the HTML rules read it) and nested N levels
// deep, at N = 10,000 and N = 40,000. Insertion must take time linear in the markup's length, so the ratio of the
// two times stays near 4 (the length ratio) however deep the markup nests. Two shapes of the same length:
//   deep    N unclosed "div" start tags, then text with a bare "&" (refused: deeper than a page may nest);
//   blocks  the same tags closed every 100 levels (accepted: parsed and converted into page nodes).

#include "Markup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using MarkupFrame::Detail::MaximumDepth;
using MarkupFrame::Detail::ParseFragment;

std::string Deep(std::size_t levels) {
    std::string markup;
    for (std::size_t i = 0; i < levels; ++i) markup += "<div>";
    return markup + "text from a web service & more";
}

std::string Blocks(std::size_t levels) {
    std::string block;
    for (int i = 0; i < 100; ++i) block += "<div>";
    block += "a & b";
    for (int i = 0; i < 100; ++i) block += "</div>";
    std::string markup;
    for (std::size_t i = 0; i < levels / 100; ++i) markup += block;
    return markup;
}

// The best of five insertions, in seconds; `accepted` tells whether the markup was taken.
double Time(const std::string& markup, bool& accepted) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        accepted = ParseFragment(markup, MaximumDepth, error).has_value();
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        best = std::min(best, taken.count());
    }
    return best;
}

}  // namespace

int main() {
    std::printf("%-8s %10s %12s %12s %8s\n", "shape", "levels", "bytes", "seconds", "taken");
    for (const auto& [name, make] : {std::make_pair("deep", &Deep), std::make_pair("blocks", &Blocks)}) {
        double times[2] = {};
        const std::size_t levels[2] = {10000, 40000};
        for (int i = 0; i < 2; ++i) {
            const std::string markup = make(levels[i]);
            bool accepted = false;
            times[i] = Time(markup, accepted);
            std::printf("%-8s %10zu %12zu %12.6f %8s\n", name, levels[i], markup.size(), times[i],
                        accepted ? "yes" : "refused");
        }
        std::printf("%-8s 40,000 / 10,000 levels: %.2f (linear: about 4)\n", name, times[1] / times[0]);
    }
    return 0;
}
