// The e-mail module's message reader: the pre-scan of its limits, the MIME parse and the model over the text parts,
// then what the module does to a message it delivers (subject tag, footer, written out). A message is bytes a
// sender on the Internet chose.

#include "ExceptionHelper/Exception.h"
#include "Footer.h"
#include "MessageFromBuffer.h"

#include <cstdint>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using CorvaneEmailProtection::MessageFromBuffer;
    try {
        MessageFromBuffer message(reinterpret_cast<const char*>(data), size);
        message.GetSenderAddress();
        message.AppendToSubject("[SPAM] ", message.GetSubjectCharset());
        message.AppendFooter(CorvaneEmailProtection::Footer{"<p>checked</p>", "checked"});
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (sink >= 0) {
            message.WriteTo(sink, "/dev/null");
            ::close(sink);
        }
    } catch (const ExceptionHelper::Exception&) {
        // Beyond the limits or not modelled: the module scans such a message on its raw bytes.
    } catch (const std::exception&) {
    }
    return 0;
}
