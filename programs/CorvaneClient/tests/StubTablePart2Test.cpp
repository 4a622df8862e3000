// Every declared stub of the third share of the interface table's rows against the fake service.

#include "StubTableTestSupport.h"

namespace StubTableTests {

INSTANTIATE_TYPED_TEST_SUITE_P(Part2, StubTableTest, InterfacesOfPart<2>);

}  // namespace StubTableTests
