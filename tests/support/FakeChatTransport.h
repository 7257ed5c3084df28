#pragma once
// A chat transport for tests, without threads or sockets: the test opens it, feeds it what the
// server says and reads what the client sent. The opening and the closing finish when the test
// says so (or at once, when told to).
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "social/ChatTransport.h"
#include "social/VorrelChat.h"

namespace testsupport {

class FakeChatTransport : public ChatTransport {
public:
    explicit FakeChatTransport(std::string endpoint = {}) : endpoint(std::move(endpoint)) {
        openTask_ = opened_.get_future().share();
        closeTask_ = closed_.get_future().share();
    }

    Task Connect() override {
        ++connects;
        if (openAtOnce) Open();
        return openTask_;
    }
    Task CloseConnection() override {
        ++closes;
        open_ = false;
        if (closeAtOnce) FinishClose();
        return closeTask_;
    }
    void Send(const std::string& message) override { sent.push_back(message); }
    bool IsConnecting() const override { return connects > 0 && !open_ && !failed_; }
    bool IsConnectionOpen() const override { return open_; }
    void SetEnableLogging(bool enabled) override { logging = enabled; }
    bool EnableLogging() const override { return logging; }

    void Open() {
        if (open_ || failed_) return;
        open_ = true;
        opened_.set_value();
    }
    void FailOpen(const std::string& why) {
        failed_ = true;
        opened_.set_exception(std::make_exception_ptr(std::runtime_error(why)));
    }
    void FinishClose() {
        if (closeFinished_) return;
        closeFinished_ = true;
        closed_.set_value();
    }
    // What the server says, in order.
    void Receive(const std::string& message) { receiveQueue_.Enqueue(message); }
    // The sent messages that start with the prefix.
    int SentStartingWith(const std::string& prefix) const {
        int n = 0;
        for (const std::string& m : sent) n += m.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::string endpoint;
    std::vector<std::string> sent;
    int connects = 0;
    int closes = 0;
    bool logging = false;
    bool openAtOnce = true;
    bool closeAtOnce = true;

private:
    std::promise<void> opened_;
    std::promise<void> closed_;
    Task openTask_;
    Task closeTask_;
    bool open_ = false;
    bool failed_ = false;
    bool closeFinished_ = false;
};

// Makes the client build fake transports and keeps each one it made, newest last.
struct FakeChatTransports {
    std::vector<std::shared_ptr<FakeChatTransport>> made;
    bool openAtOnce = true;
    bool closeAtOnce = true;

    void InstallOn(VorrelChat& chat) {
        chat.createTransport = [this](const std::string& endpoint) {
            auto transport = std::make_shared<FakeChatTransport>(endpoint);
            transport->openAtOnce = openAtOnce;
            transport->closeAtOnce = closeAtOnce;
            made.push_back(transport);
            return transport;
        };
    }
    FakeChatTransport& last() { return *made.back(); }
};

}  // namespace testsupport
