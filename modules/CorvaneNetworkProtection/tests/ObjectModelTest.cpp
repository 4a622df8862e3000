// The firewall's value objects: what a new one holds, which sub-objects are shared, and how lists hand their
// references on and back.

#include "ObjectModel.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

namespace {

using namespace CorvaneNetworkProtection;

// A port range that counts its references and says when it is gone, to see what a holder releases.
class CountedPorts : public IPortRange {
  public:
    explicit CountedPorts(bool& gone) : gone_(gone) {}
    ~CountedPorts() override { gone_ = true; }
    void AddRef() override { ++count; }
    void Release() override {
        if (--count == 0) delete this;
    }
    std::uint32_t MinValue() override { return 0; }
    void MinValue(std::uint32_t) override {}
    std::uint32_t MaxValue() override { return 0; }
    void MaxValue(std::uint32_t) override {}
    int count = 0;

  private:
    bool& gone_;
};

TEST(FirewallObjects, NewObjectsHoldTheirStartingValues) {
    const auto rule = Detail::MakeRule();
    EXPECT_EQ(Action::Allow, rule->Action());
    EXPECT_EQ(0u, rule->Protocol());
    EXPECT_EQ(3, rule->IpVersion());
    EXPECT_EQ(3, rule->Direction());
    EXPECT_EQ("", rule->LocalNetwork()->Address());
    EXPECT_TRUE(rule->Process()->Path().empty());
    EXPECT_TRUE(rule->RemoteNetworks().empty() && rule->LocalPorts().empty() && rule->RemotePorts().empty());

    for (const std::string name : {"eth0", ""}) {
        const auto profile = Detail::MakeProfile(name);
        EXPECT_EQ(name, profile->AdapterName());
        EXPECT_EQ(1u, profile->Flags());
        EXPECT_EQ(1, profile->Stealth());
        EXPECT_TRUE(profile->Zones().empty());
    }
    // Values are kept unchecked: what is usable is the conversion's business.
    const auto ports = Detail::MakePortRange();
    ports->MinValue(100);
    ports->MaxValue(10);
    EXPECT_EQ(100u, ports->MinValue());
    EXPECT_EQ(10u, ports->MaxValue());
}

TEST(FirewallObjects, SubObjectsAreSharedNotCopied) {
    const auto rule = Detail::MakeRule();
    const auto first = rule->LocalNetwork();
    EXPECT_EQ(first, rule->LocalNetwork());
    first->Address("10.0.0.1");
    EXPECT_EQ("10.0.0.1", rule->LocalNetwork()->Address());

    const auto ports = Detail::MakePortRange();
    rule->LocalPorts({ports});
    ports->MinValue(80);
    EXPECT_EQ(80u, rule->LocalPorts().front()->MinValue());

    const auto profile = Detail::MakeProfile("eth0");
    profile->Zones({Detail::MakeZone()});
    const auto zone = profile->NewZone();
    EXPECT_EQ(Action::Allow, zone->Action());
    EXPECT_EQ("", zone->Network()->Address());
    EXPECT_EQ(1u, profile->Zones().size()) << "a new zone is not added to the profile";
}

TEST(FirewallObjects, ListsTakeAndGiveBackOneReferenceEach) {
    bool gone = false;
    boost::intrusive_ptr<CountedPorts> ports(new CountedPorts(gone));
    {
        const auto rule = Detail::MakeRule();
        rule->LocalPorts({ports});
        rule->RemotePorts({ports});
        EXPECT_EQ(3, ports->count);
        // The rule's own list given back leaves everything as it was.
        rule->LocalPorts(rule->LocalPorts());
        EXPECT_EQ(3, ports->count);
        ASSERT_EQ(1u, rule->LocalPorts().size());
        rule->RemotePorts({});
        EXPECT_EQ(2, ports->count);
    }
    // The deleted rule released what it held; the caller's reference keeps the range alive.
    EXPECT_EQ(1, ports->count);
    EXPECT_FALSE(gone);
    ports.reset();
    EXPECT_TRUE(gone);
}

}  // namespace
