#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "RCF/RcfServer.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace CorvaneDesktopCallBackTests {

template <class T>
using Arg = CorvaneCommon::Detail::SignalArgument<T>;

// What a value looked like, every field of a record included, so that two texts are equal only when the values are.
std::string Text(bool value);
std::string Text(double value);
std::string Text(const std::wstring& value);
// Byte for byte.
std::string Text(const std::string& value);
std::string Text(const boost::filesystem::path& value);
std::string Text(const CorvaneServiceKernel::ScannerProgress& value);
std::string Text(const CorvaneServiceKernel::DefinitionsUpdaterProgress& value);
std::string Text(const CorvaneServiceKernel::InstallerComponent& value);
std::string Text(const CorvaneServiceKernel::Notice& value);
std::string Text(const CorvaneServiceKernel::Promo& value);
std::string Text(const CorvaneScanner::ScanPath& value);
std::string Text(const CorvaneIgnoreList::ExcludeExtension& value);
std::string Text(const CorvaneIgnoreList::ExcludePath& value);
std::string Text(const CorvaneParentalControl::ExcludeUrl& value);
std::string Text(const CorvaneRealTimeProtectionHistory::Record& value);

template <class T>
std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, std::string> Text(T value) {
    if constexpr (std::is_enum_v<T>)
        return std::to_string(static_cast<long long>(value));
    else if constexpr (std::is_signed_v<T>)
        return std::to_string(static_cast<long long>(value));
    else
        return std::to_string(static_cast<unsigned long long>(value));
}

template <class T>
std::string Text(const std::vector<T>& values) {
    std::string text = "[";
    for (const T& value : values) text += (text.size() > 1 ? ";" : "") + Text(value);
    return text + "]";
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Records filled so that every field differs from its default and from the same field of the next index.
void Fill(CorvaneServiceKernel::ScannerProgress& value, int index);
void Fill(CorvaneServiceKernel::DefinitionsUpdaterProgress& value, int index);
void Fill(CorvaneServiceKernel::InstallerComponent& value, int index);
void Fill(CorvaneServiceKernel::Notice& value, int index);
void Fill(CorvaneServiceKernel::Promo& value, int index);
void Fill(CorvaneScanner::ScanPath& value, int index);
void Fill(CorvaneIgnoreList::ExcludeExtension& value, int index);
void Fill(CorvaneIgnoreList::ExcludePath& value, int index);
void Fill(CorvaneParentalControl::ExcludeUrl& value, int index);
void Fill(CorvaneRealTimeProtectionHistory::Record& value, int index);

// The value sent as argument `index`: in round 0 at the edges of its type (enumerations outside their tables, a
// count above 32 bits, bytes that are no UTF-8, three records in a list), in round 1 empty or zero.
template <class T>
T Sample(int round, int index) {
    if constexpr (std::is_same_v<T, bool>) {
        return round == 0;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(round == 0 ? 77 + index : 0);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return round == 0 ? 4294967296ull + index : 0;
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return round == 0 ? 4000000000u + index : 0;
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(round == 0 ? -5 - index : 0);
    } else if constexpr (std::is_same_v<T, std::wstring>) {
        return round == 0 ? L"w\u00e9\u4e2d/" + std::to_wstring(index) : std::wstring();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return round == 0 ? std::string("\xff\x00n", 3) + std::to_string(index) : std::string();
    } else if constexpr (IsVector<T>::value) {
        T values;
        if (round == 0)
            for (int i = 0; i < 3; ++i) values.push_back(Sample<typename T::value_type>(0, index * 10 + i));
        return values;
    } else {
        T value{};
        if (round == 0) Fill(value, index);
        return value;
    }
}

inline std::string Join() { return std::string(); }
template <class First, class... Rest>
std::string Join(const First& first, const Rest&... rest) {
    std::string text = Text(first);
    ((text += ", " + Text(rest)), ...);
    return text;
}

// A callback object bound on a server of its own test socket, and a client that calls it there.
template <class Object, class Interface>
struct Harness {
    static std::wstring NewPipeName() {
        static std::atomic<int> count{0};
        return L"{callback-test-" + std::to_wstring(::getpid()) + L"-" + std::to_wstring(++count) + L"}";
    }

    const std::wstring pipe = NewPipeName();
    boost::shared_ptr<Object> object = boost::make_shared<Object>();
    RCF::RcfServer server{RCF::Win32NamedPipeEndpoint(pipe)};
    typename Interface::RcfClientT client{RCF::Win32NamedPipeEndpoint(pipe)};

    Harness() {
        server.template bind<Interface>(*object);
        server.start();
        client.getClientStub().setRemoteCallSemantics(RCF::Twoway);
    }
    ~Harness() { server.stop(); }
};

class CallBackTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        driver_ = CorvaneDesktopTest::Driver();
        loopThread_ = std::this_thread::get_id();
    }
    void TearDown() override { driver_->RunUntilIdle(); }

    // A slot that writes down the callback's name and values, on the loop's thread only.
    auto Record(const std::string& name) {
        return [this, name](const auto&... arguments) {
            EXPECT_EQ(std::this_thread::get_id(), loopThread_) << name;
            journal_.push_back(name + "(" + Join(arguments...) + ")");
        };
    }

    // Sends one callback and expects exactly this signal, once, raised once the loop runs.
    template <class H>
    void Expect(H&, const std::string& expected, const std::function<void()>& send) {
        journal_.clear();
        send();
        EXPECT_TRUE(journal_.empty()) << "raised on the remote-call thread or before the loop ran";
        ASSERT_TRUE(driver_->RunUntil([this] { return !journal_.empty(); }, std::chrono::seconds(20))) << expected;
        driver_->RunUntilIdle();
        EXPECT_EQ(journal_, std::vector<std::string>{expected});
    }

    boost::intrusive_ptr<MarkupFrame::ITestDriver> driver_;
    std::thread::id loopThread_;
    std::vector<std::string> journal_;
};

}  // namespace CorvaneDesktopCallBackTests
