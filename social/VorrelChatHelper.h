#pragma once
// What ties the world chat to the rest of the game. It holds the chat client, the HUD's chat
// button and the chat screen; keeps the chat token the game server issues and when it runs out;
// reconnects at every drop (with the token while it is good, else with a fresh one); joins the
// world channel; hands arriving lines to the button and the screen; turns moderation warnings
// into the player's mute time and warning list and opens the warnings screen; keeps the players
// this player muted (in the save file); and can switch the chat off until the game starts again.
//
// Others call it to connect after the check-in and after the character is made, to authorise
// again when the player may start to write, to disconnect when the account is deleted, to
// suspend the chat when the account is banned, and to post announcements in the player's name.
#include <map>
#include <optional>
#include <string>

#include "engine/Decimal.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "kit/SaveFile.h"
#include "social/VorrelChat.h"

class SocialButton;
class WorldChatScreen;

class VorrelChatHelper : public engine::Singleton<VorrelChatHelper, engine::SingletonClaim::FIRST_WOKEN> {
public:
    // `instance` is the scene's chat glue; empty while none exists.

    // The values are the characters sent on the wire.
    enum class ChatChannel : char { WORLD = 'W' };
    enum class MessageType : char { CHAT = 'C', EMOTE = 'E' };

    // Scene references; the glue expects all three.
    engine::Ref<VorrelChat> vorrelChat;
    engine::Ref<SocialButton> socialButton;
    engine::Ref<WorldChatScreen> worldChat;

    std::optional<std::string> chatToken;
    // Real time at which the token stops being good.
    double chatTokenExpiry = 0;
    // The world channel was joined and the connection has not dropped since.
    bool isConnected = false;
    // The chat is off until the game starts again.
    bool isCompletelySuspended = false;
    // Their lines are dropped.
    std::map<std::string, std::string> mutedPlayersById;

    // A line the player really sent (not one the client refused), for the chat achievements.
    static inline engine::Event<> onChatSent;

    // Consecutive refusals of the server to authorise, after which a fresh token is not asked
    // for again until the next Connect; the fresh tokens before that wait TOKEN_RETRY_SECONDS
    // doubled per refusal before them.
    static constexpr int MAX_REFUSED_AUTHORISATIONS = 3;
    // A failed token request is asked again after TOKEN_RETRY_SECONDS, doubled each time, up to
    // MAX_TOKEN_RETRIES times.
    static constexpr int MAX_TOKEN_RETRIES = 5;
    static constexpr double TOKEN_RETRY_SECONDS = 2;

    // Keeps the token and connects with it; ignored while suspended and (with a log line) while
    // connected. Undoes a Disconnect.
    void Connect(const std::string& chatToken, int validitySeconds);
    // Closes the connection, forgetting the token with destroyToken; nothing reconnects until the
    // next Connect.
    void Disconnect(bool destroyToken);
    // Asks the game server for a fresh token, keeps it, then opens a new connection with it
    // (reconnect) or authorises the open one with it.
    void Reauthorise(bool reconnect);
    // Off for good: the token goes, the button hides, the connection closes, and nothing
    // connects again in this run.
    void CompletelySuspendChat();
    // Announcements in the player's name.
    void SendEmote(ChatChannel channel, const std::string& msg);
    // A chat line; one really sent goes out on onChatSent and gives true.
    bool SendChat(ChatChannel channel, const std::string& msg);
    void ReportMessage(const std::string& messageId, const std::string& reportReason);
    bool IsConnected() const { return isConnected; }
    bool IsMuted(const std::string& playerId) const { return mutedPlayersById.count(playerId) > 0; }
    void ToggleMute(const std::string& playerId, const std::string& name);

    // Every state change of the chat client.
    void OnConnectionStateChanged(VorrelChat& sender, const VorrelChat::AuthEventArgs& args);

    // The saved form of the muted players: id "-" name, joined by ","; "%", "," and "-" inside
    // an id or a name are written as %25, %2C and %2D. Reading skips, alone, each piece that is
    // empty, has no "-", holds a broken escape or repeats an id; false when any piece was bad.
    static std::string EncodeMutedPlayers(const std::map<std::string, std::string>& muted);
    static bool DecodeMutedPlayers(const std::string& saved, std::map<std::string, std::string>& muted);

    static std::string EnumToString(ChatChannel channel) { return std::string(1, static_cast<char>(channel)); }
    static std::string EnumToString(MessageType type) { return std::string(1, static_cast<char>(type)); }

    void Awake() override;
    void OnDestroy() override;

private:
    bool _SendVorrelChat(ChatChannel channel, MessageType msgType, const std::string& msg);
    void OnJoinedChannel(VorrelChat& sender, const VorrelChat::JoinChannelEventArgs& args);
    void OnChatReceived(VorrelChat& sender, const VorrelChat::ChatEventArgs& args);
    void OnWarningReceived(VorrelChat& sender, const VorrelChat::WarningEventArgs& args);
    void OnConnectError(VorrelChat& sender, const VorrelChat::AuthEventArgs& args);
    void OnSaveFile(SaveFile::Data& record, bool isLoading);
    void RequestToken(bool reconnect, int attempt);
    engine::Routine AfterRealSeconds(double seconds, engine::Callback<void()> then);
    void SetButtonAvailable(bool available);
    bool TokenIsGood() const;

    // Set by Disconnect, cleared by Connect: a drop meanwhile is not reconnected.
    bool stayDisconnected_ = false;
    int refusedAuthorisations_ = 0;
    bool tokenRequested_ = false;
    bool tokenRequestReconnects_ = false;
    bool duplicate_ = false;

    engine::Event<VorrelChat&, const VorrelChat::AuthEventArgs&>::Id stateListener_ = 0;
    engine::Event<VorrelChat&, const VorrelChat::AuthEventArgs&>::Id refusalListener_ = 0;
    engine::Event<VorrelChat&, const VorrelChat::JoinChannelEventArgs&>::Id joinListener_ = 0;
    engine::Event<VorrelChat&, const VorrelChat::ChatEventArgs&>::Id chatListener_ = 0;
    engine::Event<VorrelChat&, const VorrelChat::WarningEventArgs&>::Id warningListener_ = 0;
    engine::Event<engine::Decimal, engine::Decimal>::Id powerListener_ = 0;
    engine::Event<>::Id deletionListener_ = 0;
    engine::Event<>::Id banListener_ = 0;
};
