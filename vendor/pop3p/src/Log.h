#pragma once

#include <string>

namespace Pop3Proxy {

// The proxy's log: one line per event, to the file of CORVANE_POP3_PROXY_LOG or to standard error. Nothing a
// client sends after USER, PASS, APOP or AUTH is ever written here.
//
// Threads: Write may be called from any thread; lines are written whole under a mutex.
class Log {
  public:
    static void Open(const std::string& file);
    static void Close();
    static void Write(const std::string& line);
};

}  // namespace Pop3Proxy
