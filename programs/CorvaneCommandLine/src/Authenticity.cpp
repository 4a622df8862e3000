/*
 * Writes two reports for the command line: the signature status and publisher of the suite's
 * programs, and the update addresses under the build's definitions server. VerifyAuthenticity
 * takes the folder of the running executable and has VerifyComponent write one line for each
 * program in it. UpdateUrls only joins texts and contacts no server. Neither returns a result, so
 * the printed text alone tells whether a signature was valid.
 */
#include "Logger/Log.h"
#include "PlatformHelpers/DigitalSignatureHelper/Signature.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "Slave.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

#ifndef CORVANE_DEFINITIONS_SERVER
#error "CORVANE_DEFINITIONS_SERVER gives the definitions server's base address"
#endif

namespace CorvaneCommandLine::Slave {

namespace {

// The suite's programs, by the names the product gives them; each is looked for under its file name here.
const wchar_t* const Programs[] = {L"CorvaneService.exe", L"CorvaneDesktop.exe", L"CorvaneTray.exe",
                                   L"CorvaneWscRegistrar.exe"};

void VerifyComponent(Console& console, const boost::filesystem::path& folder, const std::wstring& name) {
    const boost::filesystem::path file = folder / ProcessHelper::ProgramFileName(StringHelper::ToNarrow(name));
    const std::wstring status = DigitalSignatureHelper::Signature::IsTrusted(file) ? L"Valid" : L"Invalid";
    std::wstring publisher;
    // Status and publisher are found separately. A certificate name that can't be read costs only
    // the publisher, shown as "Unknown", and the line is still written with the status found
    // above.
    try {
        publisher = DigitalSignatureHelper::Signature::CertificateName(file);
    } catch (...) {
        publisher = L"Unknown";
    }
    console.Wide(L"Component Name: ")
        .Wide(name)
        .Wide(L". Status: ")
        .Wide(status)
        .Wide(L". Publisher: ")
        .Wide(publisher)
        .EndLine();
}

}  // namespace

void VerifyAuthenticity(Console& console) {
    try {
        const boost::filesystem::path folder = ProcessHelper::Process::ExecutablePath().parent_path();
        // A boost exception that leaves VerifyComponent ends the loop: the programs after it get
        // no line, and the reason is in the log only.
        for (const wchar_t* name : Programs) VerifyComponent(console, folder, name);
    } catch (const boost::exception&) {
        CORVANE_LOG(L"CorvaneCommandLine", Logger::LevelError,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

// The slash is added here, so CORVANE_DEFINITIONS_SERVER has to come without one at its end: a
// base B gives B/av64bit.
void UpdateUrls(Console& console) {
    // The build's address, not the run-time setting: the listing is the same on every machine of one build.
    const std::string base = std::string(CORVANE_DEFINITIONS_SERVER) + "/";
    console.Narrow("Update urls:\n\n");
    console.Narrow("Antimalware Engine:\n");
    console.Narrow(base + "av64bit\n");
    console.Narrow(base + "av32bit\n\n");
    console.Narrow("Antiphishing Engine:\n");
    console.Narrow(base + "antiphishing_sig_v2\n\n");
    console.Narrow(base + "ot-sdk-win-x86_64\n\n");
    console.Narrow(base + "ot-sdk-win-x86\n\n");
    console.Narrow("Antispam Engine:\n");
    console.Narrow(base + "as-thin-sdk-win-x86_64\n");
    console.Narrow(base + "as-thin-sdk-win-x86\n\n");
    console.Narrow("Avc Engine:\n");
    console.Narrow(base + "avc3_exc\n");
    console.Narrow(base + "avc3_sig\n\n");
}

}  // namespace CorvaneCommandLine::Slave
