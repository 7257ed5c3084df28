#pragma once
// The world chat's client: one in the scene, held by the chat glue (VorrelChatHelper). It opens a
// transport to the chat server, authorises with the chat token the game server issues, joins
// channels, sends lines, emotes, reports and connection tests, and reads the server's answers
// and pushes once per frame. It keeps the connection's state with answer time-outs that grow
// with a back-off counter, tests an idle connection and one the app comes back to, closes the
// connection when the app quits, and raises an event for everything it learns. All of it, every
// event included, happens on the main thread; the transport's threads only fill its queue.
//
// Wire form (platform/ChatWire.h): fields joined by ".", the first one the message type.
//   to the server:   A.<token>  J.<channel>  L.<channel>  C.<channel>.<metadata>.<text>
//                    R.<message id>.<reason>  T.PING
//   from the server: A.<code>  J.<code>.<members>.<channel> (J.<code>.<channel> when refused)
//                    L.<code>.<channel>  C.<code>.<channel>.<members>.<metadata>.<rest>, where a
//                    delivered line's rest is <player id>.<message id>.<admin>.<name>.<text> and
//                    a refusal's is its reason  T...  W.<id>.<points>.<reason>.<mute>.<ms>.<text>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "platform/AccountSettings.h"
#include "social/ChatTransport.h"

class VorrelChat : public engine::Component {
public:
    // The chat server's host (and port); the endpoint is "ws://" followed by it. It is the
    // account settings' own, since the server client sends the account deletion there too.
    static inline std::string& SERVER_DOMAIN = platform::AccountSettings::Current().chatServerDomain;

    enum class ConnectionState { UNINITIALISED = 0, DISCONNECTED = 1, CONNECTING = 2, CONNECTED = 3, TESTING = 4 };
    // The first character of a message.
    enum class MessageType : char {
        AUTH = 'A',
        JOIN_CHANNEL = 'J',
        LEAVE_CHANNEL = 'L',
        CHAT = 'C',
        REPORT = 'R',
        // Reserved: never sent, and ignored when received.
        MUTE = 'M',
        TEST = 'T',
        WARNING = 'W',
    };

    struct AuthEventArgs {
        enum class ResponseCode { SUCCESS = 0, EXCEPTION = 1, INVALID_SIGNATURE = 2, INVALID_PAYLOAD = 3, EXPIRED_TOKEN = 4 };
        ResponseCode Code = ResponseCode::SUCCESS;
        VorrelChat::ConnectionState ConnectionState = VorrelChat::ConnectionState::UNINITIALISED;
        VorrelChat::ConnectionState PreviousConnectionState = VorrelChat::ConnectionState::UNINITIALISED;
    };
    struct JoinChannelEventArgs {
        enum class ResponseCode { SUCCESS = 0, EXCEPTION = 1, NOT_ALLOWED = 2, ALREADY_IN_CHANNEL = 3 };
        ResponseCode Code = ResponseCode::SUCCESS;
        int ActiveMembersInChannel = 0;
        std::string ChannelId;
    };
    struct LeaveChannelEventArgs {
        enum class ResponseCode { SUCCESS = 0, EXCEPTION = 1, NOT_IN_CHANNEL = 2 };
        ResponseCode Code = ResponseCode::SUCCESS;
        std::string ChannelId;
    };
    struct ChatEventArgs {
        enum class ResponseCode { SUCCESS = 0, EXCEPTION = 1, NOT_IN_CHANNEL = 2 };
        ResponseCode Code = ResponseCode::SUCCESS;
        int ActiveMembersInChannel = 0;
        std::string Metadata;
        std::string ChannelId;
        std::string MessageId;
        bool AdminRole = false;
        std::string PlayerId;
        std::string PlayerName;
        std::string Message;
    };
    struct WarningEventArgs {
        // The id of the moderation record.
        std::string DiscordMessageId;
        // The offending message.
        std::string MessageText;
        int WarningPoints = 0;
        std::string Reason;
        bool IsMute = false;
        std::int64_t MuteMillisRemaining = 0;
    };

    // Handlers get this client and the data; they run on the main thread in subscription order.
    engine::Event<VorrelChat&, const AuthEventArgs&> OnConnectionStateChange;
    engine::Event<VorrelChat&, const AuthEventArgs&> OnConnectError;
    engine::Event<VorrelChat&, const JoinChannelEventArgs&> OnJoinChannel;
    engine::Event<VorrelChat&, const JoinChannelEventArgs&> OnJoinChannelError;
    engine::Event<VorrelChat&, const LeaveChannelEventArgs&> OnLeaveChannel;
    engine::Event<VorrelChat&, const LeaveChannelEventArgs&> OnLeaveChannelError;
    engine::Event<VorrelChat&, const ChatEventArgs&> OnChatReceived;
    engine::Event<VorrelChat&, const ChatEventArgs&> OnChatSendError;
    engine::Event<VorrelChat&, const WarningEventArgs&> OnWarningReceived;

    // Log writes only while this is on; each new transport takes it over.
    bool enableLogging = false;
    // The base answer time-out: timeoutSeconds x 1.5^backOffCounter, doubled while connecting.
    float timeoutSeconds = 4;
    // A connection quiet this long is tested.
    float maxSecondsWithoutActivity = 8;
    // The current transport, or none.
    std::shared_ptr<ChatTransport> client;
    ConnectionState connectionState = ConnectionState::UNINITIALISED;
    // A message was sent (or a connection begun) and nothing has been received since.
    bool waitingForResponse = false;
    // Real time of the last send or connection attempt.
    double lastMessageSentTime = 0;
    // Real time at which a quiet connected client tests the connection.
    double nextConnectionTestTime = 0;
    bool isQuittingApplication = false;
    bool wasPaused = false;
    // 0 to MAX_BACK_OFF: one step more for every time-out, one less for every message received.
    int backOffCounter = 0;
    static constexpr int MAX_BACK_OFF = 5;

    // Makes the transport of each connection attempt from the endpoint; the game's makes a
    // SocketClient. It may throw or return none; the attempt then fails.
    std::function<std::shared_ptr<ChatTransport>(const std::string& endpoint)> createTransport;
    // For hosts whose clock does not follow the wall clock (headless runs, tests): the frame after
    // a request waits, for at most answerWaitSeconds of wall time, until its answer has come, and
    // an opening or a closing is waited for in the frame it is looked at. The server's answers
    // then arrive on the same frame however loaded the machine, and no time-out fires because the
    // machine was slow. Off, nothing ever waits.
    bool waitForAnswers = false;
    double answerWaitSeconds = 5;
    // A close that has not finished after this much real time is taken as over.
    static constexpr double CLOSE_WAIT_SECONDS = 5;

    // Opens a connection and authorises it with the token. Refused (with a log line) while the
    // app is quitting and in any state but UNINITIALISED and DISCONNECTED.
    void Connect(const std::string& apiToken);
    // Sends the authorisation on the current transport. Before the transport is open it only keeps
    // the token, which the opening then sends.
    void Authorise(const std::string& apiToken);
    // A message of this kind ('C' a line) is on its way from the server unasked (another player
    // has just spoken): with waitForAnswers the next frame waits for it as for an answer, so it
    // is handled on the same frame in every run. Nothing while another answer is awaited.
    void ExpectMessage(char type);
    // Starts closing the connection; its event comes when the close is over.
    void Disconnect();
    ConnectionState GetConnectionState() const { return connectionState; }

    // Each sends only in CONNECTED or TESTING (else a warning) and only when every field but the
    // last is free of "."; true when the message went to the transport.
    bool JoinChannel(const std::string& channelId);
    bool LeaveChannel(const std::string& channelId);
    bool SendChat(const std::string& channelId, const std::string& chatMessage);
    bool SendChat(const std::string& channelId, const std::string& chatMessage, const std::string& metadata);
    bool SendReport(const std::string& messageId, const std::string& reason);

    static const char* StateName(ConnectionState state);

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

protected:
    engine::Routine ConnectAndAuthorise(std::shared_ptr<ChatTransport> transport);
    bool CanSendMessages() const;
    // The common last step of every send; nothing without a transport.
    bool SendMessage(const std::string& message);
    void SendPingTest();
    void ProcessAuthMessage(const std::string& message);
    void ProcessJoinChannelMessage(const std::string& message);
    void ProcessLeaveChannelMessage(const std::string& message);
    void ProcessChatMessage(const std::string& message);
    void ProcessTestMessage(const std::string& message);
    void ProcessWarningMessage(const std::string& message);
    // The message, or none when a field but the last holds a ".".
    static std::optional<std::string> dotSeparateTheseBadBoys(MessageType type, const std::vector<std::string>& fields);
    static std::vector<std::string> tokenise(const std::string& message, std::size_t maxFields);
    void Log(const std::string& msg) const;

    double Now() const;
    // The longest wait for an answer in the current state.
    double AllowedWait() const;

private:
    engine::Routine CloseConnection();
    // A transport that could not be made: DISCONNECTED now, its event after the wait an opening
    // gets, so that whoever reconnects at once is paced like a failed opening.
    engine::Routine ReportFailedConnection();
    void OnApplicationQuit();
    void Raise(const engine::Event<VorrelChat&, const AuthEventArgs&>& event, AuthEventArgs::ResponseCode code,
               ConnectionState previous, ConnectionState next);
    // One received message: the bookkeeping, then its handler. A bad message is dropped alone.
    void HandleReceived(const std::string& message);
    // Waits for the task when answers are waited for; then whether it is over.
    bool IsOver(const ChatTransport::Task& task) const;
    void Drain();
    void CheckTimeOuts();

    // The token the opening of the current transport sends.
    std::string pendingToken_;
    // The kind of message the last request waits for as its answer, or 0.
    char expectedAnswer_ = 0;
};
