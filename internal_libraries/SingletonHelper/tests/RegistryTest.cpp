// The process singleton registry: registration by first use, the order of shut-down and release at exit, and
// the failures of a registry asked for after its end. Each test ends the registry it used, as the process's end
// would, so the next starts from a fresh one.

#include "SingletonHelper/Registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> journal;

template <int N>
class Journalled : public SingletonHelper::RegistryItem<Journalled<N>> {
  public:
    Journalled() { journal.push_back("create " + std::to_string(N)); }
    ~Journalled() override { journal.push_back("release " + std::to_string(N)); }
    void Shutdown() override { journal.push_back("shutdown " + std::to_string(N)); }
};

class Failing : public SingletonHelper::RegistryItem<Failing> {
  public:
    static int attempts;
    Failing() {
        if (++attempts == 1) throw std::runtime_error("first construction fails");
    }
    void Shutdown() override {}
};
int Failing::attempts = 0;

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journal.clear();
        // The registry the test before ended answers once with its death.
        try {
            SingletonHelper::Registry::Create();
        } catch (const std::logic_error&) {
        }
    }
    void TearDown() override { SingletonHelper::Registry::DestroyForTesting(); }
};

TEST_F(RegistryTest, FirstUseRegistersOnceAndTheEndShutsDownAllBeforeReleasingInReverseOrder) {
    const std::size_t before = SingletonHelper::Registry::Count();
    boost::intrusive_ptr<Journalled<1>> first = Journalled<1>::Instance();
    EXPECT_EQ(SingletonHelper::Registry::Count(), before + 1);
    EXPECT_EQ(SingletonHelper::Registry::Get(before).get(), first.get());
    EXPECT_EQ(Journalled<1>::Instance(), first);
    EXPECT_EQ(SingletonHelper::Registry::Count(), before + 1);

    Journalled<2>::Instance();
    Journalled<3>::Instance();
    EXPECT_EQ(SingletonHelper::Registry::Count(), before + 3);
    first.reset();
    EXPECT_EQ(journal, (std::vector<std::string>{"create 1", "create 2", "create 3"}));

    journal.clear();
    SingletonHelper::Registry::DestroyForTesting();
    EXPECT_EQ(journal, (std::vector<std::string>{"shutdown 3", "shutdown 2", "shutdown 1", "release 3", "release 2",
                                                 "release 1"}));
}

TEST_F(RegistryTest, AKeyAtOrBeyondTheEntriesIsNotFound) {
    Journalled<4>::Instance();
    const std::size_t count = SingletonHelper::Registry::Count();
    try {
        SingletonHelper::Registry::Get(count);
        FAIL() << "no exception";
    } catch (const ExceptionHelper::Exception& error) {
        EXPECT_STREQ(error.what(), "This object not found");
    }
    EXPECT_THROW(SingletonHelper::Registry::Get(count + 100), ExceptionHelper::Exception);
}

TEST_F(RegistryTest, AfterTheEndTheRegistryIsADeadReferenceOnceAndThenKnowsNoEarlierObject) {
    Journalled<5>::Instance();
    SingletonHelper::Registry::DestroyForTesting();

    try {
        Journalled<5>::Instance();
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Dead Reference Detected");
    }
    // The flag went with the throw: a fresh, empty registry follows, in which the old key names nothing.
    try {
        Journalled<5>::Instance();
        FAIL() << "no exception";
    } catch (const ExceptionHelper::Exception& error) {
        EXPECT_STREQ(error.what(), "This object not found");
    }
    EXPECT_EQ(SingletonHelper::Registry::Count(), 0u);

    // A type first asked for after the end: its object goes with the throw, and nothing is registered.
    SingletonHelper::Registry::DestroyForTesting();
    journal.clear();
    EXPECT_THROW(Journalled<6>::Instance(), std::logic_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"create 6", "release 6"}));
    EXPECT_TRUE(Journalled<6>::Instance());
    EXPECT_EQ(SingletonHelper::Registry::Count(), 1u);
}

TEST_F(RegistryTest, ARenewedObjectIsShutDownAndReleasedAndTheNextCallMakesANewOneTheEndShutsDownOnce) {
    Journalled<8>::Instance();
    boost::intrusive_ptr<Journalled<9>> held = Journalled<9>::Instance();
    Journalled<10>::Instance();
    const std::size_t count = SingletonHelper::Registry::Count();
    journal.clear();

    Journalled<9>::RenewForTesting();
    // A holder keeps the old object past its shut-down; the registry's reference is gone.
    EXPECT_EQ(journal, (std::vector<std::string>{"shutdown 9"}));
    held.reset();
    EXPECT_EQ(journal, (std::vector<std::string>{"shutdown 9", "release 9"}));

    journal.clear();
    const boost::intrusive_ptr<Journalled<9>> renewed = Journalled<9>::Instance();
    EXPECT_EQ(journal, (std::vector<std::string>{"create 9"}));
    EXPECT_EQ(Journalled<9>::Instance(), renewed);
    EXPECT_EQ(SingletonHelper::Registry::Count(), count + 1);

    // The old entry, empty, is passed by; the new object goes with the others, in its own place.
    journal.clear();
    SingletonHelper::Registry::DestroyForTesting();
    EXPECT_EQ(journal, (std::vector<std::string>{"shutdown 9", "shutdown 10", "shutdown 8", "release 10", "release 8"}));
    journal.clear();
}

TEST_F(RegistryTest, RenewingATypeNeverAskedForDoesNothing) {
    const std::size_t count = SingletonHelper::Registry::Count();
    Journalled<11>::RenewForTesting();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(SingletonHelper::Registry::Count(), count);
}

TEST_F(RegistryTest, AConstructorThatThrowsRegistersNothingAndTheNextCallTriesAgain) {
    Journalled<7>::Instance();
    const std::size_t count = SingletonHelper::Registry::Count();
    EXPECT_THROW(Failing::Instance(), std::runtime_error);
    EXPECT_EQ(SingletonHelper::Registry::Count(), count);
    EXPECT_TRUE(Failing::Instance());
    EXPECT_EQ(SingletonHelper::Registry::Count(), count + 1);
    EXPECT_EQ(Failing::attempts, 2);
}

}  // namespace
