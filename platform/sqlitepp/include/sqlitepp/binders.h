#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace sqlitepp {

using blob = std::vector<unsigned char>;

// The variable a result column is read into, by position: the first into() of a statement takes the first
// column. The binder keeps a reference; the variable must outlive the statement's runs.
//
// Reading rules: NULL gives the zero or empty value (std::nullopt for an optional); an unsigned 64-bit
// variable gets the bit pattern of SQLite's 64-bit integer back; a 32-bit variable takes any value from
// INT32_MIN to UINT32_MAX as its 32-bit pattern and refuses a wider one; a wide string is the stored UTF-8
// text converted back losslessly.
class into_binder {
  public:
    using destination =
        std::variant<bool*, std::int32_t*, std::uint32_t*, std::int64_t*, std::uint64_t*, double*, std::string*,
                     std::wstring*, blob*, std::optional<bool>*, std::optional<std::int32_t>*,
                     std::optional<std::uint32_t>*, std::optional<std::int64_t>*, std::optional<std::uint64_t>*,
                     std::optional<double>*, std::optional<std::string>*, std::optional<std::wstring>*,
                     std::optional<blob>*>;

    explicit into_binder(destination target) noexcept : target_(target) {}
    const destination& target() const noexcept { return target_; }

  private:
    destination target_;
};

namespace detail {
template <typename T, typename Variant>
struct is_alternative;
template <typename T, typename... Alternatives>
struct is_alternative<T, std::variant<Alternatives...>> : std::disjunction<std::is_same<T, Alternatives>...> {};
}  // namespace detail

template <typename T>
into_binder into(T& variable) {
    static_assert(detail::is_alternative<T*, into_binder::destination>::value,
                  "sqlitepp::into takes bool, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, double, "
                  "std::string, std::wstring, sqlitepp::blob or a std::optional of one of them");
    return into_binder(&variable);
}

// A value bound to a placeholder, by position: the first use() of a statement goes to the first placeholder.
// The binder holds a copy taken when it is made, so a temporary is safe and later changes of the variable
// are not seen.
//
// Storage: integers and bool as SQLite's 64-bit integer (an unsigned 64-bit value as its bit pattern, so
// UINT64_MAX is stored as -1 and read back unchanged), std::string as UTF-8 text with every byte kept, a
// wide string as the UTF-8 text of StringHelper::ToNarrow, a blob as a blob, std::nullopt as NULL. Empty text
// and an empty blob stay empty values, not NULL: binding NULL is the caller's choice.
class use_binder {
  public:
    using value = std::variant<std::monostate, std::int64_t, double, std::string, blob>;

    explicit use_binder(value bound) : value_(std::move(bound)) {}
    const value& bound() const noexcept { return value_; }

  private:
    value value_;
};

use_binder use(bool value);
use_binder use(std::int32_t value);
use_binder use(std::uint32_t value);
use_binder use(std::int64_t value);
use_binder use(std::uint64_t value);
use_binder use(double value);
use_binder use(std::string text);
use_binder use(const char* text);
use_binder use(const std::wstring& text);
use_binder use(const wchar_t* text);
use_binder use(blob data);
use_binder use(std::nullopt_t);

template <typename T>
use_binder use(const std::optional<T>& value) {
    if (!value) return use(std::nullopt);
    return use(*value);
}

// A list of integers as one value, so that one statement takes the whole list as a set, however long it is:
// "delete from t where id in (select value from json_each(:ids))". The value is the text of a JSON array of the
// integers as use() stores each (an unsigned 64-bit one as its bit pattern, so UINT64_MAX matches a stored -1);
// an empty list is the empty array, a set with no member.
use_binder use_set(const std::vector<std::int32_t>& values);
use_binder use_set(const std::vector<std::uint32_t>& values);
use_binder use_set(const std::vector<std::int64_t>& values);
use_binder use_set(const std::vector<std::uint64_t>& values);

}  // namespace sqlitepp
