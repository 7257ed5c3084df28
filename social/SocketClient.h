#pragma once
// The world chat's transport: one websocket connection, opened once and closed once. Two threads
// of its own carry the messages: a sender that writes the queued messages to the socket one at a
// time, in the order they were queued, and a receiver that puts every whole text message it reads
// on the receive queue (empty and binary messages are dropped). Both run from construction; they
// end when the connection is closed, when their socket operation fails, or when the transport is
// destroyed (which drops the connection, wakes whatever waits on it and joins them).
//
// The chat client holds it by shared_ptr: a close still under way may outlive the client's
// interest in it.
#include <memory>
#include <string>
#include <thread>

#include "platform/BlockingQueue.h"
#include "platform/WebSocketClient.h"
#include "social/ChatTransport.h"

class SocketClient : public ChatTransport {
public:
    // The closing status sent by CloseConnection: a normal closure.
    static constexpr std::uint16_t NORMAL_CLOSURE = 1000;

    // The endpoint, "ws://host:port[/path]"; nothing is opened yet.
    explicit SocketClient(const std::string& serverURL,
                          platform::WebSocketClient::Options options = platform::WebSocketClient::Options{});
    ~SocketClient() override;

    Task Connect() override;
    Task CloseConnection() override;
    void Send(const std::string& message) override;
    bool IsConnecting() const override;
    bool IsConnectionOpen() const override;
    void SetEnableLogging(bool enabled) override;
    bool EnableLogging() const override;

    // The encoded messages waiting for the sender, oldest first.
    platform::BlockingQueue<std::string>& sendQueue();
    // The received bytes as text: well-formed UTF-8 as it is, anything else empty.
    static std::string StreamToString(const std::string& bytes);

    const std::string& serverUri() const { return serverUri_; }
    // How many of the two loops still run.
    int RunningLoops() const;

protected:
    void Log(const std::string& msg) const;

private:
    struct Shared;

    // One whole message, or "" for none (a socket not open, an empty or binary message).
    // False once the receiver should stop.
    bool Receive(std::string& message);
    void RunReceive();
    void RunSend();

    std::unique_ptr<platform::WebSocketClient> ws_;
    std::string serverUri_;
    // What the connection's callbacks share with the transport; they never hold the transport.
    std::shared_ptr<Shared> shared_;
    std::thread receiveThread_;
    std::thread sendThread_;
};
