// Every declared stub of the second share of the interface table's rows against the fake service.

#include "StubTableTestSupport.h"

namespace StubTableTests {

INSTANTIATE_TYPED_TEST_SUITE_P(Part1, StubTableTest, InterfacesOfPart<1>);

}  // namespace StubTableTests
