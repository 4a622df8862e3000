// The page model's markup readers: a page file, and markup for an element's content (texts that come from
// outside, such as notices and offers from the web services, are shown through it).

#include "Markup.h"
#include "Node.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto root = MarkupFrame::Detail::ParsePage(bytes, error)) MarkupFrame::Detail::SubtreeHeight(*root);
    if (const auto nodes = MarkupFrame::Detail::ParseFragment(bytes, 64, error)) {
        for (const auto& node : *nodes) MarkupFrame::Detail::SubtreeHeight(*node);
    }
    return 0;
}
