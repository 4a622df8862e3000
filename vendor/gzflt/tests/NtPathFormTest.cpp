#include "FanotifySource.h"
#include "NTPath.h"

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace Gzflt {
namespace {

// The NT path the library reports for a timed-out file turns back into the file's own path through the module's
// conversion, on the machine's real mount table.
TEST(NtPathFormTest, TheLibrarysFormOfARealDescriptorConvertsBack) {
    CorvaneTestSupport::TemporaryFolder folder;
    const boost::filesystem::path file = boost::filesystem::canonical(folder.Path()) / "named file";
    std::ofstream(file.string()) << "x";
    Event event;
    event.descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(event.descriptor, 0);
    FanotifySource source;
    const std::string ntPath = source.NtPath(event);
    EXPECT_EQ(ntPath.rfind("/dev/block/", 0), 0u) << ntPath;
    EXPECT_EQ(CorvaneRealTimeProtection::NTPath::ConvertNTtoWin32(StringHelper::ToWide(ntPath)),
              StringHelper::ToWide(file.string()))
        << ntPath;
    ::close(event.descriptor);
}

}  // namespace
}  // namespace Gzflt
