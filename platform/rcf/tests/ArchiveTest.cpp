/*
 * Checks the archive's byte format and its handling of bad input. Encode and Decode run one value
 * through a writing and a reading archive, and the tests compare the bytes with literals or the
 * decoded value with the original. The failure tests build their bytes by hand and expect an RCF
 * exception.
 */
#include "RCF/Exception.h"
#include "SF/Archive.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Color {
    enum Enum : std::int32_t { Red = 0, Green = 1 };
};

struct Inner {
    std::wstring name;
    std::uint64_t size = 0;
    void serialize(SF::Archive& ar) { ar & name & size; }
    bool operator==(const Inner& other) const { return name == other.name && size == other.size; }
};

// A record whose wire order differs from its declaration order, with a free serialize function.
struct Outer {
    bool flag = false;
    double position = 0;
    Color::Enum color = Color::Red;
    std::vector<Inner> inner;
    std::map<Color::Enum, bool> colors;
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    std::string narrow;
};

// The order of this chain is the wire order, for writing and reading alike, so reordering it
// changes the format but reordering the struct's fields does not.
void serialize(SF::Archive& ar, Outer& value) {
    ar & value.narrow & value.flag & value.position & value.color & value.inner & value.colors & value.pairs;
}

template <class T>
std::string Encode(const T& value) {
    std::string bytes;
    // An archive made from a string appends to it; one made from a pointer and a length, as in
    // Decode, reads.
    SF::Archive archive(bytes);
    archive & value;
    return bytes;
}

template <class T>
T Decode(const std::string& bytes) {
    SF::Archive archive(bytes.data(), bytes.size());
    T value{};
    archive & value;
    // Nothing may be left over: reading must consume exactly the bytes that were passed in.
    EXPECT_EQ(archive.remaining(), 0u);
    return value;
}

TEST(Archive, RecordRoundTripsInItsWireOrder) {
    Outer outer;
    outer.flag = true;
    outer.position = 42.5;
    outer.color = static_cast<Color::Enum>(7);  // outside the table: carried unchanged
    // Covers a character outside the 16-bit range, an empty name and the largest 64-bit number.
    outer.inner = {{L"a\U0001F600", 1}, {L"", std::numeric_limits<std::uint64_t>::max()}};
    outer.colors = {{Color::Green, true}, {Color::Red, false}};
    outer.pairs = {{L"id", L"/tmp/x"}};
    outer.narrow = "n";

    const std::string bytes = Encode(outer);
    // narrow string first, as the serialize function visits it: count 1, then 'n'
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x00\x00\x00n", 5));
    EXPECT_EQ(bytes[5], '\x01');  // bool as one byte

    const Outer back = Decode<Outer>(bytes);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.position, 42.5);
    EXPECT_EQ(back.color, 7);
    EXPECT_EQ(back.inner, outer.inner);
    EXPECT_EQ(back.colors, outer.colors);
    EXPECT_EQ(back.pairs, outer.pairs);
    EXPECT_EQ(back.narrow, "n");
}

TEST(Archive, MapsTravelInAscendingKeyOrder) {
    // Listed with 5 first, yet -1 (ff ff ff ff) must be written first: keys are ordered as signed
    // numbers, not by their bytes. The size is 4 bytes of count plus two entries of 5. The
    // explicit length 14 is needed because the literal contains zero bytes.
    std::map<std::int32_t, bool> map{{5, true}, {-1, false}};
    EXPECT_EQ(Encode(map), std::string("\x02\x00\x00\x00"
                                       "\xff\xff\xff\xff\x00"
                                       "\x05\x00\x00\x00\x01",
                                       14));
}

TEST(Archive, WideStringsTravelAsUtf8WithByteCount) {
    // One character, but the count is 2: it counts the UTF-8 bytes c3 a9.
    EXPECT_EQ(Encode(std::wstring(L"\u00e9")), std::string("\x02\x00\x00\x00\xc3\xa9", 6));
    // A byte that is not valid UTF-8 is held as the lone surrogate 0xDC00 plus the byte; it is
    // written as the raw byte and read back as the same surrogate.
    const std::wstring fileName = std::wstring(L"x") + static_cast<wchar_t>(0xDCFF);  // byte 0xFF of a file name
    EXPECT_EQ(Encode(fileName), std::string("\x02\x00\x00\x00x\xff", 6));
    EXPECT_EQ(Decode<std::wstring>(Encode(fileName)), fileName);
}

TEST(Archive, EmptyListReadOverAFullOneLeavesItEmpty) {
    // Starts out full to show that reading replaces the old elements instead of adding to them.
    std::vector<std::int32_t> list{1, 2, 3};
    const std::string bytes = Encode(std::vector<std::int32_t>{});
    EXPECT_EQ(bytes, std::string(4, '\0'));
    SF::Archive reader(bytes.data(), bytes.size());
    reader & list;
    EXPECT_TRUE(list.empty());
}

TEST(Archive, MalformedDataFailsWithADecodingError) {
    const std::string cases[] = {
        std::string("\x05\x00\x00", 3),                   // count cut short
        std::string("\xff\xff\xff\xff", 4),               // a huge count with no data behind it
        std::string("\x02\x00\x00\x00\x01\x00\x00\x00", 8)  // two numbers promised, one present
    };
    for (const std::string& bytes : cases) {
        SF::Archive reader(bytes.data(), bytes.size());
        std::vector<std::int32_t> list;
        try {
            reader & list;
            ADD_FAILURE() << "decoded " << ::testing::PrintToString(bytes);
        } catch (const RCF::Exception& e) {
            EXPECT_EQ(e.getErrorId(), RCF::RcfError_Deserialization);
        }
    }
    // A count of 2147483647 with no bytes after it, for the string reader, which must fail too.
    const std::string hugeStringCount("\xff\xff\xff\x7f", 4);
    SF::Archive reader(hugeStringCount.data(), hugeStringCount.size());
    std::wstring text;
    EXPECT_THROW(reader & text, RCF::Exception);
}

TEST(Archive, HugeRecordListCountDoesNotReserve) {
    // Enough bytes to pass the count check, but far fewer records than promised: fails when the data runs out.
    std::string bytes("\x00\x00\x10\x00", 4);
    // The count is 0x00100000, or 1048576, and as many zero bytes follow. An all-zero record takes
    // 12 bytes (a 4-byte name count and an 8-byte size), so the data runs out after 87381 records.
    bytes.append(1 << 20, '\0');
    SF::Archive reader(bytes.data(), bytes.size());
    std::vector<Inner> list;
    EXPECT_THROW(reader & list, RCF::Exception);
}

}  // namespace
