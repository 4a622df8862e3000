// The browser view's server, without a browser: who may talk to it, what it serves, the messages it sends and
// takes, and its thread's life with the loop. A plain HTTP and WebSocket client plays the browser.

#include "BrowserViewTestClient.h"
#include "MarkupFrameTestSupport.h"

#include "CorvaneTestSupport/Wait.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/filesystem/operations.hpp>

#include <nlohmann/json.hpp>

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

namespace MarkupFrameTest {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using asio::ip::tcp;
using nlohmann::json;
using namespace std::chrono_literals;

const char* const expectedPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

boost::filesystem::path AddressFile() {
    return boost::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / ("browser-view-" + std::to_string(::getpid()));
}

std::size_t ThreadCount() {
    std::size_t count = 0;
    for (boost::filesystem::directory_iterator entry("/proc/self/task"), end; entry != end; ++entry) ++count;
    return count;
}

// The thread count once it has come down to `expected`, or as it stands after a while: a joined thread can still be
// listed for a moment, since a join returns as the thread's exit clears its id, before the exit is done.
std::size_t ThreadCountSettledAt(std::size_t expected) {
    std::size_t count = 0;
    CorvaneTestSupport::PollUntil(
        [&] {
            count = ThreadCount();
            return count == expected;
        },
        std::chrono::seconds(5));
    return count;
}

// A message without html (the limits a proved socket is sent first when the loop has made no snapshot yet) holds
// nothing.
bool Holds(const json& snapshot, const std::string& text) {
    const auto html = snapshot.find("html");
    return html != snapshot.end() && html->is_string() && html->get<std::string>().find(text) != std::string::npos;
}

// The handle of the element whose start tag holds the text (an id="..." or element-id="..."), else 0.
std::uint64_t HandleOf(const json& snapshot, const std::string& attribute) {
    const std::string html = snapshot["html"].get<std::string>();
    const std::regex tag("<[a-z0-9]+ data-handle=\"([0-9]+)\"[^>]*[ ]" + attribute + "[ />]");
    std::smatch match;
    if (!std::regex_search(html, match, tag)) return 0;
    return std::stoull(match[1].str());
}

class BrowserViewTest : public PageTest {
  protected:
    void SetUp() override {
        ::setenv("CORVANE_BROWSER_VIEW", "127.0.0.1:0", 1);
        ::setenv("CORVANE_BROWSER_VIEW_DIALOG_TIMEOUT", "60", 1);
        PageTest::SetUp();
    }

    void TearDown() override {
        StopLoop();
        window_.reset();
        ::unsetenv("CORVANE_BROWSER_VIEW");
        ::unsetenv("CORVANE_BROWSER_VIEW_DIALOG_TIMEOUT");
        PageTest::TearDown();
    }

    // A new factory that reads the view's settings as they are now.
    void NewFactory() {
        factory_->GetResources()->SetStorage(nullptr);
        factory_ = Library::Instance().NewFactory();
        driver_ = Library::Instance().Driver(factory_);
        factory_->GetResources()->SetStorage(storage_);
    }

    // The main window on Elements.htm, shown, with the loop running on a thread of its own; waits for the
    // address file.
    void StartLoop(bool expectServer = true) {
        OpenWindow();
        RunLoop(expectServer);
    }

    void OpenWindow() {
        window_ = factory_->CreateWindow();
        window_->LoadPage(L"Elements.htm");
        window_->SetEventSink(&view_);
        window_->Show();
    }

    void RunLoop(bool expectServer = true) {
        const intrusive_ptr<IGuiLoop> loop = factory_->GetGuiLoop();
        loopThread_ = std::thread([loop] { loop->Run(); });
        if (!expectServer) return;
        std::istringstream file(CorvaneTestSupport::WaitForLines(AddressFile(), 1, 10s).value_or(std::string()));
        std::getline(file, address_);
        std::smatch match;
        const std::regex form("http://127\\.0\\.0\\.1:([0-9]+)/#token=([0-9a-f]{64})");
        ASSERT_TRUE(std::regex_match(address_, match, form)) << address_;
        port_ = static_cast<std::uint16_t>(std::stoul(match[1].str()));
        token_ = match[2].str();
    }

    void StopLoop() {
        if (!loopThread_.joinable()) return;
        factory_->GetGuiLoop()->Quit();
        loopThread_.join();
    }

    // Runs the work on the loop's thread and waits for it.
    template <class Work>
    auto OnLoop(Work work) -> decltype(work()) {
        auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
        auto result = task->get_future();
        factory_->GetGuiLoop()->Post(DllHelper::Create<FunctionAction>([task] { (*task)(); }));
        return result.get();
    }

    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::unique_ptr<Socket> Connect() { return std::make_unique<Socket>(port_, token_, Origin()); }

    // The events the view heard, once the loop has run what was posted before.
    std::vector<std::string> HeardEvents() {
        return OnLoop([this] { return view_.Take(); });
    }

    RecordingView view_;
    intrusive_ptr<IWindow> window_;
    std::thread loopThread_;
    std::string address_;
    std::uint16_t port_ = 0;
    std::string token_;
};

// The token is no ambient credential: no answer sets a cookie, and no request is let in by one; the files carry
// nothing secret and need no token.
TEST_F(BrowserViewTest, TheTokenTravelsInTheAddressFragmentAndNoAnswerSetsACookie) {
    StartLoop();
    ASSERT_FALSE(HasFailure());

    struct Case {
        std::string target;
        std::string cookie;
        unsigned status;
    } cases[] = {
        {"/", "", 200},
        {"/?token=" + token_, "", 200},
        {"/", "corvane-view=" + token_, 200},
        {"/view/view.js", "", 200},
        {"/view/view.css", "", 200},
        {"/view/missing.js", "", 404},
        {"/favicon.ico", "", 200},
        {"/view/icon.svg", "", 200},
        {"/socket", "corvane-view=" + token_, 404},
    };
    for (const Case& test : cases) {
        const Reply reply = Request(port_, test.target, {{"Cookie", test.cookie}});
        EXPECT_EQ(reply.status, test.status) << test.target << " with " << test.cookie;
        EXPECT_EQ(reply.Header("Set-Cookie"), "") << test.target;
        EXPECT_EQ(reply.response.body().find(token_), std::string::npos) << test.target;
        EXPECT_EQ(reply.Header("Content-Security-Policy"), expectedPolicy) << test.target;
        EXPECT_EQ(reply.Header("X-Content-Type-Options"), "nosniff") << test.target;
        EXPECT_EQ(reply.Header("Referrer-Policy"), "no-referrer") << test.target;
    }

    const Reply page = Request(port_, "/", {});
    const std::string& shell = page.response.body();
    for (const char* id : {"corvane-window", "corvane-header", "corvane-close", "corvane-dialog", "corvane-dialog-path",
                           "corvane-dialog-ok", "corvane-dialog-cancel", "corvane-disconnected"})
        EXPECT_NE(shell.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
    // The only script is the view's own, from a file: the policy allows no other.
    EXPECT_NE(shell.find("<script src=\"/view/view.js\""), std::string::npos);
    EXPECT_EQ(std::regex_search(shell, std::regex("<script[^>]*>[^<]")), false);
    EXPECT_EQ(Request(port_, "/view/view.js", {}).Header("Content-Type").rfind("text/javascript", 0), 0u);
}

TEST_F(BrowserViewTest, ARequestForAnotherHostOrASocketFromAnotherOriginIsRefused) {
    StartLoop();
    ASSERT_FALSE(HasFailure());

    // What a page of another site reaches through a name that resolves to loopback sends as its Host.
    for (const std::string& host : {std::string("localhost:") + std::to_string(port_), std::string("evil.example"),
                                    std::string("127.0.0.1:") + std::to_string(port_ + 1), std::string("127.0.0.1")}) {
        EXPECT_EQ(Request(port_, "/", {{"Host", host}}).status, 421u) << host;
        EXPECT_EQ(Request(port_, "/view/view.js", {{"Host", host}}).status, 421u) << host;
    }

    struct Case {
        std::string origin;
        std::string target;
    } refused[] = {
        {"http://evil.example", "/socket"},
        {"http://localhost:" + std::to_string(port_), "/socket"},
        {"", "/socket"},
        {Origin(), "/elsewhere"},
    };
    for (const Case& test : refused) {
        try {
            Socket socket(port_, token_, test.origin, test.target);
            ADD_FAILURE() << "accepted: " << test.origin << " " << test.target;
        } catch (const beast::system_error& error) {
            EXPECT_EQ(error.code(), websocket::error::upgrade_declined) << test.origin << " " << test.target;
        }
    }
    std::unique_ptr<Socket> socket = Connect();
    EXPECT_TRUE(socket->Next());
}

// A socket from the served origin that does not open with the token gets neither the window nor a hearing, and is
// closed: after a few seconds of silence, or at once for any other first message.
TEST_F(BrowserViewTest, ASocketThatShowsNoTokenReceivesNothingAndIsClosed) {
    StartLoop();
    ASSERT_FALSE(HasFailure());
    std::promise<void> closeRequested;
    boost::signals2::scoped_connection connection =
        OnLoop([&] { return window_->ConnectCloseRequest([&] { closeRequested.set_value(); }); });
    HeardEvents();

    const std::string wrongToken(64, '0');
    const std::vector<std::string> firstMessages = {
        "",
        json{{"type", "hello"}, {"token", wrongToken}}.dump(),
        json{{"type", "hello"}, {"token", token_.substr(1)}}.dump(),
        json{{"type", "hello"}, {"token", 7}}.dump(),
        json{{"type", "hello"}}.dump(),
        json{{"type", "window"}, {"command", "close"}}.dump(),
        json{{"type", "action"}, {"kind", "click"}, {"handle", 1}, {"value", ""}}.dump(),
        json{{"token", token_}}.dump(),
        "hello " + token_,
    };
    for (const std::string& first : firstMessages) {
        Socket socket(port_, "", Origin());
        if (!first.empty()) socket.Send(first);
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_FALSE(socket.Next(20s)) << "a message reached a socket that opened with: " << first;
        EXPECT_TRUE(socket.closed()) << first;
        EXPECT_FALSE(socket.timedOut()) << "still open after 20 s: " << first;
        if (!first.empty()) {
            EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s) << first;
        }
    }
    EXPECT_EQ(closeRequested.get_future().wait_for(0s), std::future_status::timeout);
    EXPECT_EQ(HeardEvents(), std::vector<std::string>());

    // The same socket with the token is heard.
    std::unique_ptr<Socket> socket = Connect();
    EXPECT_TRUE(socket->Next());
}

// Another local user who holds connections open without the token cannot keep the user's page from loading: the
// oldest of them give way, and a socket with the token is not counted among them.
TEST_F(BrowserViewTest, FortyIdleConnectionsWithoutTheTokenDoNotStopAPageLoad) {
    StartLoop();
    ASSERT_FALSE(HasFailure());
    asio::io_context context;
    std::vector<std::unique_ptr<tcp::socket>> idle;
    for (int count = 0; count < 40; ++count) {
        idle.push_back(std::make_unique<tcp::socket>(context));
        idle.back()->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
    }
    std::vector<std::unique_ptr<Socket>> silentSockets;
    for (int count = 0; count < 4; ++count) silentSockets.push_back(std::make_unique<Socket>(port_, "", Origin()));

    for (const char* target : {"/", "/view/view.js", "/view/view.css"})
        EXPECT_EQ(Request(port_, target, {}).status, 200u) << target;
    std::unique_ptr<Socket> socket = Connect();
    EXPECT_TRUE(socket->NextOfType("snapshot"));
    // More idle connections after the page's socket proved itself do not drop it.
    for (int count = 0; count < 40; ++count) {
        idle.push_back(std::make_unique<tcp::socket>(context));
        idle.back()->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
    }
    EXPECT_EQ(Request(port_, "/", {}).status, 200u);
    const intrusive_ptr<IElement> title = OnLoop([this] { return window_->FindElement(L"#title"); });
    OnLoop([&] { title->SetAttribute("marker", L"after-the-flood"); });
    EXPECT_TRUE(socket->NextSnapshot([](const json& snapshot) { return Holds(snapshot, "after-the-flood"); }));
}

TEST_F(BrowserViewTest, AMinimizedWindowIsRestoredFromTheBrowserThroughTheModel) {
    StartLoop();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<Socket> socket = Connect();
    ASSERT_TRUE(socket->Next());
    OnLoop([this] { window_->Minimize(); });
    EXPECT_TRUE(socket->NextSnapshot(
        [](const json& snapshot) { return snapshot["window"]["minimized"] == true && snapshot["shown"] == false; }));
    socket->Send(json{{"type", "window"}, {"command", "restore"}});
    EXPECT_TRUE(socket->NextSnapshot(
        [](const json& snapshot) { return snapshot["window"]["minimized"] == false && snapshot["shown"] == true; }));
}

TEST_F(BrowserViewTest, TheServerListensOnLoopbackOnlyAndNamesItsAddressInAFileOnlyItsUserReads) {
    StartLoop();
    ASSERT_FALSE(HasFailure());

    struct stat status {};
    ASSERT_EQ(::stat(AddressFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    std::ifstream file(AddressFile().string());
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, address_ + "\n");

    // Every address of the machine other than loopback refuses the port.
    ifaddrs* addresses = nullptr;
    ASSERT_EQ(::getifaddrs(&addresses), 0);
    std::size_t tried = 0;
    for (ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        const asio::ip::address_v4 address(ntohl(inet->sin_addr.s_addr));
        if (address.is_loopback()) continue;
        asio::io_context context;
        tcp::socket socket(context);
        beast::error_code error;
        socket.connect(tcp::endpoint(address, port_), error);
        EXPECT_TRUE(error) << address.to_string() << " accepted a connection";
        ++tried;
    }
    ::freeifaddrs(addresses);
    if (tried == 0) std::cerr << "no address other than loopback to try\n";

    StopLoop();
    EXPECT_FALSE(boost::filesystem::exists(AddressFile()));
}

TEST_F(BrowserViewTest, ASettingThatNamesNoLoopbackAddressAndPortStartsNoServer) {
    for (const char* setting : {"0.0.0.0:0", "192.0.2.1:0", "localhost:0", "127.0.0.1", "127.0.0.1:65536",
                                "127.0.0.1:-1", "[::]:0", "127.0.0.1:0x10"}) {
        ::setenv("CORVANE_BROWSER_VIEW", setting, 1);
        NewFactory();
        StartLoop(false);
        // The loop has started once it runs an action.
        OnLoop([] {});
        EXPECT_FALSE(boost::filesystem::exists(AddressFile())) << setting;
        // With no view, the factory's own responder cancels at once.
        EXPECT_EQ(OnLoop([this] { return window_->ChooseFolder(false); }), boost::filesystem::path()) << setting;
        StopLoop();
        window_.reset();
    }
}

TEST_F(BrowserViewTest, FilesAreServedByNameFromTheSkinAndTheViewOnly) {
    // The skin would serve these names if asked: the server must not ask.
    storage_->Put(L"Desktop.css", "body { color: black; }");
    storage_->Put(L"images/logo.png", "PNG");
    storage_->Put(L"../secret", "secret");
    storage_->Put(L"/etc/passwd", "secret");
    storage_->Put(L"a\\b", "secret");
    storage_->Put(L"images/../Desktop.css", "secret");
    StartLoop();
    ASSERT_FALSE(HasFailure());

    const Reply css = Request(port_, "/skin/Desktop.css", {});
    EXPECT_EQ(css.status, 200u);
    EXPECT_EQ(css.response.body(), "body { color: black; }");
    EXPECT_EQ(css.Header("Content-Type"), "text/css; charset=utf-8");
    EXPECT_EQ(Request(port_, "/skin/images/logo.png", {}).response.body(), "PNG");
    EXPECT_EQ(Request(port_, "/skin/Missing.css", {}).status, 404u);

    for (const char* target : {"/skin/../secret", "/skin/%2e%2e/secret", "/skin/%2E%2E%2Fsecret", "/skin//etc/passwd",
                               "/skin/%2Fetc%2Fpasswd", "/skin/a%5Cb", "/skin/a\\b", "/skin/Desktop.css%00.png",
                               "/skin/images/../Desktop.css", "/skin/images/%2e%2e/Desktop.css", "/skin/", "/skin/%zz",
                               "/view/../skin/Desktop.css", "/secret"}) {
        const Reply reply = Request(port_, target, {});
        EXPECT_NE(reply.status, 200u) << target;
        EXPECT_EQ(reply.response.body().find("secret"), std::string::npos) << target;
    }
    // A request body larger than any the view takes.
    EXPECT_EQ(Request(port_, "/", {}, std::string(64 * 1024, 'x'), http::verb::post).status, 413u);
}

TEST_F(BrowserViewTest, ANewSocketGetsTheCurrentWindowAndOneSnapshotForAHundredChangesInOneLoopTurn) {
    StartLoop();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<Socket> socket = Connect();
    const std::optional<json> first =
        socket->NextSnapshot([](const json& snapshot) { return Holds(snapshot, "id=\"close\""); });
    ASSERT_TRUE(first);
    EXPECT_TRUE((*first)["shown"].get<bool>());
    EXPECT_EQ((*first)["window"]["title"], "Elements");
    EXPECT_EQ((*first)["window"]["iconModule"], "0x0");

    const intrusive_ptr<IElement> title = OnLoop([this] { return window_->FindElement(L"#title"); });
    OnLoop([&] {
        for (int step = 0; step < 100; ++step) title->SetAttribute("step", W(std::to_string(step)));
    });
    std::vector<json> snapshots;
    for (;;) {
        std::optional<json> message = socket->Next();
        ASSERT_TRUE(message) << "no snapshot of the last step";
        if ((*message)["type"] != "snapshot") continue;
        snapshots.push_back(*message);
        if (Holds(*message, "step=\"99\"")) break;
    }
    EXPECT_EQ(snapshots.size(), 1u);

    // A second socket starts from the window as it is now.
    std::unique_ptr<Socket> later = Connect();
    const std::optional<json> current = later->Next();
    ASSERT_TRUE(current);
    EXPECT_EQ((*current)["type"], "snapshot");
    EXPECT_TRUE(Holds(*current, "step=\"99\""));
    EXPECT_EQ((*current)["version"], snapshots.back()["version"]);

    // The header's state comes with the window.
    OnLoop([this] {
        window_->SetIcon(reinterpret_cast<void*>(0xbeef), 1003);
        window_->BringToFront();
    });
    const std::optional<json> header =
        socket->NextSnapshot([](const json& snapshot) { return snapshot["window"]["iconId"] == 1003; });
    ASSERT_TRUE(header);
    EXPECT_EQ((*header)["window"]["iconModule"], "0xbeef");
    EXPECT_GE((*header)["window"]["frontOrder"].get<std::uint64_t>(), 1u);
}

TEST_F(BrowserViewTest, AChangeMadeThroughTheTestDriverIsSentToo) {
    // Made before the loop runs: the first snapshot has it.
    OpenWindow();
    driver_->RunUntilIdle();
    EXPECT_TRUE(driver_->Type(window_->FindElement(L"#name"), L"typed before the loop"));
    RunLoop();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<Socket> socket = Connect();
    // The loop may not have made its first snapshot when the socket proves itself: the limits come first then.
    const std::optional<json> first = socket->NextOfType("snapshot");
    ASSERT_TRUE(first);
    EXPECT_TRUE(Holds(*first, "value=\"typed before the loop\"")) << first->dump();

    // Made from the test's thread while the program's thread runs the loop.
    const intrusive_ptr<IElement> name = OnLoop([this] { return window_->FindElement(L"#name"); });
    HeardEvents();
    EXPECT_TRUE(driver_->Type(name, L"typed by the driver"));
    EXPECT_TRUE(
        socket->NextSnapshot([](const json& snapshot) { return Holds(snapshot, "value=\"typed by the driver\""); }));
    EXPECT_EQ(HeardEvents(), (std::vector<std::string>{"InputChanged #name typed by the driver"}));
}

TEST_F(BrowserViewTest, NothingIsSentOnceTheLoopEndedAndTheServersThreadIsJoined) {
    const std::size_t threadsBefore = ThreadCount();
    StartLoop();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<Socket> socket = Connect();
    ASSERT_TRUE(socket->Next());

    StopLoop();
    EXPECT_EQ(ThreadCountSettledAt(threadsBefore), threadsBefore);
    // Changes now reach no browser: the socket is closed, and no new one is taken. What the loop sent before its
    // end (the window's snapshot once its page finished loading) may still be read on a slow machine.
    const intrusive_ptr<IElement> name = window_->FindElement(L"#name");
    EXPECT_TRUE(driver_->Type(name, L"after the end"));
    while (const std::optional<json> late = socket->Next(2s))
        EXPECT_EQ(late->value("html", std::string()).find("after the end"), std::string::npos) << late->dump();
    EXPECT_TRUE(socket->closed());
    EXPECT_FALSE(socket->timedOut());
    EXPECT_THROW(Connect(), beast::system_error);
    view_.Take();
}

// A socket that showed the token is told what one message may carry, and takes that much: a text as long as a page's
// longest field takes, written as JSON, reaches the model whole. A larger message closes the socket.
TEST_F(BrowserViewTest, AnOversizedMessageClosesTheSocketAndMalformedOnesAreIgnored) {
    StartLoop();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<Socket> socket = Connect();
    // The window and what a message may carry, in whichever order the socket got them.
    std::optional<json> drawn, limits;
    while (!drawn || !limits) {
        std::optional<json> message = socket->Next();
        ASSERT_TRUE(message) << (drawn ? "no limits" : "no window");
        if ((*message)["type"] == "limits") limits = message;
        if ((*message)["type"] == "snapshot" && Holds(*message, "id=\"name\"")) drawn = message;
    }
    EXPECT_EQ((*limits)["messageBytes"], 1024 * 1024);
    HeardEvents();
    // 65,536 characters each written \u0001 in JSON: 384 KiB.
    const std::string typed(65536, '\x01');
    socket->Send(
        json{{"type", "action"}, {"kind", "input"}, {"handle", HandleOf(*drawn, "id=\"name\"")}, {"value", typed}});
    const intrusive_ptr<IElement> name = OnLoop([this] { return window_->FindElement(L"#name"); });
    std::wstring value;
    CorvaneTestSupport::PollUntil(
        [&] {
            value = OnLoop([&] { return name->GetValue(); });
            return value.size() == typed.size();
        },
        10s);
    EXPECT_EQ(value, std::wstring(typed.size(), L'\x01'));
    HeardEvents();

    // Up to the limit, what the server cannot use is ignored and the socket stays.
    for (const std::string& text :
         {std::string("not json"), std::string("[1,2]"), std::string("{\"type\":7}"),
          std::string("{\"type\":\"unknown\"}"), std::string("{\"type\":\"action\",\"kind\":\"click\",\"handle\":-1}"),
          std::string("{\"type\":\"action\",\"kind\":\"explode\",\"handle\":1}"),
          std::string("{\"type\":\"dialog\",\"id\":1,\"path\":5}"),
          json{{"type", "window"}, {"command", "none"}, {"pad", std::string(60 * 1024, 'x')}}.dump()})
        socket->Send(text);
    const intrusive_ptr<IElement> title = OnLoop([this] { return window_->FindElement(L"#title"); });
    OnLoop([&] { title->SetAttribute("marker", L"still-open"); });
    EXPECT_TRUE(socket->NextSnapshot([](const json& snapshot) { return Holds(snapshot, "still-open"); }));

    socket->Send(json{{"type", "window"}, {"command", "none"}, {"pad", std::string(1024 * 1024, 'x')}}.dump());
    while (socket->Next(5s)) {
    }
    EXPECT_TRUE(socket->closed());
    EXPECT_FALSE(socket->timedOut());
    EXPECT_EQ(HeardEvents(), std::vector<std::string>());
}

TEST_F(BrowserViewTest, ActionsFromTheSocketRunInTheModelAndThoseOnHiddenOrDisabledElementsDoNothing) {
    StartLoop();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<Socket> socket = Connect();
    const std::optional<json> snapshot =
        socket->NextSnapshot([](const json& snapshot) { return Holds(snapshot, "id=\"close\""); });
    ASSERT_TRUE(snapshot);
    HeardEvents();

    const auto handle = [&](const std::string& attribute) {
        const std::uint64_t found = HandleOf(*snapshot, attribute);
        EXPECT_NE(found, 0u) << attribute;
        return found;
    };
    struct Case {
        const char* kind;
        std::string attribute;
        const char* value;
        std::vector<std::string> heard;
    } cases[] = {
        // A row has its check mark by the time its click is heard; a check box is heard before it toggles.
        {"click", "element-id=\"1\"", "", {"ButtonClick tr@1 checked"}},
        {"click", "id=\"agree\"", "", {"ButtonClick #agree"}},
        {"click", "id=\"close\"", "", {"ButtonClick #close"}},
        {"select", "id=\"period\"", "7", {"SelectStateChanged #period 7"}},
        {"input", "id=\"name\"", "typed", {"InputChanged #name typed"}},
        {"menu", "id=\"menu-fix\"", "", {"MenuItemClick #menu-fix"}},
        {"datetime", "id=\"scan-time\"", "2025-06-01T08:15:00", {"InputChanged #scan-time 2025-06-01T08:15:00"}},
        // Hidden, inside a disabled element, no such option, no element at all.
        {"click", "id=\"second\"", "", {}},
        {"click", "id=\"inside-disabled\"", "", {}},
        {"select", "id=\"period\"", "12345", {}},
        {"click", "", "", {}},
    };
    const std::uint64_t sentinel = handle("id=\"title\"");
    for (const Case& test : cases) {
        const std::uint64_t target = test.attribute.empty() ? 999999999 : handle(test.attribute);
        socket->Send(json{{"type", "action"}, {"kind", test.kind}, {"handle", target}, {"value", test.value}});
        // The server posts the socket's actions in order: once the title's click is heard, the case's was run.
        socket->Send(json{{"type", "action"}, {"kind", "click"}, {"handle", sentinel}, {"value", ""}});
        std::vector<std::string> heard;
        CorvaneTestSupport::PollUntil(
            [&] {
                for (std::string& event : HeardEvents()) heard.push_back(std::move(event));
                return std::find(heard.begin(), heard.end(), "ButtonClick #title") != heard.end();
            },
            10s);
        ASSERT_FALSE(heard.empty()) << test.kind << " " << test.attribute;
        EXPECT_EQ(heard.back(), "ButtonClick #title");
        heard.pop_back();
        EXPECT_EQ(heard, test.heard) << test.kind << " " << test.attribute;
    }
    const std::optional<json> toggled = socket->NextSnapshot([](const json& snapshot) {
        return std::regex_search(snapshot["html"].get<std::string>(),
                                 std::regex("id=\"agree\"[^>]*checked=\"checked\""));
    });
    EXPECT_TRUE(toggled);

    // The window's close button is the user's close request.
    std::promise<void> closeRequested;
    boost::signals2::scoped_connection connection =
        OnLoop([&] { return window_->ConnectCloseRequest([&] { closeRequested.set_value(); }); });
    socket->Send(json{{"type", "window"}, {"command", "close"}});
    EXPECT_EQ(closeRequested.get_future().wait_for(10s), std::future_status::ready);
}

TEST_F(BrowserViewTest, ADialogIsAskedInTheBrowserAndCancelledWhenNoOneAnswers) {
    StartLoop();
    ASSERT_FALSE(HasFailure());
    const auto ask = [this](std::function<boost::filesystem::path(IWindow&)> dialog) {
        return std::async(std::launch::async, [this, dialog] { return OnLoop([&] { return dialog(*window_); }); });
    };
    const auto folder = [](IWindow& window) { return window.ChooseFolder(true); };

    // No browser: cancelled at once, not after the minute the dialog would wait.
    auto alone = ask(folder);
    ASSERT_EQ(alone.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(alone.get(), boost::filesystem::path());

    std::unique_ptr<Socket> socket = Connect();
    ASSERT_TRUE(socket->Next());
    // Answered in the prompt, by the browser that saw it; the others' prompts close.
    std::unique_ptr<Socket> other = Connect();
    ASSERT_TRUE(other->Next());
    auto answered =
        ask([](IWindow& window) { return window.ChooseFileToSave(L"Report\0*.xml\0", L"report", L"xml", 0); });
    std::optional<json> question = socket->NextOfType("dialog");
    ASSERT_TRUE(question);
    EXPECT_EQ((*question)["kind"], "save");
    EXPECT_EQ((*question)["proposed"], "report.xml");
    ASSERT_TRUE(other->NextOfType("dialog"));
    socket->Send(json{{"type", "dialog"}, {"id", (*question)["id"].get<std::uint64_t>() + 1}, {"path", "/wrong"}});
    socket->Send(json{{"type", "dialog"}, {"id", (*question)["id"]}, {"path", "/home/user/report.xml"}});
    EXPECT_EQ(answered.get(), boost::filesystem::path("/home/user/report.xml"));
    for (Socket* browser : {socket.get(), other.get()}) {
        const std::optional<json> closed = browser->NextOfType("dialog-closed");
        ASSERT_TRUE(closed);
        EXPECT_EQ((*closed)["id"], (*question)["id"]);
    }

    // Cancel in the prompt.
    auto cancelled = ask([](IWindow& window) { return window.ChooseFileToOpen(L"All\0*.*\0", 0); });
    question = socket->NextOfType("dialog");
    ASSERT_TRUE(question);
    EXPECT_EQ((*question)["kind"], "open");
    socket->Send(json{{"type", "dialog"}, {"id", (*question)["id"]}, {"path", nullptr}});
    EXPECT_EQ(cancelled.get(), boost::filesystem::path());

    // The last browser goes away while the dialog waits.
    other.reset();
    auto dropped = ask(folder);
    ASSERT_TRUE(socket->NextOfType("dialog"));
    socket.reset();
    ASSERT_EQ(dropped.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(dropped.get(), boost::filesystem::path());
}

TEST_F(BrowserViewTest, ADialogNoOneAnswersInTimeIsCancelledAndItsPromptCloses) {
    ::setenv("CORVANE_BROWSER_VIEW_DIALOG_TIMEOUT", "1", 1);
    NewFactory();
    StartLoop();
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<Socket> socket = Connect();
    ASSERT_TRUE(socket->Next());
    auto folder =
        std::async(std::launch::async, [this] { return OnLoop([this] { return window_->ChooseFolder(false); }); });
    const std::optional<json> question = socket->NextOfType("dialog");
    ASSERT_TRUE(question);
    EXPECT_EQ((*question)["kind"], "folder");
    EXPECT_EQ(folder.get(), boost::filesystem::path());
    const std::optional<json> closed = socket->NextOfType("dialog-closed");
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, (json{{"type", "dialog-closed"}, {"id", (*question)["id"]}}));
    // A late answer changes nothing.
    socket->Send(json{{"type", "dialog"}, {"id", (*question)["id"]}, {"path", "/late"}});
}

}  // namespace
}  // namespace MarkupFrameTest
