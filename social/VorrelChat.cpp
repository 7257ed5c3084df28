/*
 * Runs the client side of the world chat: it opens a transport, authorises with a token, sends
 * dot-separated requests and turns the server's messages into events. Update drives it each frame,
 * first draining the transport's receive queue through HandleReceived and then checking the
 * time-outs. Connecting and closing are routines that wait on the transport's tasks across frames.
 * The state machine, the back-off counter and the time of the last send are shared by both paths,
 * and they decide when to ping, when to give up and when to close. Replacing or clearing client is
 * what cuts off an old connection.
 */
#include "social/VorrelChat.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/ChatWire.h"
#include "platform/Quit.h"
#include "social/SocketClient.h"

namespace {

using ConnectionState = VorrelChat::ConnectionState;
using AuthCode = VorrelChat::AuthEventArgs::ResponseCode;
using platform::ChatWire;

// A malformed message: dropped with this reason in the log.
struct BadMessage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole field has to parse as an int. The throw is caught in HandleReceived, so a bad number
// drops that one message and leaves the connection up.
int Code(const std::string& field, const char* what) {
    const std::optional<int> code = ChatWire::ParseInt(field);
    if (!code) throw BadMessage(std::string("the ") + what + " is not a number: " + field);
    return *code;
}

// Checks a minimum, not an exact count. Call it before indexing into the fields, since nothing
// after it tests the size again.
void RequireFields(const std::vector<std::string>& fields, std::size_t count, const char* kind) {
    if (fields.size() < count) throw BadMessage(std::string("a ") + kind + " message with too few fields");
}

// The member's name, or the number where none exists.
std::string AuthCodeName(int code) {
    switch (code) {
        case 0: return "SUCCESS";
        case 1: return "EXCEPTION";
        case 2: return "INVALID_SIGNATURE";
        case 3: return "INVALID_PAYLOAD";
        case 4: return "EXPIRED_TOKEN";
    }
    return std::to_string(code);
}
std::string JoinCodeName(int code) {
    switch (code) {
        case 0: return "SUCCESS";
        case 1: return "EXCEPTION";
        case 2: return "NOT_ALLOWED";
        case 3: return "ALREADY_IN_CHANNEL";
    }
    return std::to_string(code);
}
// The leave and chat codes share their names.
std::string ChannelCodeName(int code) {
    switch (code) {
        case 0: return "SUCCESS";
        case 1: return "EXCEPTION";
        case 2: return "NOT_IN_CHANNEL";
    }
    return std::to_string(code);
}

// What a request's answer starts with; 0 for a request the server does not answer.
char AnswerTo(char request) {
    // The answer carries the same first letter as its request, so "J.room" waits for a message
    // starting with 'J'. SendMessage leaves the current expectation alone when this gives 0.
    switch (request) {
        case 'A':
        case 'J':
        case 'L':
        case 'C':
        case 'T': return request;
    }
    return 0;
}

}  // namespace

const char* VorrelChat::StateName(ConnectionState state) {
    switch (state) {
        case ConnectionState::UNINITIALISED: return "UNINITIALISED";
        case ConnectionState::DISCONNECTED: return "DISCONNECTED";
        case ConnectionState::CONNECTING: return "CONNECTING";
        case ConnectionState::CONNECTED: return "CONNECTED";
        case ConnectionState::TESTING: return "TESTING";
    }
    return "UNKNOWN";
}

// Real time since startup, the one clock behind every time-out here, so stored times such as
// lastMessageSentTime compare directly with it.
double VorrelChat::Now() const { return engine::Time::realtimeSinceStartup(); }

void VorrelChat::Log(const std::string& msg) const {
    if (enableLogging) engine::Log::Info("VorrelChat: " + msg);
}

// Takes both states as arguments because callers differ in when they assign connectionState: some
// raise before the change and some after. Handlers should read the states from the arguments, not
// from the object.
void VorrelChat::Raise(const engine::Event<VorrelChat&, const AuthEventArgs&>& event, AuthCode code,
                       ConnectionState previous, ConnectionState next) {
    if (event.Empty()) return;
    AuthEventArgs args;
    args.Code = code;
    args.PreviousConnectionState = previous;
    args.ConnectionState = next;
    event.Invoke(*this, args);
}

// ----- Connecting ------------------------------------------------------------------------------

void VorrelChat::Connect(const std::string& apiToken) {
    if (isQuittingApplication) {
        Log("Not allowing new connection; the application is quitting. This is a measure to prevent any user's "
            "auto-reconnect logic from firing after a deliberate disconnection due to app quitting.");
        return;
    }
    // Only a client that has never connected or has been disconnected may start, so two attempts
    // never overlap through this door. Anyone else gets a warning and no event.
    if (connectionState != ConnectionState::UNINITIALISED && connectionState != ConnectionState::DISCONNECTED) {
        engine::Log::Warning(std::string("VorrelChat: Attempted to connect, but our current connection state is already ") +
                             StateName(connectionState) +
                             ". Please wait until state is DISCONNECTED or manually invoke the VorrelChat.Disconnect method.");
        return;
    }
    Raise(OnConnectionStateChange, AuthCode::SUCCESS, connectionState, ConnectionState::CONNECTING);
    // Arms the connect time-out before any message is sent: CheckTimeOuts measures from
    // lastMessageSentTime, and in CONNECTING an overrun closes the attempt.
    waitingForResponse = true;
    connectionState = ConnectionState::CONNECTING;
    lastMessageSentTime = Now();
    const std::string endpoint = "ws://" + SERVER_DOMAIN;
    Log("Connecting to server socket at " + endpoint);

    std::shared_ptr<ChatTransport> transport;
    std::string failure;
    // A factory that throws and one that returns null end the same way, with a reason in failure
    // and no transport.
    try {
        transport = createTransport ? createTransport(endpoint) : std::make_shared<SocketClient>(endpoint);
        if (!transport) failure = "no transport was made";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The previous transport, if any, goes here; a close still under way keeps its own hold.
    client = transport;
    // An answer still expected from the previous connection can't arrive on this one; left set, it
    // would make Drain wait for nothing.
    expectedAnswer_ = 0;
    if (!transport) {
        engine::Log::Error("VorrelChat: Could not create the connection: " + failure);
        // The failure is reported by a delayed event rather than at once, which keeps a listener
        // that reconnects on it from looping without a pause.
        StartRoutine(ReportFailedConnection());
        return;
    }
    transport->SetEnableLogging(enableLogging);
    // Kept until the socket opens. Authorise may replace it in the meantime, and the value held at
    // the opening is the one sent.
    pendingToken_ = apiToken;
    StartRoutine(ConnectAndAuthorise(transport));
}

// With waitForAnswers set this blocks the caller for up to answerWaitSeconds; otherwise it only
// polls. Ready covers failure too, so callers still need get() to learn the outcome.
bool VorrelChat::IsOver(const ChatTransport::Task& task) const {
    if (waitForAnswers) task.wait_for(std::chrono::duration<double>(answerWaitSeconds));
    return task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

engine::Routine VorrelChat::ConnectAndAuthorise(std::shared_ptr<ChatTransport> transport) {
    const ChatTransport::Task opened = transport->Connect();
    // The wait holds only a pointer into this frame: a temporary of the co_await expression with
    // a capture that owns something would be destroyed twice by this compiler.
    const ChatTransport::Task* task = &opened;
    co_await engine::Until([this, task] { return IsOver(*task); });
    try {
        // Rethrows the error the transport stored in the task; a successful opening returns
        // nothing.
        opened.get();
    } catch (const std::exception& e) {
        // The connect time-out closes it and lets whoever listens try again.
        engine::Log::Error(std::string("VorrelChat: The connection did not open: ") + e.what());
        co_return;
    }
    // An older attempt that opened late is no business of the current one.
    if (client != transport || connectionState != ConnectionState::CONNECTING) co_return;
    // Sending the token restarts the time-out through SendMessage, so the authorisation gets a
    // full wait of its own after the opening.
    Authorise(pendingToken_);
}

void VorrelChat::Authorise(const std::string& apiToken) {
    if (!client) {
        engine::Log::Warning("VorrelChat: Attempted to authorise without a connection");
        return;
    }
    if (!client->IsConnectionOpen()) {
        // The opening sends it; a message queued now would wait for a socket that may never open.
        pendingToken_ = apiToken;
        return;
    }
    if (enableLogging) engine::Log::Info("VorrelChat: Sending auth message at " + std::to_string(Now()));
    SendMessage("A." + apiToken);
}

// ----- Sending -----------------------------------------------------------------------------------

bool VorrelChat::CanSendMessages() const {
    // TESTING counts as usable: a ping under way doesn't stop the player from chatting.
    return connectionState == ConnectionState::CONNECTED || connectionState == ConnectionState::TESTING;
}

// The enum's value is itself the letter that starts the message. The result is empty when the
// fields can't be joined, which SendGuarded reports as a refusal.
std::optional<std::string> VorrelChat::dotSeparateTheseBadBoys(MessageType type, const std::vector<std::string>& fields) {
    return ChatWire::Join(static_cast<char>(type), fields);
}

std::vector<std::string> VorrelChat::tokenise(const std::string& message, std::size_t maxFields) {
    return ChatWire::Tokenise(message, maxFields);
}

// The single way out to the transport, so each send restarts the response time-out and records
// which answer to expect. True means the message was handed over, not that it was delivered.
bool VorrelChat::SendMessage(const std::string& message) {
    if (!client || message.empty()) return false;
    lastMessageSentTime = Now();
    waitingForResponse = true;
    // A newer request replaces the older expectation: after a join followed by a chat, Drain waits
    // for 'C' only.
    if (const char answer = AnswerTo(message.front())) expectedAnswer_ = answer;
    client->Send(message);
    return true;
}

namespace {

// Shared gate of the public send methods. The state is tested first, so a message that is both
// badly timed and unjoinable gets only the state warning. The callback runs only when both tests
// pass.
bool SendGuarded(bool canSend, const std::string& refusal, const std::optional<std::string>& message,
                 const std::function<bool(const std::string&)>& send) {
    if (!canSend) {
        engine::Log::Warning(refusal);
        return false;
    }
    if (!message) {
        engine::Log::Warning("VorrelChat: Refused to send a message whose field holds a '.': it would shift the fields after it");
        return false;
    }
    return send(*message);
}

}  // namespace

bool VorrelChat::JoinChannel(const std::string& channelId) {
    return SendGuarded(CanSendMessages(),
                       "VorrelChat: Attempted to join chat channel " + channelId + " while connection state was " +
                           StateName(connectionState),
                       dotSeparateTheseBadBoys(MessageType::JOIN_CHANNEL, {channelId}),
                       [this](const std::string& m) { return SendMessage(m); });
}

bool VorrelChat::LeaveChannel(const std::string& channelId) {
    return SendGuarded(CanSendMessages(),
                       "VorrelChat: Attempted to join leave channel " + channelId + " while connection state was " +
                           StateName(connectionState),
                       dotSeparateTheseBadBoys(MessageType::LEAVE_CHANNEL, {channelId}),
                       [this](const std::string& m) { return SendMessage(m); });
}

bool VorrelChat::SendChat(const std::string& channelId, const std::string& chatMessage) {
    // "_" stands for no metadata, so the field before the text is never empty.
    return SendChat(channelId, chatMessage, "_");
}

bool VorrelChat::SendChat(const std::string& channelId, const std::string& chatMessage, const std::string& metadata) {
    return SendGuarded(CanSendMessages(),
                       "VorrelChat: Attempted to send chat to " + channelId + " while connection state was " +
                           StateName(connectionState),
                       dotSeparateTheseBadBoys(MessageType::CHAT, {channelId, metadata.empty() ? "_" : metadata, chatMessage}),
                       [this](const std::string& m) { return SendMessage(m); });
}

bool VorrelChat::SendReport(const std::string& messageId, const std::string& reason) {
    return SendGuarded(CanSendMessages(),
                       std::string("VorrelChat: Attempted to send repoprt while connection state was ") +
                           StateName(connectionState),
                       dotSeparateTheseBadBoys(MessageType::REPORT, {messageId, reason}),
                       [this](const std::string& m) { return SendMessage(m); });
}

void VorrelChat::SendPingTest() {
    Log("Performing connection test.");
    // Handlers run while connectionState still holds the old value; the new one is in the event's
    // arguments.
    Raise(OnConnectionStateChange, AuthCode::SUCCESS, connectionState, ConnectionState::TESTING);
    connectionState = ConnectionState::TESTING;
    // Restarts the response time-out, so the pong has a fresh AllowedWait before CheckTimeOuts
    // closes the connection.
    SendMessage("T.PING");
}

// ----- Per frame ---------------------------------------------------------------------------------

double VorrelChat::AllowedWait() const {
    // Each step of back-off lengthens the wait by half: at counter 2 it is 1.5 * 1.5 = 2.25 times
    // timeoutSeconds, and 4.5 times while CONNECTING, where the opening and the authorisation both
    // take their time.
    const double wait = timeoutSeconds * std::pow(1.5, backOffCounter);
    return connectionState == ConnectionState::CONNECTING ? wait * 2 : wait;
}

void VorrelChat::Update() {
    // Tested before the client, so quitting is noticed even when disconnected. The flag set by
    // OnApplicationQuit makes this happen once.
    if (platform::Quit::WasRequested() && !isQuittingApplication) OnApplicationQuit();
    if (!client) return;
    Drain();
    // Whatever the messages were, the time-outs and the idle test still run.
    if (client) CheckTimeOuts();
}

void VorrelChat::ExpectMessage(char type) {
    // Lets a caller make Drain wait for a message that no request of its own announced. It never
    // overrides an answer already expected, and has an effect only while waitForAnswers is set.
    if (client && expectedAnswer_ == 0) expectedAnswer_ = type;
}

void VorrelChat::Drain() {
    // Holds the transport for the whole drain, so a handler that disconnects can't destroy it
    // under the loop.
    const std::shared_ptr<ChatTransport> transport = client;
    // Fixed once, before the loop, so unrelated messages arriving meanwhile don't extend the wait:
    // the waiting adds up to answerWaitSeconds at most.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(answerWaitSeconds));
    for (;;) {
        // A handler may close or replace the transport: what is left of the old one is dropped.
        while (client == transport) {
            std::optional<std::string> message = transport->receiveQueue().TryDequeue();
            if (!message) break;
            // Cleared before the handlers run. A handler that sends a new request sets its own
            // expectation, which clearing afterwards would erase.
            if (!message->empty() && message->front() == expectedAnswer_) expectedAnswer_ = 0;
            HandleReceived(*message);
        }
        // The queue is empty here. Without waitForAnswers, or with nothing expected, the frame
        // goes on at once; otherwise the loop waits for an item and drains again.
        if (client != transport || !waitForAnswers || expectedAnswer_ == 0) return;
        if (!transport->receiveQueue().WaitForItem(deadline)) {
            // No answer in time, or none can come: the time-outs take it from here.
            expectedAnswer_ = 0;
            return;
        }
    }
}

void VorrelChat::HandleReceived(const std::string& message) {
    Log("Received message from server: " + message);
    // Any message proves the connection alive, even an empty or malformed one, so this bookkeeping
    // comes before the parsing. It also has to precede the handlers: a request sent by one of them
    // sets waitingForResponse again, and that must last.
    waitingForResponse = false;
    // Goes down one step per message instead of to zero, so the waits shorten gradually as the
    // server recovers.
    if (backOffCounter > 0) --backOffCounter;
    nextConnectionTestTime = Now() + maxSecondsWithoutActivity;
    if (message.empty()) return;
    try {
        switch (message.front()) {
            case 'A': ProcessAuthMessage(message); break;
            case 'C': ProcessChatMessage(message); break;
            case 'J': ProcessJoinChannelMessage(message); break;
            case 'L': ProcessLeaveChannelMessage(message); break;
            case 'T': ProcessTestMessage(message); break;
            case 'W': ProcessWarningMessage(message); break;
            // An unknown kind is ignored without a log line of its own, but has already counted as
            // activity above.
            default: break;
        }
    } catch (const BadMessage& e) {
        engine::Log::Error(std::string("VorrelChat: Dropped a message from the server: ") + e.what());
    }
}

void VorrelChat::CheckTimeOuts() {
    const double now = Now();
    // A silent server is dropped in two stages. From counter 0, a request unanswered for
    // timeoutSeconds raises the counter to 1 and sends a ping; the ping then gets 1.5 times
    // timeoutSeconds before TESTING times out and the connection closes.
    if (waitingForResponse && now > lastMessageSentTime + AllowedWait()) {
        if (backOffCounter < MAX_BACK_OFF) ++backOffCounter;
        switch (connectionState) {
            case ConnectionState::TESTING:
                Log("Connection test timed out.");
                StartRoutine(CloseConnection());
                break;
            case ConnectionState::CONNECTED:
                Log("Haven't received response since sending our last message; performing ping test.");
                SendPingTest();
                break;
            case ConnectionState::CONNECTING:
                Log("Connection/auth timed out.");
                StartRoutine(CloseConnection());
                break;
            default:
                Log(std::string("Timed out waiting for response, but ConnectionState is ") + StateName(connectionState) +
                    " -- this is an unhandled state. Should we really be waiting for a response in this state? "
                    "Re-running CloseConnection to attempt clean-up.");
                StartRoutine(CloseConnection());
                break;
        }
    }
    // Both conditions are read again because the switch above may have closed the connection or
    // sent a ping. A ping sets TESTING, so one pass doesn't send two.
    if (client && now >= nextConnectionTestTime && connectionState == ConnectionState::CONNECTED) {
        // Moved on before the ping, so the idle test is not due again on the next frame.
        nextConnectionTestTime = now + maxSecondsWithoutActivity;
        SendPingTest();
    }
}

// ----- Received messages -------------------------------------------------------------------------

void VorrelChat::ProcessAuthMessage(const std::string& message) {
    if (enableLogging) engine::Log::Info("VorrelChat: Auth response received at " + std::to_string(Now()));
    // "A.0" gives "A" and "0". The second field must be nothing but the number, or Code drops the
    // message.
    const std::vector<std::string> fields = tokenise(message, 2);
    RequireFields(fields, 2, "auth");
    const int code = Code(fields[1], "auth code");
    const ConnectionState previous = connectionState;
    if (code == static_cast<int>(AuthCode::SUCCESS)) {
        // Assigned before the event, so a handler may join a channel at once: CanSendMessages
        // already agrees.
        connectionState = ConnectionState::CONNECTED;
        Log("Authorised successfully.");
        Raise(OnConnectionStateChange, AuthCode::SUCCESS, previous, ConnectionState::CONNECTED);
        return;
    }
    Log("Auth errror: " + AuthCodeName(code));
    connectionState = ConnectionState::DISCONNECTED;
    // A code outside the enum is cast and passed on as it is, so handlers need a default case.
    Raise(OnConnectError, static_cast<AuthCode>(code), previous, ConnectionState::DISCONNECTED);
    // A refused connection is of no further use; its close raises the state event that lets the
    // glue decide what comes next.
    if (client && connectionState == ConnectionState::DISCONNECTED) StartRoutine(CloseConnection());
}

void VorrelChat::ProcessJoinChannelMessage(const std::string& message) {
    // The channel's position depends on the code. Success looks like "J.0.12.room", with 12
    // members and the channel fourth; an error looks like "J.2.room", with the channel third.
    // Hence the check for 3 fields first and for 4 only on success.
    const std::vector<std::string> fields = tokenise(message, 4);
    RequireFields(fields, 3, "join");
    JoinChannelEventArgs args;
    const int code = Code(fields[1], "join code");
    args.Code = static_cast<JoinChannelEventArgs::ResponseCode>(code);
    if (code == static_cast<int>(JoinChannelEventArgs::ResponseCode::SUCCESS)) {
        RequireFields(fields, 4, "join");
        args.ActiveMembersInChannel = Code(fields[2], "member count");
        args.ChannelId = fields[3];
        Log("Joined channel " + args.ChannelId);
        OnJoinChannel.Invoke(*this, args);
        return;
    }
    Log("Join Channel error: " + JoinCodeName(code));
    args.ChannelId = fields[2];
    args.ActiveMembersInChannel = 0;
    OnJoinChannelError.Invoke(*this, args);
}

void VorrelChat::ProcessLeaveChannelMessage(const std::string& message) {
    // Unlike a join, success and failure share one layout: "L.0.room" and "L.2.room" both carry
    // the channel third.
    const std::vector<std::string> fields = tokenise(message, 3);
    RequireFields(fields, 3, "leave");
    LeaveChannelEventArgs args;
    const int code = Code(fields[1], "leave code");
    args.Code = static_cast<LeaveChannelEventArgs::ResponseCode>(code);
    args.ChannelId = fields[2];
    if (code == static_cast<int>(LeaveChannelEventArgs::ResponseCode::SUCCESS)) {
        Log("Left channel " + args.ChannelId);
        OnLeaveChannel.Invoke(*this, args);
        return;
    }
    Log("Leave Channel error: " + ChannelCodeName(code));
    OnLeaveChannelError.Invoke(*this, args);
}

void VorrelChat::ProcessChatMessage(const std::string& message) {
    // Two splits are needed. "C.0.room.12._.p1.m7.0.Ann.Hi" first gives six fields, the last being
    // "p1.m7.0.Ann.Hi"; on success that one splits into player, message id, admin flag, name and
    // text.
    const std::vector<std::string> fields = tokenise(message, 6);
    RequireFields(fields, 6, "chat");
    ChatEventArgs args;
    const int code = Code(fields[1], "chat code");
    args.Code = static_cast<ChatEventArgs::ResponseCode>(code);
    args.ChannelId = fields[2];
    // Read before the code is looked at, so an error message needs a numeric member count too.
    args.ActiveMembersInChannel = Code(fields[3], "member count");
    args.Metadata = fields[4];
    if (code == static_cast<int>(ChatEventArgs::ResponseCode::SUCCESS)) {
        const std::vector<std::string> line = tokenise(fields[5], 5);
        RequireFields(line, 5, "chat line");
        args.PlayerId = line[0];
        args.MessageId = line[1];
        // Exactly "1" means admin; any other value, including an empty one, is false.
        args.AdminRole = line[2] == "1";
        args.PlayerName = line[3];
        args.Message = line[4];
        OnChatReceived.Invoke(*this, args);
        return;
    }
    Log("Chat error: " + ChannelCodeName(code));
    // On an error the sixth field is not split: it goes whole to the handler as the message.
    args.Message = fields[5];
    OnChatSendError.Invoke(*this, args);
}

void VorrelChat::ProcessTestMessage(const std::string&) {
    // A pong when already CONNECTED has no state to restore, so it raises no event; HandleReceived
    // has already noted the activity.
    if (connectionState == ConnectionState::CONNECTED) return;
    Log("Pong received. Test successful. Restoring CONNECTED state.");
    Raise(OnConnectionStateChange, AuthCode::SUCCESS, connectionState, ConnectionState::CONNECTED);
    connectionState = ConnectionState::CONNECTED;
}

void VorrelChat::ProcessWarningMessage(const std::string& message) {
    // "W.81.3.spam.1.60000.Be kind" reads as message id 81, 3 points, reason "spam", muted, 60000
    // ms left and the text. All seven fields are required, even when there is no mute.
    const std::vector<std::string> fields = tokenise(message, 7);
    RequireFields(fields, 7, "warning");
    WarningEventArgs args;
    args.DiscordMessageId = fields[1];
    args.WarningPoints = Code(fields[2], "warning points");
    args.Reason = fields[3];
    args.IsMute = fields[4] == "1";
    // Parsed as 64 bits, because a mute counted in milliseconds passes the range of an int after
    // about 24 days.
    const std::optional<std::int64_t> millis = ChatWire::ParseInt64(fields[5]);
    if (!millis) throw BadMessage("the mute time is not a number: " + fields[5]);
    args.MuteMillisRemaining = *millis;
    args.MessageText = fields[6];
    OnWarningReceived.Invoke(*this, args);
}

// ----- Closing, pausing, quitting ----------------------------------------------------------------

void VorrelChat::Disconnect() { StartRoutine(CloseConnection()); }

engine::Routine VorrelChat::CloseConnection() {
    // A second close finds no client and ends here, so each connection raises one closing event at
    // most.
    if (!client) co_return;
    const ConnectionState previous = connectionState;
    // Takes the transport out of client before closing it: Drain then drops what is left in its
    // queue, and Connect is free to make another. This local keeps the transport alive until the
    // routine ends.
    const std::shared_ptr<ChatTransport> closing = std::move(client);
    client.reset();
    connectionState = ConnectionState::DISCONNECTED;
    expectedAnswer_ = 0;
    Log("Closing connection.");
    const ChatTransport::Task closed = closing->CloseConnection();
    // Bounds the wait for a peer that never finishes the close. Giving up is treated like a failed
    // close: it is logged and the event still follows.
    const double giveUpAt = Now() + CLOSE_WAIT_SECONDS;
    const ChatTransport::Task* task = &closed;
    co_await engine::Until([this, task, giveUpAt] { return IsOver(*task) || Now() >= giveUpAt; });
    try {
        if (IsOver(closed)) {
            // Already finished, so get() doesn't block; it rethrows the close's error into the
            // handler below.
            closed.get();
        } else {
            throw std::runtime_error("the close did not finish in time");
        }
    } catch (const std::exception& e) {
        Log(std::string("Error closing connection -- sometimes we do that proactively, so let's just carrying on. Error was: ") +
            e.what());
    }
    Log("Connection closed.");
    // Raised whether the close succeeded, failed or ran out of time, since listeners rely on it to
    // learn that the connection is gone.
    Raise(OnConnectionStateChange, AuthCode::SUCCESS, previous, connectionState);
}

engine::Routine VorrelChat::ReportFailedConnection() {
    const ConnectionState previous = connectionState;
    // Taken before the state and the counter change: called from Connect, the state is still
    // CONNECTING, so a first failure at counter 0 waits 2 * timeoutSeconds. The raised counter
    // lengthens the next wait.
    const double wait = AllowedWait();
    if (backOffCounter < MAX_BACK_OFF) ++backOffCounter;
    connectionState = ConnectionState::DISCONNECTED;
    waitingForResponse = false;
    co_await engine::RealSeconds(wait);
    Raise(OnConnectionStateChange, AuthCode::SUCCESS, previous, connectionState);
}

void VorrelChat::OnApplicationPause(bool paused) {
    if (paused) {
        wasPaused = true;
        return;
    }
    // A resume counts only after a pause has been seen, and not before the first Connect, when
    // there is nothing to restore.
    if (!wasPaused || connectionState == ConnectionState::UNINITIALISED) return;
    if (connectionState == ConnectionState::CONNECTED && client) {
        Log("Performing routine ping test on application resume in case of socket closure whilst app was suspended.");
        // The state may say CONNECTED for a socket that died during the pause. The ping finds out:
        // a pong restores CONNECTED, and silence leads to a close through CheckTimeOuts.
        SendPingTest();
        return;
    }
    Log("Application resumed and VorrelChat is in a disconnected state.");
    const ConnectionState previous = connectionState;
    // Assigned before the event so that a handler can reconnect directly; Connect refuses most
    // other states.
    connectionState = ConnectionState::DISCONNECTED;
    Raise(OnConnectionStateChange, AuthCode::SUCCESS, previous, ConnectionState::DISCONNECTED);
}

void VorrelChat::OnApplicationQuit() {
    // Set before the close begins: the close raises a state event, and a listener that answers it
    // with Connect must find the door shut.
    isQuittingApplication = true;
    StartRoutine(CloseConnection());
}

void VorrelChat::OnDestroy() {
    // The scene going is the app quitting: no new connection, and the transport's own end drops
    // the socket and joins its threads.
    isQuittingApplication = true;
    // Raises no state event, unlike CloseConnection. A close still under way holds the transport
    // itself, so its end may come later than this.
    client.reset();
}
