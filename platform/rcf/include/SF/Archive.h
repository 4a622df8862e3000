#pragma once

#include "CorvaneCommon/Visibility.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The archive that records and call arguments go through. One serialize function serves both directions:
// it applies `&` to each field in wire order, and the archive either writes the field or overwrites it with
// what it reads. The encoding is little-endian and fixed-width; strings and lists carry a 32-bit count first;
// enumerations travel as 32-bit signed numbers and are never range-checked. A reader checks every length
// against the bytes that are left and fails with RCF::Exception (decoding failure) instead of reading past
// the end or reserving memory for a count the data cannot hold.
namespace SF {

class Archive;

// What decoding may allocate. A reader of outside bytes gives its archive one, and every value the archive makes
// (a string's characters, a list's elements, a map's entries) is charged before its memory is taken: a text
// arrives as UTF-8 and becomes four bytes a character, so what a body decodes to can be several times the body.
// Charge throws (RCF::Exception) to refuse.
class DecodeBudget {
public:
    virtual void Charge(std::size_t bytes) = 0;

protected:
    ~DecodeBudget() = default;
};

// How a type travels. Specialised for containers and enumerations below; the primary template runs the
// type's serialize function: a member `void serialize(SF::Archive&)` or a free `serialize(SF::Archive&, T&)`
// found by argument-dependent lookup.
template <class T, class Enable = void>
struct Serializer;

class CORVANE_VISIBLE Archive {
public:
    // An archive that appends what it writes to `out`.
    explicit Archive(std::string& out);
    // An archive that reads [data, data + size). The data must outlive the archive.
    Archive(const char* data, std::size_t size);

    bool isRead() const { return out_ == nullptr; }
    bool isWrite() const { return out_ != nullptr; }
    // Bytes a reader has not consumed yet.
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - position_); }

    Archive& operator&(bool& value);
    Archive& operator&(double& value);
    Archive& operator&(std::string& value);
    Archive& operator&(std::wstring& value);

    template <class T>
    std::enable_if_t<std::is_integral_v<T> && !std::is_const_v<T> && !std::is_same_v<T, bool>, Archive&> operator&(
        T& value) {
        if (isWrite()) {
            WriteRaw(&value, sizeof(T));
        } else {
            ReadRaw(&value, sizeof(T));
        }
        return *this;
    }

    template <class T>
    std::enable_if_t<!std::is_arithmetic_v<T> && !std::is_const_v<T> && !std::is_same_v<T, std::string> &&
                         !std::is_same_v<T, std::wstring>,
                     Archive&>
    operator&(T& value) {
        Serializer<T>::Serialize(*this, value);
        return *this;
    }

    // Writing from a value the caller keeps constant (call arguments): only valid on a writing archive.
    template <class T>
    Archive& operator&(const T& value) {
        RequireWrite();
        return *this & const_cast<T&>(value);
    }

    // Reads a 32-bit element count and checks that `count` elements of at least `minimumElementSize` bytes
    // each can still be in the data; fails otherwise.
    std::uint32_t ReadCount(std::size_t minimumElementSize);
    void WriteCount(std::size_t count);

    [[noreturn]] void Fail(const std::string& what) const;

    // Charges what decoding makes to `budget` (or to nothing) from now on. The budget must outlive the archive.
    void SetBudget(DecodeBudget* budget) { budget_ = budget; }
    void Charge(std::size_t bytes) {
        if (budget_) budget_->Charge(bytes);
    }

private:
    void WriteRaw(const void* data, std::size_t size);
    void ReadRaw(void* data, std::size_t size);
    void RequireWrite() const;

    std::string* out_ = nullptr;
    const char* position_ = nullptr;
    const char* end_ = nullptr;
    DecodeBudget* budget_ = nullptr;
};

// The least number of bytes one encoded element of T takes: what a count is checked against.
template <class T>
constexpr std::size_t MinimumEncodedSize() {
    if constexpr (std::is_arithmetic_v<T>) {
        return sizeof(T);
    } else if constexpr (std::is_enum_v<T>) {
        return 4;
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::wstring>) {
        return 4;
    } else {
        return 1;  // records, pairs and containers: every one the suite sends has at least one field
    }
}

template <class T, class Enable>
struct Serializer {
    template <class U>
    static auto Call(Archive& archive, U& value, int) -> decltype(value.serialize(archive), void()) {
        value.serialize(archive);
    }
    template <class U>
    static void Call(Archive& archive, U& value, long) {
        serialize(archive, value);
    }
    static void Serialize(Archive& archive, T& value) { Call(archive, value, 0); }
};

template <class E>
struct Serializer<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Serialize(Archive& archive, E& value) {
        std::int32_t number = static_cast<std::int32_t>(value);
        archive & number;
        if (archive.isRead()) value = static_cast<E>(number);
    }
};

template <class T, class A>
struct Serializer<std::vector<T, A>> {
    static void Serialize(Archive& archive, std::vector<T, A>& list) {
        if (archive.isWrite()) {
            archive.WriteCount(list.size());
            for (auto& element : list) archive & element;
            return;
        }
        list.clear();
        const std::uint32_t count = archive.ReadCount(MinimumEncodedSize<T>());
        // Only numbers take as much room in memory as on the wire; other elements grow the list as they
        // arrive, so a count that the data cannot back costs no reservation.
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
            archive.Charge(std::size_t{count} * sizeof(T));
            list.reserve(count);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            // What growing by doubling may leave unused is charged as well.
            if constexpr (!std::is_arithmetic_v<T> && !std::is_enum_v<T>) archive.Charge(2 * sizeof(T));
            T element{};
            archive & element;
            list.push_back(std::move(element));
        }
    }
};

template <class F, class S>
struct Serializer<std::pair<F, S>> {
    static void Serialize(Archive& archive, std::pair<F, S>& pair) {
        archive & pair.first;
        archive & pair.second;
    }
};

// A map entry's links and colour beside its key and value (libstdc++: three pointers and an int).
constexpr std::size_t MapNodeOverhead = 4 * sizeof(void*);

template <class K, class V, class C, class A>
struct Serializer<std::map<K, V, C, A>> {
    static void Serialize(Archive& archive, std::map<K, V, C, A>& map) {
        if (archive.isWrite()) {
            archive.WriteCount(map.size());
            for (auto& entry : map) {
                archive & entry.first;
                archive & entry.second;
            }
            return;
        }
        map.clear();
        const std::uint32_t count = archive.ReadCount(MinimumEncodedSize<K>());
        for (std::uint32_t i = 0; i < count; ++i) {
            archive.Charge(sizeof(typename std::map<K, V, C, A>::value_type) + MapNodeOverhead);
            K key{};
            V value{};
            archive & key;
            archive & value;
            map.emplace(std::move(key), std::move(value));  // a repeated key keeps the first entry
        }
    }
};

}  // namespace SF
