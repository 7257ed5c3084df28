#include "social/SocketClient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "engine/Log.h"
#include "platform/Utf8.h"

namespace {

using platform::WebSocketClient;

// How long an idle loop waits before it tries again.
constexpr std::chrono::milliseconds IDLE_PAUSE{50};

const std::string AUTH_PREFIX = "A.";

}  // namespace

struct SocketClient::Shared {
    platform::BlockingQueue<std::string> sendQueue;
    std::atomic<bool> logging{false};
    // Set once the loops are to end (closed, or the transport is going).
    std::atomic<bool> stopping{false};
    // Set when a close began: the loops' failures after it are the close's, not errors.
    std::atomic<bool> closing{false};
    std::atomic<int> runningLoops{0};
    std::mutex pauseMutex;
    std::condition_variable wake;
    // Counts the changes a paused loop waits for (the socket opened or failed).
    std::uint64_t changes = 0;

    void Log(const std::string& msg) const {
        if (logging) engine::Log::Info("VorrelChat WebSocket: " + msg);
    }
    // Waits the idle pause, or less when something changed.
    void Pause() {
        std::unique_lock lock(pauseMutex);
        const std::uint64_t seen = changes;
        wake.wait_for(lock, IDLE_PAUSE, [this, seen] { return stopping.load() || changes != seen; });
    }
    void Stop() {
        {
            std::lock_guard lock(pauseMutex);
            stopping = true;
        }
        sendQueue.CompleteAdding();
        wake.notify_all();
    }
    void Wake() {
        {
            std::lock_guard lock(pauseMutex);
            ++changes;
        }
        wake.notify_all();
    }
};

SocketClient::SocketClient(const std::string& serverURL, WebSocketClient::Options options)
    : ws_(std::make_unique<WebSocketClient>(options)), serverUri_(serverURL), shared_(std::make_shared<Shared>()) {
    shared_->runningLoops = 2;
    receiveThread_ = std::thread([this] { RunReceive(); });
    sendThread_ = std::thread([this] { RunSend(); });
}

SocketClient::~SocketClient() {
    shared_->closing = true;
    shared_->Stop();
    // Wakes a receive or a send that waits on the socket.
    ws_->Abort();
    receiveThread_.join();
    sendThread_.join();
}

ChatTransport::Task SocketClient::Connect() {
    Log("Connecting to: " + serverUri_);
    auto opened = std::make_shared<std::promise<void>>();
    Task task = opened->get_future().share();
    // The callback runs on the connection's thread, so it holds what it needs, never this.
    std::shared_ptr<Shared> shared = shared_;
    ws_->Open(serverUri_, [opened, shared](const std::string& error) {
        shared->Log(std::string("Connect status: ") + (error.empty() ? "OPEN" : "ABORTED (" + error + ")"));
        if (error.empty()) {
            opened->set_value();
        } else {
            opened->set_exception(std::make_exception_ptr(std::runtime_error(error)));
        }
        shared->Wake();
    });
    return task;
}

ChatTransport::Task SocketClient::CloseConnection() {
    shared_->closing = true;
    auto closed = std::make_shared<std::promise<void>>();
    Task task = closed->get_future().share();
    std::shared_ptr<Shared> shared = shared_;
    ws_->Close(NORMAL_CLOSURE, "", [closed, shared](const std::string& error) {
        // Over either way: nothing more goes out or comes in.
        shared->Stop();
        if (error.empty()) {
            closed->set_value();
        } else {
            closed->set_exception(std::make_exception_ptr(std::runtime_error(error)));
        }
    });
    return task;
}

void SocketClient::Send(const std::string& message) {
    // The authorisation carries the chat token, which no log may show.
    const bool secret = message.compare(0, AUTH_PREFIX.size(), AUTH_PREFIX) == 0;
    Log("Message to queue for send: " + std::to_string(message.size()) +
        ", message: " + (secret ? AUTH_PREFIX + "(the chat token)" : message));
    shared_->sendQueue.Add(message);
}

bool SocketClient::IsConnecting() const { return ws_->state() == WebSocketClient::State::CONNECTING; }
bool SocketClient::IsConnectionOpen() const { return ws_->state() == WebSocketClient::State::OPEN; }
void SocketClient::SetEnableLogging(bool enabled) { shared_->logging = enabled; }
bool SocketClient::EnableLogging() const { return shared_->logging; }
platform::BlockingQueue<std::string>& SocketClient::sendQueue() { return shared_->sendQueue; }

std::string SocketClient::StreamToString(const std::string& bytes) {
    return platform::Utf8::CountCharacters(bytes) ? bytes : std::string();
}

void SocketClient::Log(const std::string& msg) const { shared_->Log(msg); }

int SocketClient::RunningLoops() const { return shared_->runningLoops; }

bool SocketClient::Receive(std::string& message) {
    message.clear();
    const WebSocketClient::State state = ws_->state();
    if (state == WebSocketClient::State::NONE || state == WebSocketClient::State::CONNECTING) return true;
    if (state != WebSocketClient::State::OPEN && state != WebSocketClient::State::CLOSE_SENT) return false;
    WebSocketClient::Message received;
    const std::string error = ws_->Receive(received);
    if (!error.empty()) {
        if (shared_->closing || shared_->stopping) return false;
        if (error == "closed") {
            Log("The server closed the connection.");
        } else {
            engine::Log::Error("VorrelChat WebSocket: Receiving failed: " + error);
        }
        return false;
    }
    if (received.type == WebSocketClient::MessageType::TEXT) message = StreamToString(received.data);
    return true;
}

void SocketClient::RunReceive() {
    Log("WebSocket Message Receiver looping.");
    std::string message;
    while (!shared_->stopping && Receive(message)) {
        if (message.empty()) {
            shared_->Pause();
        } else {
            receiveQueue_.Enqueue(std::move(message));
        }
    }
    receiveQueue_.MarkProducerDone();
    --shared_->runningLoops;
}

void SocketClient::RunSend() {
    struct Ended {
        Shared& shared;
        ~Ended() { --shared.runningLoops; }
    } ended{*shared_};
    Log("WebSocket Message Sender looping.");
    while (std::optional<std::string> block = shared_->sendQueue.Take()) {
        // A message queued before the socket opened waits for the opening to end.
        while (!shared_->stopping && (ws_->state() == WebSocketClient::State::NONE ||
                                      ws_->state() == WebSocketClient::State::CONNECTING)) {
            shared_->Pause();
        }
        if (shared_->stopping) return;
        const std::string error = ws_->SendText(*block);
        if (!error.empty()) {
            if (shared_->closing || shared_->stopping) return;
            // The server closed the connection (a restart, say): the receiver has said so.
            if (ws_->state() == WebSocketClient::State::CLOSED) {
                Log("The connection is closed; the sender stops.");
            } else {
                engine::Log::Error("VorrelChat WebSocket: Sending failed: " + error);
            }
            return;
        }
    }
}
