#include "UpdateServices.h"

#include "Logger/Log.h"

#include <boost/make_shared.hpp>

namespace CorvaneApplicationUpdater {
namespace Detail {

namespace {

const wchar_t* const Component = L"UpdateService";

// Until the module has its web-service clients every call fails, and says so: the check then ends as for a
// service that cannot be reached, and nothing is offered.
class UnreachableServices : public UpdateServices {
  public:
    bool GetComponents(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                       std::vector<ServerComponent>&) const override {
        return Fail("GetComponents");
    }
    bool GetVersionInfo(std::wstring&) const override { return Fail("GetVersionInfo"); }
    bool ForceUpdate(const std::wstring&, const std::wstring&, bool&) const override { return Fail("ForceUpdate"); }

  private:
    static bool Fail(const char* call) {
        CORVANE_LOG(Component, Logger::LevelError, call << L" failed: this build has no update service client");
        return false;
    }
};

}  // namespace

boost::shared_ptr<const UpdateServices> UpdateServices::Web(std::shared_ptr<Platform::Soap::Canceller>) {
    return boost::make_shared<UnreachableServices>();
}

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
