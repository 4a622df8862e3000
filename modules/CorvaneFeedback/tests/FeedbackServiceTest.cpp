// The feedback client: the request on the wire and what each answer gives.
#include "FeedbackServiceWrapper.h"
#include "FeedbackTestSupport.h"
#include "PlatformSoap/Soap.h"

namespace FeedbackTests {
namespace {

using CorvaneTestSupport::SoapTestServer;

class FeedbackServiceTest : public FeedbackFixture {};

// The same form object is sent twice, so the second request also shows that changed and cleared
// fields are taken afresh for each send.
TEST_F(FeedbackServiceTest, EveryElementInOrderAndTheAttachmentAlways) {
    FeedbackService::Wrapper form;
    form.Email = L"user@corvane.example";
    // The letter outside ASCII shows the conversion to UTF-8: one wide character here, the two
    // bytes c3 bc in the body below.
    form.UserName = L"J\u00fcrgen";
    form.Description = L"It <stops>";
    form.ProductVersion = L"11.12.945.9202";
    form.Product = 2;
    form.ProblemType = 2;
    server_.Enqueue(Path, Answer("sent-true.xml"));
    ASSERT_TRUE(form.SendFeedback());
    form.AttachmentName = L"logs.zip";
    // The zero byte proves that the content is taken by its length and not as a C string: all four
    // bytes come back in the base64 text UEsAAQ==.
    form.AttachmentContent = {'P', 'K', 0, 1};
    form.Email.clear();
    server_.Enqueue(Path, Answer("sent-true.xml"));
    ASSERT_TRUE(form.SendFeedback());

    const auto requests = server_.Requests(Path);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "POST /feedback.asmx HTTP/1.1");
    // SOAP 1.2 carries the action as a parameter of the content type, where SOAP 1.1 has a header
    // of its own.
    EXPECT_EQ(requests[0].headers.at("content-type"),
              "application/soap+xml; charset=utf-8; action=\"http://tempuri.org/SendFeedback\"");
    // One unbroken text is searched for, so a missing, added or reordered element between Email
    // and Attachment fails the test. The unset attachment must still be there, with an empty name
    // and empty content.
    EXPECT_NE(requests[0].body.find(
                  "<tempuri:SendFeedback><tempuri:feedbackRequest><tempuri:Email>user@corvane.example</tempuri:Email>"
                  "<tempuri:UserName>J\xc3\xbcrgen</tempuri:UserName><tempuri:Description>It &lt;stops&gt;"
                  "</tempuri:Description><tempuri:ProductVersion>11.12.945.9202</tempuri:ProductVersion>"
                  "<tempuri:Product>CorvaneHome</tempuri:Product><tempuri:Category>Installation</tempuri:Category>"
                  "<tempuri:Attachment><tempuri:Name/><tempuri:Content></tempuri:Content>"
                  "</tempuri:Attachment></tempuri:feedbackRequest></tempuri:SendFeedback>"),
              std::string::npos)
        << requests[0].body;
    // A cleared field is sent as an empty element, not left out.
    EXPECT_NE(requests[1].body.find("<tempuri:Email/>"), std::string::npos) << requests[1].body;
    EXPECT_NE(requests[1].body.find("<tempuri:Attachment><tempuri:Name>logs.zip</tempuri:Name><tempuri:Content>"
                                    "UEsAAQ==</tempuri:Content></tempuri:Attachment>"),
              std::string::npos)
        << requests[1].body;
    // The form's texts never reach the log.
    for (const auto& line : logger_->Lines()) {
        EXPECT_EQ(line.message.find(L"user@corvane.example"), std::wstring::npos);
        EXPECT_EQ(line.message.find(L"stops"), std::wstring::npos);
    }
}

TEST_F(FeedbackServiceTest, CategoriesAndProductsByTheTables) {
    // Only 2 to 7 have a category of their own. The values on both sides of that range and a
    // negative one fall back to Other.
    const std::pair<int, const char*> categories[] = {
        {2, "Installation"}, {3, "Performance"}, {4, "Email"}, {5, "BlockWebsite"}, {6, "Features"},
        {7, "Browser"},      {0, "Other"},       {1, "Other"}, {8, "Other"},        {-1, "Other"}};
    // 2 to 4 are named products; the neighbours 1 and 5 and a negative number all give
    // CorvaneLite.
    const std::pair<int, const char*> products[] = {{2, "CorvaneHome"}, {3, "CorvanePlus"}, {4, "CorvaneMax"},
                                                    {1, "CorvaneLite"}, {5, "CorvaneLite"}, {-1, "CorvaneLite"}};
    FeedbackService::Wrapper form;
    for (const auto& category : categories) {
        form.ProblemType = category.first;
        server_.Enqueue(Path, Answer("sent-true.xml"));
        // The result is not looked at, since only the request bodies matter here.
        form.SendFeedback();
    }
    form.ProblemType = 0;
    for (const auto& product : products) {
        form.Product = product.first;
        server_.Enqueue(Path, Answer("sent-true.xml"));
        form.SendFeedback();
    }
    const auto requests = server_.Requests(Path);
    // The server keeps the requests in the order they were sent, so the products follow the ten
    // categories: product 3, second in its table, is request 11.
    ASSERT_EQ(requests.size(), std::size(categories) + std::size(products));
    // The closing bracket is part of the searched text, so a longer value that merely begins with
    // the expected name does not match.
    for (std::size_t i = 0; i < std::size(categories); ++i)
        EXPECT_NE(requests[i].body.find(std::string("<tempuri:Category>") + categories[i].second + "<"),
                  std::string::npos)
            << categories[i].first;
    for (std::size_t i = 0; i < std::size(products); ++i)
        EXPECT_NE(
            requests[std::size(categories) + i].body.find(std::string("<tempuri:Product>") + products[i].second + "<"),
            std::string::npos)
            << products[i].first;
}

TEST_F(FeedbackServiceTest, WhatEachAnswerGives) {
    struct Case {
        const char* name;
        SoapTestServer::Answer answer;
        bool sent;
        std::wstring line;  // the line that must be there: at 1000 when sent, at 4000 otherwise
    };
    // A result that is no boolean is logged as a failed call, while 0 and a missing result are
    // logged as a form that was not sent. A fault must bring its own reason into the log.
    const Case cases[] = {
        {"IsSend true", Answer("sent-true.xml"), true, L"send feedback successed"},
        {"IsSend 1", Answer("sent-1.xml"), true, L"send feedback successed"},
        {"SOAP 1.1 with an unknown element", Answer("sent-soap11.xml"), true, L"send feedback successed"},
        {"IsSend 0", Answer("sent-0.xml"), false, L"send feedback failed"},
        {"IsSend yes", Answer("sent-yes.xml"), false, L"service.SendFeedback failed. result="},
        {"no result", Answer("sent-missing.xml"), false, L"send feedback failed"},
        {"fault", Answer("fault12.xml", 500), false, L"Feedback store unavailable"},
        {"HTTP 500", SoapTestServer::Answer{500, {}, "text/plain", ""}, false, L"service.SendFeedback failed."},
    };
    for (const Case& c : cases) {
        // Without this the lines of earlier cases would be counted too, and the expected count of
        // one would not hold.
        logger_->Clear();
        server_.Enqueue(Path, c.answer);
        EXPECT_EQ(FeedbackService::Wrapper().SendFeedback(), c.sent) << c.name;
        EXPECT_EQ(logger_->Count(c.sent ? Logger::LevelDebug : Logger::LevelError, c.line), 1u) << c.name;
    }
    // The settings file is rewritten in the middle of the test, so the next send has to read it
    // again to reach the refusing port.
    Endpoint("http://127.0.0.1:" + std::to_string(SoapTestServer::RefusedPort()) + Path, "");
    // Starts at zero, so the check below passes only if the failed send wrote a code.
    int status = 0;
    EXPECT_FALSE(FeedbackService::Wrapper().SendFeedback(nullptr, &status));
    EXPECT_NE(status, 0);
}

// Uses no fixture, because the fixture would point CORVANE_WEB_SERVICES at a file of its own and
// hide the installed one. An empty problem text means that the settings were read without
// complaint.
TEST(FeedbackSettings, TheBuildGivesAFormWithItsLogsFiveMinutes) {
    const CorvaneTestSupport::ScopedEnvironment built("CORVANE_WEB_SERVICES", CORVANE_INSTALL_DIR "/WebServices.json");
    std::string problem;
    const Platform::Soap::ServiceSettings settings = Platform::Soap::ReadSettings("feedback", &problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(settings.exchangeTimeout, std::chrono::seconds(300));
    EXPECT_EQ(settings.endpoint, "https://feedback.corvane.invalid/feedback.asmx");
}

}  // namespace
}  // namespace FeedbackTests
