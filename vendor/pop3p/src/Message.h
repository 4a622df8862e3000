#pragma once

#include "VendorSdk/Pop3Proxy.h"

#include <string>

namespace Pop3Proxy {

class MessageStore;

// The message a session offers to the callback: its body from the session's store, and SetBody, which copies
// the caller's file or bytes into the store before it returns, so the caller may remove its file at once.
//
// Threads: used by the one worker that runs the callback for it.
class Message final : public BdpIMessage {
  public:
    explicit Message(MessageStore& store) : store_(store) {}
    ~Message() = default;

    _BdpStatus GetBody(BdpMessageBody* body) override;
    _BdpStatus SetBody(const BdpMessageBody* body) override;

    bool Replaced() const { return replaced_; }

  private:
    MessageStore& store_;
    std::u16string path_;
    bool replaced_ = false;
};

}  // namespace Pop3Proxy
