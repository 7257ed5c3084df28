/*
 * Turns each client message into deliveries and, at times, an order to close the sender, without
 * touching a socket. Handle charges the session's message allowance, then picks a handler by the
 * first letter. Membership is kept twice, in the session's channels and in members_, and Join,
 * Leave and Close change both together. A session must authorise before it can join and join
 * before its lines go out. What is counted per player lives in accounts_ under the account id and
 * outlasts the session, so reconnecting resets neither the wait between lines nor the reports of
 * the last minute.
 */
#include "platform/ChatRoom.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/RichText.h"
#include "platform/ChatWire.h"
#include "platform/Utf8.h"

namespace platform {
namespace {

constexpr const char* PONG = "T.PONG";
constexpr std::int64_t MINUTE_MS = 60 * 1000;
// The server's message ids are its prefix and a count; a longer id names no line.
constexpr std::size_t MAX_MESSAGE_ID_BYTES = 64;

std::string Lower(std::string text) {
    // The cast matters: tolower is undefined for a negative char, which a byte of a UTF-8
    // character may be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsBlank(const std::string& text) {
    // An empty text counts as blank too, since all_of is true when there is nothing to test.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// At most this many characters, cut at a character's edge.
std::string FirstCharacters(const std::string& text, std::size_t characters) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < characters && i < text.size(); ++n) {
        // Where no length can be told, one byte counts as one character, so the loop moves on in
        // any case.
        const std::size_t length = Utf8::CharacterLength(text, i);
        i += length ? length : 1;
    }
    return text.substr(0, i);
}

// A text that may not hold a field separator.
std::string NoDots(std::string text) {
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// to_string writes six decimals; the zeros at the end go, then a dot left bare: 2 becomes
// "2.000000", "2." and "2", while 2.5 ends as "2.5".
std::string FormatNumber(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// The field after the type, as the client sent it.
std::string FieldOf(const std::string& message) {
    // A bare "J" has no second field and gives "", which Join answers with J.2.
    const std::vector<std::string> fields = ChatWire::Tokenise(message, 2);
    return fields.size() > 1 ? fields[1] : std::string();
}

}  // namespace

ChatRoom::ChatRoom(std::shared_ptr<ChatDirectory> directory, ChatRules rules, std::function<std::int64_t()> nowMs,
                   std::string idPrefix)
    : directory_(std::move(directory)), rules_(std::move(rules)), nowMs_(std::move(nowMs)), idPrefix_(std::move(idPrefix)) {}

// Dots are replaced last, so one that the escaping brought in would go as well.
std::string ChatRoom::SafeName(const std::string& name) { return NoDots(engine::RichText::Escape(name)); }

// A new session starts with the full burst, counted from now. The reference stays valid while
// other sessions are added, because a map does not move its elements.
ChatRoom::Session& ChatRoom::SessionFor(SessionId id) {
    auto found = sessions_.find(id);
    if (found != sessions_.end()) return found->second;
    Session& session = sessions_[id];
    session.allowance = rules_.messageBurst;
    session.countedMs = nowMs_();
    return session;
}

void ChatRoom::Open(SessionId session) { SessionFor(session); }

// Takes the session out of each channel it was in before forgetting it; otherwise lines would
// still be addressed to it and the member counts would stay too high. An unknown id changes
// nothing.
void ChatRoom::Close(SessionId id) {
    const auto found = sessions_.find(id);
    if (found == sessions_.end()) return;
    for (const std::string& channel : found->second.channels) {
        auto in = members_.find(channel);
        if (in == members_.end()) continue;
        in->second.erase(id);
        if (in->second.empty()) members_.erase(in);
    }
    sessions_.erase(found);
}

bool ChatRoom::IsAuthorised(SessionId id) const {
    const auto found = sessions_.find(id);
    return found != sessions_.end() && found->second.member.has_value();
}

std::size_t ChatRoom::UnauthorisedCount() const {
    return static_cast<std::size_t>(
        std::count_if(sessions_.begin(), sessions_.end(), [](const auto& s) { return !s.second.member; }));
}

bool ChatRoom::TakeAllowance(Session& session, std::int64_t now) const {
    // A clock set back gives nothing; one that leaps ahead refills no more than the burst.
    const std::int64_t elapsed = std::max<std::int64_t>(0, now - session.countedMs);
    // The counted time does not go back with the clock, or the same stretch would be credited
    // twice once the clock had caught up.
    session.countedMs = std::max(session.countedMs, now);
    // Fractions are kept between calls. At 5 messages a second, a session left with 0.4 gains 200
    // * 5 / 1000 = 1 in 200 ms, may send at 1.4 and is back at 0.4.
    session.allowance = std::min<double>(rules_.messageBurst,
                                         session.allowance + static_cast<double>(elapsed) * rules_.messagesPerSecond / 1000);
    if (session.allowance < 1) return false;
    session.allowance -= 1;
    return true;
}

std::string ChatRoom::Known(const std::string& channel) const {
    const auto& listed = rules_.channels;
    return std::find(listed.begin(), listed.end(), channel) != listed.end() ? channel : std::string();
}

int ChatRoom::MembersIn(const std::string& channel, const Session& asking) const {
    if (!asking.channels.count(channel)) return 0;
    const auto found = members_.find(channel);
    return found == members_.end() ? 0 : static_cast<int>(found->second.size());
}

ChatRoom::Outcome ChatRoom::Handle(SessionId from, std::string_view text) {
    Outcome out;
    Session& session = SessionFor(from);
    // Charged before the message is looked at, so empty, unknown and refused messages use up the
    // allowance too.
    if (!TakeAllowance(session, nowMs_())) {
        out.closeSender = true;
        out.closeReason = "Too many messages.";
        return out;
    }
    if (text.empty()) return out;
    const std::string message(text);
    // Just the first byte decides, so "T" and "T.anything" get the same answer.
    switch (message.front()) {
        case 'A': Authorise(from, session, message, out); break;
        case 'J': Join(from, session, message, out); break;
        case 'L': Leave(from, session, message, out); break;
        case 'C': Line(from, session, message, out); break;
        case 'R': Report(session, message); break;
        case 'T': out.deliveries.push_back({from, PONG}); break;
        default: break;
    }
    return out;
}

void ChatRoom::Authorise(SessionId from, Session& session, const std::string& message, Outcome& out) {
    ChatMember member;
    int code = 0;
    switch (directory_->Authorise(FieldOf(message), member)) {
        case ChatDirectory::Verdict::ACCEPTED: code = 0; break;
        case ChatDirectory::Verdict::UNKNOWN: code = 2; break;
        case ChatDirectory::Verdict::MALFORMED: code = 3; break;
        case ChatDirectory::Verdict::EXPIRED: code = 4; break;
    }
    // A token that is not accepted leaves an earlier member in place; one that is accepted
    // replaces him, while the channels already joined stay.
    if (code == 0) session.member = member;
    out.deliveries.push_back({from, "A." + std::to_string(code)});
}

void ChatRoom::Join(SessionId from, Session& session, const std::string& message, Outcome& out) {
    const std::string channel = Known(FieldOf(message));
    if (!session.member || channel.empty()) {
        out.deliveries.push_back({from, "J.2." + channel});
        return;
    }
    if (session.channels.count(channel)) {
        out.deliveries.push_back({from, "J.3." + channel});
        return;
    }
    session.channels.insert(channel);
    members_[channel].insert(from);
    // Counted after the insert, so the newcomer is included: the first one in channel W gets
    // J.0.1.W.
    out.deliveries.push_back({from, "J.0." + std::to_string(MembersIn(channel, session)) + "." + channel});
}

void ChatRoom::Leave(SessionId from, Session& session, const std::string& message, Outcome& out) {
    const std::string channel = Known(FieldOf(message));
    // The erase is test and removal in one: it returns 0 when the session was not in the channel.
    if (channel.empty() || !session.channels.erase(channel)) {
        out.deliveries.push_back({from, "L.2." + channel});
        return;
    }
    auto found = members_.find(channel);
    if (found != members_.end()) {
        found->second.erase(from);
        // A channel without members has no entry, so members_ holds no empty sets.
        if (found->second.empty()) members_.erase(found);
    }
    out.deliveries.push_back({from, "L.0." + channel});
}

void ChatRoom::Line(SessionId from, Session& session, const std::string& message, Outcome& out) {
    const std::vector<std::string> fields = ChatWire::Tokenise(message, 4);
    // Type, channel, kind and text are all needed; a shorter message is dropped without an answer.
    if (fields.size() < 4) return;
    const std::string channel = Known(fields[1]);
    const bool knownKind = fields[2] == "C" || fields[2] == "E" || fields[2] == "_";
    const std::string metadata = knownKind ? fields[2] : "_";
    const std::string& text = fields[3];
    // The reason comes last, so its dots shift no field. An emote to an unlisted channel is
    // answered "C.2..0.E.Join the channel first.", with the channel empty and the count 0.
    const auto refuse = [&](int code, const std::string& why) {
        out.deliveries.push_back({from, "C." + std::to_string(code) + "." + channel + "." +
                                            std::to_string(MembersIn(channel, session)) + "." + metadata + "." + why});
    };
    if (channel.empty() || !session.channels.count(channel)) return refuse(2, "Join the channel first.");
    if (!knownKind) return refuse(1, "Unknown kind of line.");
    // Being in a channel proves that the member is set: Join lets in authorised sessions only, and
    // nothing here clears the member afterwards. The channel test above must therefore stay first.
    const ChatMember& member = *session.member;
    if (member.name.empty()) return refuse(1, "Create your fighter first.");
    // The base power is the one the directory gave at the authorisation; a higher one counts after
    // the client has authorised again.
    if (member.basePower < rules_.minBasePower) {
        return refuse(1, "You need a base power of " + FormatNumber(rules_.minBasePower) + " to chat.");
    }
    const std::int64_t now = nowMs_();
    // Asked anew for each line, so a mute does not have to wait for the player to reconnect.
    const ChatStanding standing = directory_->StandingOf(member.accountId);
    if (standing.muteEndMs > now) {
        // Rounded up, so the answer does not say 0 while the mute still runs: 1 ms left gives 1
        // second, 1500 ms give 2.
        const std::int64_t seconds = (standing.muteEndMs - now + 999) / 1000;
        return refuse(1, "You are muted for " + std::to_string(seconds) + " more seconds.");
    }
    const std::optional<std::size_t> characters = Utf8::CountCharacters(text);
    // A text whose characters cannot be counted is refused here as well, before the count is read
    // below.
    if (!characters || IsBlank(text)) return refuse(1, "An empty line.");
    if (*characters > rules_.maxLineCharacters) {
        return refuse(1, "A line may be at most " + std::to_string(rules_.maxLineCharacters) + " characters.");
    }
    Account& account = accounts_[member.accountId];
    // The wait belongs to the account, so a second connection does not shorten it. With 6 seconds,
    // a line sent at 10000 ms holds the next one back until 16000 ms.
    if (account.lastLineMs && now - *account.lastLineMs < static_cast<std::int64_t>(rules_.secondsBetweenLines) * 1000) {
        return refuse(1, "Wait " + std::to_string(rules_.secondsBetweenLines) + " seconds between lines.");
    }
    // Tested after the wait, so a line that comes too soon earns no warning.
    if (const ChatWarningRule* broken = BrokenRule(text)) {
        Warn(from, member, standing, *broken, text, now, out);
        return refuse(1, "The line broke the chat rules: " + NoDots(broken->reason));
    }

    // Set once the checks above have passed, so a refused line, even one that earned a warning,
    // does not start the wait again.
    account.lastLineMs = now;
    const std::string messageId = idPrefix_ + "-" + std::to_string(++lines_);
    // Kept so that Report can find the author and the text by the message id.
    recent_.push_back({messageId, member.accountId, text});
    while (recent_.size() > rules_.recentLinesKept) recent_.pop_front();
    // The account id and the name stand before the text, so their dots must go; the text is the
    // last field and keeps its own.
    const std::optional<std::string> line =
        ChatWire::Join('C', {"0", channel, std::to_string(MembersIn(channel, session)), metadata,
                             NoDots(member.accountId), messageId, member.admin ? "1" : "0", SafeName(member.name), text});
    if (!line) return refuse(1, "The line cannot be sent.");
    for (const SessionId to : members_[channel]) out.deliveries.push_back({to, *line});
}

// The first rule with a phrase in the line wins, in the order of the rules. The phrase may be part
// of a longer word: "noob" is found in "noobs". The pointer leads into rules_, which is constant
// and lives as long as the room.
const ChatWarningRule* ChatRoom::BrokenRule(const std::string& text) const {
    const std::string lower = Lower(text);
    for (const ChatWarningRule& rule : rules_.warnings) {
        for (const std::string& phrase : rule.phrases) {
            // An empty phrase is skipped, as find would see it in every line.
            if (!phrase.empty() && lower.find(Lower(phrase)) != std::string::npos) return &rule;
        }
    }
    return nullptr;
}

void ChatRoom::Warn(SessionId from, const ChatMember& member, const ChatStanding& standing, const ChatWarningRule& rule,
                    const std::string& text, std::int64_t now, Outcome& out) {
    // The standing was read before this warning was recorded, so the rule's points are added here.
    const int points = standing.warningPoints + rule.points;
    int muteSeconds = 0;
    // The last step that matches is kept, which is why the steps must rise. With steps at 2, 3 and
    // 4 points, a player with 1 point who earns 1 more reaches 2 and is muted for 300 seconds.
    for (const ChatMuteStep& step : rules_.mutes) {
        if (points >= step.points) muteSeconds = step.muteSeconds;
    }
    ChatWarningRecord warning;
    warning.moderationId = "mod-" + idPrefix_ + "-" + std::to_string(++warnings_);
    warning.messageText = text;
    warning.reason = NoDots(rule.reason);
    warning.points = rule.points;
    // An end of 0 stands for no mute. The seconds are widened before the multiplication, since an
    // int of milliseconds would overflow after about 24 days.
    warning.muteEndMs = muteSeconds ? now + static_cast<std::int64_t>(muteSeconds) * 1000 : 0;
    warning.timeMs = now;
    directory_->RecordWarning(member.accountId, warning);
    out.deliveries.push_back({from, "W." + warning.moderationId + "." + std::to_string(points) + "." + warning.reason +
                                        "." + (muteSeconds ? "1" : "0") + "." +
                                        std::to_string(static_cast<std::int64_t>(muteSeconds) * 1000) + "." + text});
}

void ChatRoom::Report(Session& session, const std::string& message) {
    if (!session.member) return;
    const std::vector<std::string> fields = ChatWire::Tokenise(message, 3);
    if (fields.size() < 3) return;
    const std::int64_t now = nowMs_();
    Account& account = accounts_[session.member->accountId];
    const std::string& messageId = fields[1];
    // Tested before the minute's count, so reporting the same line twice uses up nothing.
    if (messageId.empty() || messageId.size() > MAX_MESSAGE_ID_BYTES || account.reported.count(messageId)) return;
    while (!account.reportTimes.empty() && now - account.reportTimes.front() >= MINUTE_MS) account.reportTimes.pop_front();
    // With 10 a minute, the eleventh is dropped until the oldest is 60000 ms old and leaves the
    // queue above.
    if (static_cast<int>(account.reportTimes.size()) >= rules_.reportsPerMinute) return;
    account.reportTimes.push_back(now);
    account.reportedOrder.push_back(messageId);
    account.reported.insert(messageId);
    // The queue tells which id is oldest and the set finds one fast, so both must change together.
    // An id that falls out may be reported again.
    while (account.reportedOrder.size() > rules_.reportedIdsKept) {
        account.reported.erase(account.reportedOrder.front());
        account.reportedOrder.pop_front();
    }

    ChatReport report;
    report.reporterId = session.member->accountId;
    report.messageId = messageId;
    report.reason = FirstCharacters(fields[2], rules_.maxReasonCharacters);
    report.timeMs = now;
    // Author and text come from the room's own record, not from the reporter. When the line is no
    // longer kept, neither is filled in and the report is recorded all the same.
    for (const RecentLine& line : recent_) {
        if (line.messageId == report.messageId) {
            report.reportedId = line.accountId;
            report.messageText = line.text;
        }
    }
    directory_->RecordReport(report);
}

}  // namespace platform
