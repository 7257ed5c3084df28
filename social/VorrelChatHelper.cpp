/*
 * Runs the chat as a loop of events: connecting hands the token to the client, CONNECTED joins the
 * world channel, the answer to that join marks the chat usable, and DISCONNECTED starts over
 * unless a stop flag is set. Token requests run beside the loop, one at a time, and their
 * callbacks check the flags again because the state may have changed while they were under way.
 * Arriving lines pass the mute list, keyed by player id, on their way to the button and the
 * screen. That list travels to and from the save file as one escaped string.
 */
#include "social/VorrelChatHelper.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/AntiCheat.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "shell/SettingsScreen.h"
#include "social/SocialButton.h"
#include "social/WarningScreen.h"
#include "social/WorldChatScreen.h"

namespace {

using ConnectionState = VorrelChat::ConnectionState;

// The one channel the game joins.
const std::string WORLD_CHANNEL = "W";

// A listener of the last scene does not hear the next one's lines.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { VorrelChatHelper::onChatSent.Clear(); });

// Token expiry and mute end are both computed from this clock, so whatever compares against them
// has to read the same one.
double Now() { return engine::Time::realtimeSinceStartup(); }

// The "%" is escaped along with the two separators, or a name that really contains "%2C" would
// come back as a comma. For example "a-b,5%" becomes "a%2Db%2C5%25".
std::string EscapeMuted(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '%': out += "%25"; break;
            case ',': out += "%2C"; break;
            case '-': out += "%2D"; break;
            default: out += c;
        }
    }
    return out;
}

// Gives 0 to 15, or -1 for a character that is no hex digit. Lower case is read too, though
// EscapeMuted writes only upper case.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Undoes EscapeMuted, and gives none for the whole text when a single escape is cut short or not
// hexadecimal, so a half-decoded id never gets into the mute list.
std::optional<std::string> UnescapeMuted(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%2" has size 2, and 0 + 2 >= 2 rejects it, while
        // "%2D" has size 3 and passes.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // For "%2D" this is 2 * 16 + 13 = 45, the code of "-".
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step skips the "%".
        i += 2;
    }
    return out;
}

// Keeps empty pieces, so "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
// Callers have to expect those.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}

}  // namespace

// ----- Lifecycle ---------------------------------------------------------------------------------

void VorrelChatHelper::Awake() {
    if (instance != this) {
        // Destroying the component still leads to OnDestroy, which must know that this one never
        // subscribed to anything.
        duplicate_ = true;
        engine::Log::Error("Duplicate VorrelChatHelper detected on game object " + object().name() +
                           ". Two is one too many. JUST ONE. Diverting all power to reverse thrusters. Aborting all "
                           "operations. Self-destruct sequence... initiated.");
        scene().Destroy(this);
        return;
    }
    SaveFile::Subscribe(SaveFile::Drink(this, &VorrelChatHelper::OnSaveFile));
    // The listeners below hold this reference instead of a bare pointer and test it before use, so
    // a call that comes after the glue is gone does nothing.
    const engine::Ref<VorrelChatHelper> self(this);
    // The client usually sits beside the glue.
    if (!vorrelChat) vorrelChat = GetComponent<VorrelChat>();
    if (vorrelChat) {
        stateListener_ = vorrelChat->OnConnectionStateChange.Add([self](VorrelChat& chat, const VorrelChat::AuthEventArgs& a) {
            if (self) self->OnConnectionStateChanged(chat, a);
        });
        refusalListener_ = vorrelChat->OnConnectError.Add([self](VorrelChat& chat, const VorrelChat::AuthEventArgs& a) {
            if (self) self->OnConnectError(chat, a);
        });
        joinListener_ = vorrelChat->OnJoinChannel.Add([self](VorrelChat& chat, const VorrelChat::JoinChannelEventArgs& a) {
            if (self) self->OnJoinedChannel(chat, a);
        });
        chatListener_ = vorrelChat->OnChatReceived.Add([self](VorrelChat& chat, const VorrelChat::ChatEventArgs& a) {
            if (self) self->OnChatReceived(chat, a);
        });
        warningListener_ = vorrelChat->OnWarningReceived.Add([self](VorrelChat& chat, const VorrelChat::WarningEventArgs& a) {
            if (self) self->OnWarningReceived(chat, a);
        });
    }
    // The chat server's rights follow the player's power: crossing the threshold asks for a token
    // that carries it.
    powerListener_ = AntiCheat::onHighestBasePowerSynced.Add([self](engine::Decimal before, engine::Decimal after) {
        // Only the step across the threshold counts: with a threshold of 100, going from 90 to 120
        // asks for a token, going from 120 to 150 does not.
        const engine::Decimal& chatPower = WorldChatScreen::BASE_POWER_FOR_CHAT;
        if (self && before < chatPower && after >= chatPower) self->Reauthorise(false);
    });
    deletionListener_ = SettingsScreen::onDeletionConfirmed.Add([self] {
        if (self) self->Disconnect(false);
    });
    banListener_ = CloudHelper::onBanned.Add([self] {
        if (self) self->CompletelySuspendChat();
    });
}

void VorrelChatHelper::OnDestroy() {
    // A duplicate left Awake before subscribing, so its listener ids are still 0 and there is
    // nothing to remove.
    if (duplicate_) return;
    SaveFile::Unsubscribe(SaveFile::Drink(this, &VorrelChatHelper::OnSaveFile));
    if (vorrelChat) {
        vorrelChat->OnConnectionStateChange.Remove(stateListener_);
        vorrelChat->OnConnectError.Remove(refusalListener_);
        vorrelChat->OnJoinChannel.Remove(joinListener_);
        vorrelChat->OnChatReceived.Remove(chatListener_);
        vorrelChat->OnWarningReceived.Remove(warningListener_);
    }
    AntiCheat::onHighestBasePowerSynced.Remove(powerListener_);
    SettingsScreen::onDeletionConfirmed.Remove(deletionListener_);
    CloudHelper::onBanned.Remove(banListener_);
}

// ----- Called by the game --------------------------------------------------------------------------

bool VorrelChatHelper::TokenIsGood() const { return chatToken && chatTokenExpiry > Now(); }

// The token is kept before the client is asked. If the client refuses because an attempt is
// already under way, the token is still there for the next drop. The refusal count starts again,
// so a chat that had given up gets its full number of tries.
void VorrelChatHelper::Connect(const std::string& token, int validitySeconds) {
    if (isCompletelySuspended) return;
    if (isConnected) {
        engine::Log::Info("Attempted to connect to VorrelChat, but we believe we are already connected. Ignoring.");
        return;
    }
    stayDisconnected_ = false;
    refusedAuthorisations_ = 0;
    chatToken = token;
    chatTokenExpiry = Now() + validitySeconds;
    if (vorrelChat) vorrelChat->Connect(token);
}

void VorrelChatHelper::Disconnect(bool destroyToken) {
    if (destroyToken) {
        chatToken.reset();
        chatTokenExpiry = 0;
    }
    // Must be set by the time the client reports the closed connection, or
    // OnConnectionStateChanged would reconnect at once. A token kept with destroyToken off would
    // even be used for it.
    stayDisconnected_ = true;
    isConnected = false;
    if (vorrelChat) vorrelChat->Disconnect();
}

void VorrelChatHelper::Reauthorise(bool reconnect) {
    if (isCompletelySuspended) return;
    RequestToken(reconnect, 0);
}

// Attempt counts the failures so far. A failed request waits 2, 4, 8, 16 and then 32 seconds
// before the next, so one call makes at most six requests before it gives up.
void VorrelChatHelper::RequestToken(bool reconnect, int attempt) {
    // One request at a time; a reconnection asked for meanwhile rides on the one under way.
    if (tokenRequested_) {
        tokenRequestReconnects_ = tokenRequestReconnects_ || reconnect;
        return;
    }
    tokenRequested_ = true;
    tokenRequestReconnects_ = reconnect;
    const engine::Ref<VorrelChatHelper> self(this);
    CloudHelper::GetChatToken(
        [self](const std::string& token, int validitySeconds) {
            if (!self) return;
            // Cleared before any early return, since a flag left set would make every later
            // request wait for an answer that has already come.
            self->tokenRequested_ = false;
            if (self->isCompletelySuspended) return;
            self->chatToken = token;
            self->chatTokenExpiry = Now() + validitySeconds;
            VorrelChat* chat = self->vorrelChat.get();
            if (!chat) return;
            // Reads the member, not the parameter, so that a reconnection asked for while the
            // request was under way is honoured.
            if (self->tokenRequestReconnects_) {
                if (!self->stayDisconnected_) chat->Connect(token);
                return;
            }
            // Without a connection the token waits for the next one.
            const ConnectionState state = chat->GetConnectionState();
            // CONNECTING counts as well: the client then only stores the token and sends it when
            // the transport opens, in place of the older one.
            if (state == ConnectionState::CONNECTED || state == ConnectionState::TESTING ||
                state == ConnectionState::CONNECTING) {
                chat->Authorise(token);
            }
        },
        [self, attempt] {
            if (!self) return;
            self->tokenRequested_ = false;
            if (self->isCompletelySuspended) return;
            if (attempt >= MAX_TOKEN_RETRIES) {
                engine::Log::Warning("VorrelChatHelper: No chat token came after several tries; the chat waits for the next "
                                     "connection.");
                return;
            }
            // Copied now because another request may start during the wait and overwrite the
            // member.
            const bool reconnect = self->tokenRequestReconnects_;
            const double wait = TOKEN_RETRY_SECONDS * std::pow(2.0, attempt);
            const auto retry = [self, reconnect, attempt] {
                // Conditions are tested after the wait, not before it: a Disconnect, a suspension
                // or a finished reconnection in the meantime makes the retry pointless.
                if (!self || self->isCompletelySuspended || self->stayDisconnected_) return;
                if (reconnect && self->isConnected) return;
                self->RequestToken(reconnect, attempt + 1);
            };
            self->StartRoutine(self->AfterRealSeconds(wait, retry));
        });
}

// Both parameters are taken by value because the coroutine outlives the call that started it;
// references would dangle once the wait begins.
engine::Routine VorrelChatHelper::AfterRealSeconds(double seconds, engine::Callback<void()> then) {
    co_await engine::RealSeconds(seconds);
    if (then) then();
}

void VorrelChatHelper::CompletelySuspendChat() {
    // Set before the client closes, so that the drop this causes is ignored instead of answered
    // with a new connection.
    isCompletelySuspended = true;
    chatToken.reset();
    chatTokenExpiry = 0;
    SetButtonAvailable(false);
    if (vorrelChat) vorrelChat->Disconnect();
}

void VorrelChatHelper::SetButtonAvailable(bool available) {
    if (socialButton) socialButton->SetChatAvailable(available);
}

// The kind of message travels as the metadata field. A chat line "hello" to the world channel goes
// out as "C.W.C.hello", an emote as "C.W.E.hello". False without a client or when the client
// refuses.
bool VorrelChatHelper::_SendVorrelChat(ChatChannel channel, MessageType msgType, const std::string& msg) {
    if (!vorrelChat) return false;
    return vorrelChat->SendChat(EnumToString(channel), msg, EnumToString(msgType));
}

void VorrelChatHelper::SendEmote(ChatChannel channel, const std::string& msg) { _SendVorrelChat(channel, MessageType::EMOTE, msg); }

bool VorrelChatHelper::SendChat(ChatChannel channel, const std::string& msg) {
    if (!_SendVorrelChat(channel, MessageType::CHAT, msg)) return false;
    // Raised when the client has passed the line on, without waiting for the server's answer.
    // Emotes do not come through here, so they do not count.
    onChatSent.Invoke();
    return true;
}

void VorrelChatHelper::ReportMessage(const std::string& messageId, const std::string& reportReason) {
    if (vorrelChat) vorrelChat->SendReport(messageId, reportReason);
}

void VorrelChatHelper::ToggleMute(const std::string& playerId, const std::string& name) {
    // Erase returns how many entries it removed: 1 means the player was muted and now is not, 0
    // means there was no entry, so one is added.
    if (!mutedPlayersById.erase(playerId)) mutedPlayersById[playerId] = name;
}

// ----- The chat client's events --------------------------------------------------------------------

void VorrelChatHelper::OnConnectionStateChanged(VorrelChat&, const VorrelChat::AuthEventArgs& args) {
    engine::Log::Info(std::string("OnConnectionStateChanged! ") + VorrelChat::StateName(args.ConnectionState));
    if (isCompletelySuspended) return;
    if (args.ConnectionState == ConnectionState::DISCONNECTED) {
        isConnected = false;
        engine::Log::Info(std::string("VorrelChatHelper: The chat disconnected. A chat token is held: ") +
                          (chatToken ? "yes" : "no") + "; logged in: " + (CloudHelper::isLoggedIn ? "yes" : "no") + ".");
        if (stayDisconnected_ || !vorrelChat) return;
        // A good token is used again straight away. Without one, a fresh token is fetched only
        // while logged in; otherwise the chat stays down until the next Connect.
        if (TokenIsGood()) {
            vorrelChat->Connect(*chatToken);
        } else if (CloudHelper::isLoggedIn) {
            if (refusedAuthorisations_ >= MAX_REFUSED_AUTHORISATIONS) {
                engine::Log::Warning("VorrelChatHelper: The chat server refused every token lately; the chat waits for "
                                     "the next connection.");
                return;
            }
            // No refusal means the token simply ran out or was never there, so the request goes
            // out without a wait.
            if (refusedAuthorisations_ == 0) {
                Reauthorise(true);
                return;
            }
            const engine::Ref<VorrelChatHelper> self(this);
            const auto retry = [self] {
                if (self && !self->stayDisconnected_ && !self->isConnected) self->Reauthorise(true);
            };
            // The first refusal waits 2 * 2^0 = 2 seconds and the second 4; the third has already
            // been stopped by the limit above.
            StartRoutine(AfterRealSeconds(TOKEN_RETRY_SECONDS * std::pow(2.0, refusedAuthorisations_ - 1), retry));
        }
        return;
    }
    if (args.ConnectionState == ConnectionState::CONNECTED) {
        // Coming back from TESTING is the same connection found alive, so the channel is not
        // joined again and the refusal count stays as it is.
        if (args.PreviousConnectionState == ConnectionState::TESTING) {
            SetButtonAvailable(true);
            return;
        }
        refusedAuthorisations_ = 0;
        if (vorrelChat) vorrelChat->JoinChannel(WORLD_CHANNEL);
    }
}

void VorrelChatHelper::OnConnectError(VorrelChat&, const VorrelChat::AuthEventArgs& args) {
    ++refusedAuthorisations_;
    isConnected = false;
    // A refused token is of no more use: the drop that follows asks for a fresh one.
    chatToken.reset();
    chatTokenExpiry = 0;
    engine::Log::Warning("VorrelChatHelper: The chat server refused the chat token (code " +
                         std::to_string(static_cast<int>(args.Code)) + ").");
}

void VorrelChatHelper::OnJoinedChannel(VorrelChat&, const VorrelChat::JoinChannelEventArgs& args) {
    // Set here and not at CONNECTED, because an authorised connection that has not joined the
    // channel cannot yet carry its lines.
    isConnected = true;
    SetButtonAvailable(true);
    if (!args.ChannelId.empty() && args.ChannelId.front() == static_cast<char>(ChatChannel::WORLD) && worldChat) {
        worldChat->UpdatePlayersOnline(args.ActiveMembersInChannel);
    }
}

void VorrelChatHelper::OnChatReceived(VorrelChat&, const VorrelChat::ChatEventArgs& args) {
    if (IsMuted(args.PlayerId)) {
        engine::Log::Info("VorrelChatHelper: A line from muted " + args.PlayerId + " was not shown");
        return;
    }
    // A line without a channel belongs nowhere; one without a kind is an emote.
    if (args.ChannelId.empty()) return;
    const char channel = args.ChannelId.front();
    // Only the first character of the metadata decides the kind; anything after it is ignored.
    const char type = args.Metadata.empty() ? static_cast<char>(MessageType::EMOTE) : args.Metadata.front();
    if (socialButton) {
        socialButton->ReceiveMessage(channel, type, args.AdminRole, args.PlayerId, args.PlayerName, args.Message);
    }
    if (channel == static_cast<char>(ChatChannel::WORLD) && worldChat) {
        worldChat->ReceiveMessage(type, args.MessageId, args.AdminRole, args.PlayerId, args.PlayerName, args.Message);
        worldChat->UpdatePlayersOnline(args.ActiveMembersInChannel);
    }
}

void VorrelChatHelper::OnWarningReceived(VorrelChat&, const VorrelChat::WarningEventArgs& args) {
    if (Player* player = Player::instance) {
        if (args.IsMute) {
            // Whole seconds are added to the current time: 90500 milliseconds become 90 seconds,
            // the rest is dropped by the integer division.
            player->muteEndTime = static_cast<float>(Now() + static_cast<double>(args.MuteMillisRemaining / 1000));
        }
        Player::Warning warning;
        warning.discordMessageId = args.DiscordMessageId;
        warning.messageText = args.MessageText;
        warning.warningReason = args.Reason;
        warning.isRead = false;
        player->warnings.push_back(std::move(warning));
    }
    WarningScreen::Show();
}

// ----- The saved mute list -----------------------------------------------------------------------

std::string VorrelChatHelper::EncodeMutedPlayers(const std::map<std::string, std::string>& muted) {
    std::string saved;
    for (const auto& [id, name] : muted) {
        // Testing the whole text is enough to place the commas, as every piece holds at least its
        // "-". Two players p1 "Al-Bo" and p2 "Cy" give "p1-Al%2DBo,p2-Cy".
        if (!saved.empty()) saved += ',';
        saved += EscapeMuted(id) + "-" + EscapeMuted(name);
    }
    return saved;
}

// Adds to the given map, and an id already in it counts as a repeat, so the map should be empty at
// the start. The good pieces stay in it even when the result is false.
bool VorrelChatHelper::DecodeMutedPlayers(const std::string& saved, std::map<std::string, std::string>& muted) {
    bool whole = true;
    for (const std::string& piece : Split(saved, ',')) {
        // An empty piece is passed over without counting as bad, so an empty list loads as a
        // success.
        if (piece.empty()) continue;
        // The first "-" ends the id, since a "-" inside an id is escaped. For "p1-Al-Bo" the id is
        // "p1", the rest "Al-Bo" and the name "Al".
        const std::size_t dash = piece.find('-');
        const std::optional<std::string> id = dash == std::string::npos ? std::nullopt : UnescapeMuted(piece.substr(0, dash));
        // A name written before names were escaped keeps only its text up to its first "-".
        const std::string rest = dash == std::string::npos ? std::string() : piece.substr(dash + 1);
        const std::optional<std::string> name = UnescapeMuted(rest.substr(0, rest.find('-')));
        // An empty id is bad, an empty name is not. Of two pieces with the same id the first one
        // wins.
        if (!id || id->empty() || !name || muted.count(*id)) {
            whole = false;
            continue;
        }
        muted[*id] = *name;
    }
    return whole;
}

// Called for both directions: saving writes the list into the record, loading replaces the list
// with the record's.
void VorrelChatHelper::OnSaveFile(SaveFile::Data& record, bool isLoading) {
    if (!isLoading) {
        record.mutedPlayers = EncodeMutedPlayers(mutedPlayersById);
        return;
    }
    if (!record.mutedPlayers) return;
    // The record is the truth: what an earlier account muted does not carry over.
    mutedPlayersById.clear();
    if (!DecodeMutedPlayers(*record.mutedPlayers, mutedPlayersById)) {
        engine::Log::Error("Error loading muted players from save file.");
    }
}
