#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <optional>
#include <utility>

namespace {

using sqlitepp::blob;

// A column without a declared type keeps every value as it was bound.
class Values : public ::testing::Test {
  protected:
    Values() : db_(":memory:") { db_.exec("create table if not exists v (id integer primary key, value)"); }

    // Stores the value in a row of its own and reads it back as Out, with SQLite's name of its storage class.
    template <typename Out, typename In>
    std::pair<Out, std::string> Store(const In& value) {
        std::int64_t id = 0;
        sqlitepp::statement insert(db_);
        insert << "insert into v(value) values(:value) returning id", sqlitepp::into(id), sqlitepp::use(value);
        EXPECT_TRUE(insert.exec());
        EXPECT_FALSE(insert.exec());
        return Read<Out>(id);
    }

    template <typename Out>
    std::pair<Out, std::string> Read(std::int64_t id) {
        Out out{};
        std::string type;
        sqlitepp::statement select(db_);
        select << "select value, typeof(value) from v where id=:id", sqlitepp::into(out), sqlitepp::into(type),
            sqlitepp::use(id);
        EXPECT_TRUE(select.exec());
        return {out, type};
    }

    template <typename T>
    void ExpectRoundTrip(const T& value, const std::string& type) {
        const auto [out, stored] = Store<T>(value);
        EXPECT_EQ(out, value) << ::testing::PrintToString(value);
        EXPECT_EQ(stored, type) << ::testing::PrintToString(value);
    }

    sqlitepp::session db_;
};

TEST_F(Values, EveryTypeRoundTripsAtItsLimits) {
    ExpectRoundTrip(true, "integer");
    ExpectRoundTrip(false, "integer");
    ExpectRoundTrip(std::numeric_limits<std::int32_t>::min(), "integer");
    ExpectRoundTrip(std::numeric_limits<std::int32_t>::max(), "integer");
    ExpectRoundTrip(std::numeric_limits<std::uint32_t>::max(), "integer");
    ExpectRoundTrip(std::numeric_limits<std::int64_t>::min(), "integer");
    ExpectRoundTrip(std::numeric_limits<std::int64_t>::max(), "integer");
    ExpectRoundTrip(std::numeric_limits<std::uint64_t>::max(), "integer");
    ExpectRoundTrip(std::uint64_t{0x8000000000000001ull}, "integer");
    ExpectRoundTrip(-1.5e300, "real");
    ExpectRoundTrip(std::numeric_limits<double>::denorm_min(), "real");
    ExpectRoundTrip(std::string("a\0b\0", 4), "text");
    ExpectRoundTrip(std::string("\xff\xfe not UTF-8 \xc3"), "text");
    ExpectRoundTrip(std::wstring(L"Gr\u00f6\u00dfe \u4e2d \U0001F600") + L'\0' + L"x", "text");
    ExpectRoundTrip(blob{0, 1, 2, 0x7f, 0x80, 0xff}, "blob");
    ExpectRoundTrip(std::optional<std::int32_t>(-5), "integer");
    ExpectRoundTrip(std::optional<std::uint64_t>(std::numeric_limits<std::uint64_t>::max()), "integer");
    ExpectRoundTrip(std::optional<std::string>("text"), "text");
    ExpectRoundTrip(std::optional<std::wstring>(L"wide"), "text");
    ExpectRoundTrip(std::optional<blob>(blob{1}), "blob");
    ExpectRoundTrip(std::optional<bool>(true), "integer");
    ExpectRoundTrip(std::optional<double>(0.25), "real");
}

TEST_F(Values, FullWidthUnsignedIsStoredAsItsBitPattern) {
    EXPECT_EQ(Store<std::int64_t>(std::numeric_limits<std::uint64_t>::max()).first, -1);
    EXPECT_EQ(Store<std::uint64_t>(std::int64_t{-2}).first, std::numeric_limits<std::uint64_t>::max() - 1);
    EXPECT_EQ(Store<std::int64_t>(std::numeric_limits<std::uint32_t>::max()).first, 4294967295);
}

TEST_F(Values, WideTextWithBytesThatAreNotUtf8KeepsThem) {
    const std::wstring name = std::wstring(L"file") + static_cast<wchar_t>(0xDCFF) + L".txt";
    ExpectRoundTrip(name, "text");
    EXPECT_EQ(Store<std::string>(name).first, "file\xff.txt");
    EXPECT_EQ(Store<std::wstring>(std::string("file\xff.txt")).first, name);
}

TEST_F(Values, EmptyValuesStayEmptyAndOnlyNulloptIsNull) {
    ExpectRoundTrip(std::string(), "text");
    ExpectRoundTrip(std::wstring(), "text");
    ExpectRoundTrip(blob(), "blob");
    ExpectRoundTrip(std::optional<std::string>(""), "text");
    ExpectRoundTrip(std::optional<std::wstring>(L""), "text");
    ExpectRoundTrip(std::optional<blob>(blob()), "blob");

    EXPECT_EQ(Store<std::string>(std::nullopt).second, "null");
    EXPECT_EQ(Store<std::string>(std::optional<std::wstring>()).second, "null");
    EXPECT_EQ(Store<std::string>(std::optional<std::uint32_t>()).second, "null");
    EXPECT_EQ(Store<std::string>(static_cast<const char*>(nullptr)).second, "null");
    EXPECT_EQ(Store<std::string>("literal"), std::make_pair(std::string("literal"), std::string("text")));
    EXPECT_EQ(Store<std::wstring>(L"wide literal"), std::make_pair(std::wstring(L"wide literal"), std::string("text")));
}

TEST_F(Values, NullReadsAsZeroOrEmptyOrNullopt) {
    std::int64_t id = 0;
    sqlitepp::statement insert(db_);
    insert << "insert into v(value) values(null) returning id", sqlitepp::into(id);
    ASSERT_TRUE(insert.exec());
    insert.reset();

    EXPECT_EQ(Read<bool>(id).first, false);
    EXPECT_EQ(Read<std::int32_t>(id).first, 0);
    EXPECT_EQ(Read<std::uint32_t>(id).first, 0u);
    EXPECT_EQ(Read<std::int64_t>(id).first, 0);
    EXPECT_EQ(Read<std::uint64_t>(id).first, 0u);
    EXPECT_EQ(Read<double>(id).first, 0.0);
    EXPECT_EQ(Read<std::string>(id).first, "");
    EXPECT_EQ(Read<std::wstring>(id).first, L"");
    EXPECT_EQ(Read<blob>(id).first, blob());
    EXPECT_EQ(Read<std::optional<std::string>>(id).first, std::nullopt);
    EXPECT_EQ(Read<std::optional<std::int64_t>>(id).first, std::nullopt);

    // A plain read must not leave the previous row's value behind.
    std::string text = "previous";
    std::optional<std::int32_t> number = 3;
    sqlitepp::statement select(db_);
    select << "select value, value from v where id=:id", sqlitepp::into(text), sqlitepp::into(number),
        sqlitepp::use(id);
    ASSERT_TRUE(select.exec());
    EXPECT_EQ(text, "");
    EXPECT_EQ(number, std::nullopt);
}

TEST_F(Values, ThirtyTwoBitVariablesTakeThirtyTwoBitsAndRefuseWiderValues) {
    EXPECT_EQ(Store<std::uint32_t>(std::int32_t{-1}).first, 0xffffffffu);
    EXPECT_EQ(Store<std::int32_t>(std::uint32_t{0xffffffffu}).first, -1);

    for (const std::int64_t wide : {std::int64_t{1} << 32, std::int64_t{-2147483649LL}}) {
        std::int64_t id = 0;
        sqlitepp::statement insert(db_);
        insert << "insert into v(value) values(:value) returning id", sqlitepp::into(id), sqlitepp::use(wide);
        ASSERT_TRUE(insert.exec());
        insert.reset();
        for (int reading = 0; reading < 2; ++reading) {
            std::int32_t signed32 = 0;
            std::uint32_t unsigned32 = 0;
            sqlitepp::statement select(db_);
            if (reading == 0)
                select << "select value from v where id=:id", sqlitepp::into(signed32), sqlitepp::use(id);
            else
                select << "select value from v where id=:id", sqlitepp::into(unsigned32), sqlitepp::use(id);
            try {
                select.exec();
                ADD_FAILURE() << wide << " was read into 32 bits";
            } catch (const sqlitepp::exception& error) {
                EXPECT_EQ(error.code(), SQLITE_MISMATCH);
                EXPECT_STREQ(error.what(), "the value of column 1 does not fit a 32-bit integer");
            }
        }
    }
}

TEST_F(Values, UseCopiesItsValueWhenMade) {
    std::string out;
    sqlitepp::statement st(db_);
    {
        std::string value(1000, 'x');
        st << "select :value", sqlitepp::into(out), sqlitepp::use(value);
        value.assign(1000, 'y');
    }
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(out, std::string(1000, 'x'));

    st << "select :value", sqlitepp::into(out), sqlitepp::use(std::string(1000, 'z'));
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(out, std::string(1000, 'z'));
}

}  // namespace
