#pragma once
// A websocket server on 127.0.0.1 for transport tests, doing what a test tells it: it records the
// text messages each connection sends, sends text in fragments of the test's choosing, empty and
// binary messages, goes silent (reads nothing more, so pings and closing frames go unanswered)
// and closes. It runs on a thread of its own; every wait below gives up after a bound.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class ScriptedWebSocketServer {
public:
    ScriptedWebSocketServer();
    ~ScriptedWebSocketServer();

    std::uint16_t port() const;
    // "ws://127.0.0.1:<port>/".
    std::string url() const;

    // Waits until this many connections have finished their opening handshake.
    bool WaitForConnections(int count, std::chrono::seconds bound = std::chrono::seconds(10)) const;
    // The connections still open.
    int OpenConnections() const;
    bool WaitForOpenConnections(int count, std::chrono::seconds bound = std::chrono::seconds(10)) const;
    // The text messages the connection sent, in order (connections numbered from 0).
    std::vector<std::string> Received(int connection = 0) const;
    bool WaitForReceived(std::size_t count, int connection = 0, std::chrono::seconds bound = std::chrono::seconds(10)) const;

    // On the newest connection: one text message made of these parts, each its own frame.
    void SendFragments(const std::vector<std::string>& parts);
    void SendText(const std::string& text) { SendFragments({text}); }
    void SendBinary(const std::string& bytes);
    // Reads nothing more on any connection: the client's closing frame is never answered.
    void GoSilent();
    // Drops every connection without a closing handshake.
    void DropConnections();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
