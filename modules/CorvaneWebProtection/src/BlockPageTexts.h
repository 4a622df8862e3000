#pragma once

#include <cstdint>

namespace CorvaneWebProtection {
namespace Detail {

// The languages of the user interface, by locale index: 0 English, 1 German, 2 French, 3 Spanish, 4 Italian,
// 5 Chinese, 6 Georgian, 7 Russian, 8 Polish, 9 Portuguese, 10 Ukrainian, 11 Hungarian, 12 Dutch, 13 Japanese,
// 14 Armenian, 15 Serbian (Latin), 16 Serbian (Cyrillic), 17 Croatian, 18 Indonesian, 19 Belarusian, 20 Turkish,
// 21 Thai.
constexpr std::int32_t BlockPageLanguages = 22;

// The block page's body in the locale's language (English for an index outside the list): one XHTML fragment in
// 7-bit text whose only "%" is the placeholder "%1%" of the address.
const char* BlockPageBody(std::int32_t locale);

}  // namespace Detail
}  // namespace CorvaneWebProtection
