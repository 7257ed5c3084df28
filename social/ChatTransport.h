#pragma once
// What the chat client needs of the connection that carries its messages: opening and closing it
// as tasks that finish on another thread, queueing a message to send, and a queue of whole
// received messages that the main thread drains without waiting. SocketClient is the game's; a
// test gives the client a transport of its own.
#include <future>
#include <string>

#include "platform/ConcurrentQueue.h"

class ChatTransport {
public:
    // Finishes when the operation is over; get() throws the failure, whose what() says why.
    using Task = std::shared_future<void>;

    ChatTransport() = default;
    ChatTransport(const ChatTransport&) = delete;
    ChatTransport& operator=(const ChatTransport&) = delete;
    virtual ~ChatTransport() = default;

    // Main thread, once. Opens the connection.
    virtual Task Connect() = 0;
    // Main thread. Closes it; both ways stop carrying messages, also when the task fails.
    virtual Task CloseConnection() = 0;
    // Main thread. Queues one whole message and returns at once; never fails because of the socket.
    virtual void Send(const std::string& message) = 0;
    virtual bool IsConnecting() const = 0;
    virtual bool IsConnectionOpen() const = 0;

    virtual void SetEnableLogging(bool enabled) = 0;
    virtual bool EnableLogging() const = 0;

    // Whole text messages received, oldest first. The transport fills it and marks it done when
    // nothing more will come; the main thread takes from it without waiting.
    platform::ConcurrentQueue<std::string>& receiveQueue() { return receiveQueue_; }

protected:
    platform::ConcurrentQueue<std::string> receiveQueue_;
};
