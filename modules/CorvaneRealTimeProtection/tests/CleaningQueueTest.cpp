// The detections waiting to be cleaned: owners taken in turn, each within its bounds, the users within theirs, root's
// apart from them.

#include "CleaningQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using CorvaneRealTimeProtection::Detail::CleaningQueue;
using CorvaneRealTimeProtection::Detail::InfectedObject;

std::unique_ptr<InfectedObject> Detection(std::uint32_t owner, const std::wstring& path) {
    auto object = std::make_unique<InfectedObject>();
    object->owner = owner;
    object->path = path;
    return object;
}

// The owners of what the queue gives, in the order it gives it, and the paths.
std::vector<std::wstring> TakeAll(CleaningQueue& queue) {
    std::vector<std::wstring> taken;
    while (const std::unique_ptr<InfectedObject> object = queue.Take()) taken.push_back(object->path);
    return taken;
}

// A user who queued thousands waits behind its own: every other owner's next detection comes next but one.
TEST(CleaningQueue, OwnersAreTakenInTurnEachInTheOrderItsDetectionsCame) {
    CleaningQueue queue;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(queue.Push(Detection(65534, L"n" + std::to_wstring(i))));
    EXPECT_FALSE(queue.Push(Detection(0, L"r0")));
    EXPECT_FALSE(queue.Push(Detection(1000, L"u0")));
    EXPECT_FALSE(queue.Push(Detection(0, L"r1")));
    EXPECT_EQ(queue.Size(), 8u);
    EXPECT_EQ(TakeAll(queue), (std::vector<std::wstring>{L"r0", L"u0", L"n0", L"r1", L"n1", L"n2", L"n3", L"n4"}));
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_FALSE(queue.Take());
}

// Past an owner's entries or bytes, or the users' together, a detection is given back; root's own bound alone holds
// for root, so the users' flood leaves room for the machine's detections. What a detection holds counts its path.
TEST(CleaningQueue, EachOwnerAndTheUsersTogetherHaveTheirBoundsAndRootsAreApart) {
    const std::wstring longPath(1000, L'p');
    const std::uint64_t oneLong = CleaningQueue::BytesOf(*Detection(1, longPath));
    CleaningQueue queue(CleaningQueue::Bounds{3, 2 * oneLong, 4, 100 * oneLong});
    EXPECT_FALSE(queue.Push(Detection(65534, longPath)));
    EXPECT_FALSE(queue.Push(Detection(65534, longPath)));
    const auto refused = queue.Push(Detection(65534, longPath));
    ASSERT_TRUE(refused) << "past the owner's bytes";
    EXPECT_EQ(refused->owner, 65534u);
    EXPECT_FALSE(queue.Push(Detection(1000, L"a")));
    EXPECT_FALSE(queue.Push(Detection(1000, L"b")));
    EXPECT_TRUE(queue.Push(Detection(1001, L"c"))) << "past the users' entries together";
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(queue.Push(Detection(0, L"r" + std::to_wstring(i)))) << "root's apart";
    EXPECT_TRUE(queue.Push(Detection(0, L"r3"))) << "past root's own entries";

    EXPECT_EQ(queue.Take()->owner, 0u);
    EXPECT_EQ(queue.Take()->owner, 1000u);
    EXPECT_FALSE(queue.Push(Detection(1001, L"c"))) << "room again";
    EXPECT_GE(queue.TakePeakBytes(), 2 * oneLong);
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(queue.TakePeakBytes(), 0u) << "the peak since the last call: nothing held now";
}

}  // namespace
