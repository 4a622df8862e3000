/*
 * Turns C++ values into the storage kinds a use_binder holds, each binder owning its value. Null
 * text pointers go to the NULL overload, and the integer lists share one template that writes them
 * as JSON text.
 */
#include "sqlitepp/binders.h"

#include "StringHelper/StringHelper.h"

namespace sqlitepp {

use_binder use(bool value) { return use_binder(std::int64_t{value ? 1 : 0}); }
use_binder use(std::int32_t value) { return use_binder(std::int64_t{value}); }
// Widened by value: 4294967295 stays positive and does not become -1.
use_binder use(std::uint32_t value) { return use_binder(std::int64_t{value}); }
use_binder use(std::int64_t value) { return use_binder(value); }
// Two's complement: the full 64 bits go into SQLite's signed integer and come back unchanged.
use_binder use(std::uint64_t value) { return use_binder(static_cast<std::int64_t>(value)); }
use_binder use(double value) { return use_binder(value); }
use_binder use(std::string text) { return use_binder(std::move(text)); }
// The test comes first because a std::string must not be built from a null pointer; the copy ends
// at the first zero byte.
use_binder use(const char* text) { return text ? use(std::string(text)) : use(std::nullopt); }
use_binder use(const std::wstring& text) { return use_binder(StringHelper::ToNarrow(text)); }
use_binder use(const wchar_t* text) { return text ? use(std::wstring(text)) : use(std::nullopt); }
use_binder use(blob data) { return use_binder(std::move(data)); }
use_binder use(std::nullopt_t) { return use_binder(std::monostate{}); }

namespace {

template <typename Integer>
use_binder JsonArray(const std::vector<Integer>& values) {
    std::string text = "[";
    text.reserve(values.size() * 8 + 2);
    for (const Integer value : values) {
        // Size 1 means only the bracket is there, so {1, 2} gives [1,2].
        if (text.size() > 1) text += ',';
        // Unsigned digits above INT64_MAX would be read as a floating-point number and miss the
        // stored integer; 2^63 is written as -9223372036854775808.
        text += std::to_string(static_cast<std::int64_t>(value));
    }
    text += ']';
    return use_binder(std::move(text));
}

}  // namespace

use_binder use_set(const std::vector<std::int32_t>& values) { return JsonArray(values); }
use_binder use_set(const std::vector<std::uint32_t>& values) { return JsonArray(values); }
use_binder use_set(const std::vector<std::int64_t>& values) { return JsonArray(values); }
use_binder use_set(const std::vector<std::uint64_t>& values) { return JsonArray(values); }

}  // namespace sqlitepp
