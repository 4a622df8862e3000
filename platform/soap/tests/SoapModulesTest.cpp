// Two module libraries with web clients of their own, loaded with local symbols into one process as the kernel
// loads its modules: both call, and one keeps calling after the other was unloaded.
#include "CorvaneNotice/IDirector.h"
#include "CorvaneNotice/IParameters.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>

namespace {

using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;
using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;
using namespace std::chrono_literals;

typedef int (*ProbeTitleFunction)(char*, std::size_t);
typedef boost::intrusive_ptr<CorvaneNotice::IParameters> (*CreateParametersFunction)();
typedef boost::intrusive_ptr<CorvaneNotice::IDirector> (*CreateDirectorFunction)(
    boost::intrusive_ptr<CorvaneNotice::IParameters>);

std::string Probe(void* library) {
    const auto probe = reinterpret_cast<ProbeTitleFunction>(::dlsym(library, "ProbeTitle"));
    EXPECT_NE(probe, nullptr);
    char title[64] = {};
    const int error = probe ? probe(title, sizeof title) : -1;
    return error == 0 ? title : "error " + std::to_string(error);
}

TEST(SoapModules, TwoModulesWithWebClientsLoadSideBySideAndOneOutlivesTheOther) {
    SoapTestServer server;
    TemporaryFolder folder;
    const auto settings = folder.Path() / "WebServices.json";
    WriteFile(settings, "{\"probe\": {\"endpoint\": \"" + server.Url("/probe.asmx") +
                            "\"}, \"notices\": {\"endpoint\": \"" + server.Url("/notices.asmx") + "\"}}");
    ::chmod(settings.c_str(), 0600);
    ScopedEnvironment environment("CORVANE_WEB_SERVICES", settings.string());
    ScopedEnvironment data("CORVANE_COMMON_APPDATA", folder.Path().string());

    void* probe = ::dlopen(CORVANE_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << ::dlerror();
    void* notice = ::dlopen(CORVANE_NOTICE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(notice, nullptr) << ::dlerror();

    SoapTestServer::Answer probeAnswer;
    probeAnswer.body = SoapTestServer::Fixture(CORVANE_SOAP_FIXTURES "/soap12-success.xml");
    server.Enqueue("/probe.asmx", probeAnswer);
    EXPECT_EQ(Probe(probe), "Hallo Welt");

    // The notice module through its exports, as the kernel uses it.
    {
        const auto createParameters = reinterpret_cast<CreateParametersFunction>(::dlsym(notice, "CreateParameters"));
        const auto createDirector = reinterpret_cast<CreateDirectorFunction>(::dlsym(notice, "CreateDirector"));
        ASSERT_TRUE(createParameters && createDirector);
        auto director = createDirector(createParameters());
        std::mutex mutex;
        std::condition_variable changed;
        std::wstring title;
        bool none = false;
        director->Signals()->NoticeAvailable([&](boost::intrusive_ptr<CorvaneNotice::INotice> item) {
            std::lock_guard<std::mutex> lock(mutex);
            title = item->Title();
            changed.notify_all();
        });
        director->Signals()->NoNoticeAvailable([&] {
            std::lock_guard<std::mutex> lock(mutex);
            none = true;
            changed.notify_all();
        });
        SoapTestServer::Answer noticeAnswer;
        noticeAnswer.body = SoapTestServer::Fixture(CORVANE_NOTICE_FIXTURES "/notice-soap12.xml");
        server.Enqueue("/notices.asmx", noticeAnswer);
        director->CheckForNotice(2, "de");
        {
            std::unique_lock<std::mutex> lock(mutex);
            EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return !title.empty() || none; }));
        }
        EXPECT_EQ(title, L"Was ist neu");
        director->Stop();
        director->Join();
    }
    ASSERT_EQ(::dlclose(notice), 0);

    server.Enqueue("/probe.asmx", probeAnswer);
    EXPECT_EQ(Probe(probe), "Hallo Welt");
    ASSERT_EQ(::dlclose(probe), 0);
}

}  // namespace
