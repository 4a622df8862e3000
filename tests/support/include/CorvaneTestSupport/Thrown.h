#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

namespace CorvaneTestSupport {

// The text (what()) of what the step throws, or "nothing thrown": a test of a refusal compares the whole reason the
// caller is given, not only that something was thrown.
inline std::string Thrown(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return "nothing thrown";
}

// One row of a table of changes that must be refused: what it is, the change, and the whole reason it is refused
// with.
struct Refusal {
    const char* name;
    std::function<void()> change;
    std::string reason;
};

// Each change, in order, throws exactly its reason.
inline void ExpectEachRefused(std::initializer_list<Refusal> refusals) {
    for (const Refusal& refusal : refusals) EXPECT_EQ(Thrown(refusal.change), refusal.reason) << refusal.name;
}

}  // namespace CorvaneTestSupport
