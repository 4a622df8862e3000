/*
 * Checks how a log line gets the name of its calling function from the compiler's signature text.
 * One half passes signature strings straight to Logger::QualifiedFunctionName; the other compiles
 * real CORVANE_LOG calls in a constructor, a method, a lambda and a free function, and reads the
 * names a RecordingLogger stored. For that second half the LogCallSite fixture puts its logger in
 * the process-wide LoggerHolder before the test body and empties the holder afterwards.
 */
#include "Logger/FunctionName.h"
#include "Logger/Log.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include <string>

namespace LoggerFunctionNameTestNs {

struct IKernel {};

namespace Detail {

// A template, so that g++ describes its members with a placeholder and a "[with I = ...]" list,
// which the logged name must have filled in.
template <class I>
class KernelImpl {
  public:
    KernelImpl() { CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo, L"constructor"); }
    void Start(int, const std::string&) const { CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo, L"start"); }
    // This name contains parentheses itself, so cutting the signature at the first "(" would leave
    // just "operator". The log call sits in a lambda and is still expected under the enclosing
    // operator().
    void operator()() {
        auto report = [] { CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo, L"lambda"); };
        report();
    }
};

}  // namespace Detail

// The return type is several words long, so the name does not simply follow the first space.
unsigned long long FreeFunction(int) {
    CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo, L"free");
    return 0;
}

}  // namespace LoggerFunctionNameTestNs

namespace {

struct FunctionNameCase {
    const char* prettyFunction;
    const char* expected;
};

class QualifiedFunctionName : public ::testing::TestWithParam<FunctionNameCase> {};

// For example, "void T::Wrap<T>::F() [with T = int]" must give "T::Wrap<int>::F": the T between
// angle brackets is filled in, while the T naming a scope stays. In "V = std::pair<int, int>; T =
// Ns::I" the comma belongs to the value and the semicolon ends it. Text without a parameter list
// comes back unchanged.
TEST_P(QualifiedFunctionName, DropsReturnTypeAndParametersAndFillsTemplateParameters) {
    EXPECT_EQ(Logger::QualifiedFunctionName(GetParam().prettyFunction), GetParam().expected);
}

// The shapes g++ gives __PRETTY_FUNCTION__.
INSTANTIATE_TEST_SUITE_P(
    CompilerTexts, QualifiedFunctionName,
    ::testing::Values(
        FunctionNameCase{"int main()", "main"}, FunctionNameCase{"main()::<lambda()>", "main"},
        FunctionNameCase{"Ns::Detail::KernelImpl<I>::KernelImpl() [with I = Ns::IKernel]",
                         "Ns::Detail::KernelImpl<Ns::IKernel>::KernelImpl"},
        FunctionNameCase{"Ns::Detail::KernelImpl<I>::~KernelImpl() [with I = Ns::IKernel]",
                         "Ns::Detail::KernelImpl<Ns::IKernel>::~KernelImpl"},
        FunctionNameCase{"void Ns::Detail::KernelImpl<I>::Start(int, const std::string&) const [with I = Ns::IKernel; "
                         "std::string = std::__cxx11::basic_string<char>]",
                         "Ns::Detail::KernelImpl<Ns::IKernel>::Start"},
        FunctionNameCase{"std::map<int, U> Ns::Detail::KernelImpl<I>::Get(U) [with U = double; I = Ns::IKernel]",
                         "Ns::Detail::KernelImpl<Ns::IKernel>::Get"},
        FunctionNameCase{"void Outer<T>::Inner<U, V>::F() [with U = int; V = std::pair<int, int>; T = Ns::I]",
                         "Outer<Ns::I>::Inner<int, std::pair<int, int>>::F"},
        FunctionNameCase{"void T::Wrap<T>::F() [with T = int]", "T::Wrap<int>::F"},
        FunctionNameCase{"void Ns::Fixed<N>::Run() [with int N = 3]", "Ns::Fixed<3>::Run"},
        FunctionNameCase{"Ns::Detail::KernelImpl<Ns::IKernel>::Start(int, const std::string&) const::<lambda(int)>",
                         "Ns::Detail::KernelImpl<Ns::IKernel>::Start"},
        FunctionNameCase{"bool Ns::Detail::KernelImpl<I>::operator<(const Ns::Detail::KernelImpl<I>&) const [with I = "
                         "Ns::IKernel]",
                         "Ns::Detail::KernelImpl<Ns::IKernel>::operator<"},
        FunctionNameCase{"Ns::X& Ns::X::operator<<(int)", "Ns::X::operator<<"},
        FunctionNameCase{"bool Ns::X::operator>(const Ns::X&) const", "Ns::X::operator>"},
        FunctionNameCase{"bool Ns::X::operator->()", "Ns::X::operator->"},
        FunctionNameCase{"void Ns::X::operator()()", "Ns::X::operator()"},
        FunctionNameCase{"Ns::X::operator bool() const", "Ns::X::operator bool"},
        FunctionNameCase{"Ns::X::operator std::vector<int>() const", "Ns::X::operator std::vector<int>"},
        FunctionNameCase{"void Ns::{anonymous}::Anonymous()", "Ns::{anonymous}::Anonymous"},
        FunctionNameCase{"static long long unsigned int Ns::Plain::F(std::vector<int>)", "Ns::Plain::F"},
        FunctionNameCase{"void Ns::operatorName()", "Ns::operatorName"},
        FunctionNameCase{"not a signature", "not a signature"}, FunctionNameCase{"", ""}));

class LogCallSite : public ::testing::Test {
  protected:
    void SetUp() override { Logger::LoggerHolder::Instance().Set(logger_); }
    // The holder outlives the fixture, so it is emptied here for whichever test runs next.
    void TearDown() override { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }

    std::vector<std::string> Functions() const {
        std::vector<std::string> functions;
        for (const auto& line : logger_->Lines()) functions.push_back(line.function);
        return functions;
    }

    // gtest builds a new fixture for each test, so no lines carry over. This member also keeps the
    // logger alive, because the holder does not own it.
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

TEST_F(LogCallSite, NamesTheCallingFunctionAsTheCompilerSeesIt) {
    // The constructor logs the first expected line, so the object is created here, after SetUp. As
    // a fixture member it would be built before the logger was installed and that line would be
    // lost.
    LoggerFunctionNameTestNs::Detail::KernelImpl<LoggerFunctionNameTestNs::IKernel> kernel;
    kernel.Start(1, "x");
    kernel();
    LoggerFunctionNameTestNs::FreeFunction(1);

    const std::string kernelImpl = "LoggerFunctionNameTestNs::Detail::KernelImpl<LoggerFunctionNameTestNs::IKernel>";
    // Comparing the whole vector checks the order of the calls and also that no call logged twice.
    EXPECT_EQ(Functions(),
              (std::vector<std::string>{kernelImpl + "::KernelImpl", kernelImpl + "::Start",
                                        kernelImpl + "::operator()", "LoggerFunctionNameTestNs::FreeFunction"}));
}

}  // namespace
