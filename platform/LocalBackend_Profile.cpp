// The player's public profile on the server's side: the character and display name, the chat
// token, other players' public records, warnings read, the title news, the level leaderboard,
// and the account deletion, which the chat server's request completes with the proof that
// "FlagForDeletion" handed out.
#include <algorithm>
#include <utility>
#include <vector>
#include <cctype>
#include <iterator>

#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"
#include "platform/NameRules.h"
#include "platform/SecureRandom.h"
#include "platform/Sha256.h"

namespace platform {
namespace {

using local_backend::Fail;
using local_backend::META_RULES;
using local_backend::MetaRow;
using BadRequest = LocalBackend::BadRequest;
using Code = BackendError::Code;
// The underwear sets a fighter can wear: 0 to 2.
constexpr int MAX_UNDERWEAR_TYPE = 2;

// Gives two lowercase hex digits per random byte, so RandomHex(32) is a text of 64 characters. If
// the random source cannot fill the buffer, the call is refused through Fail.
std::string RandomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (!SecureRandom::Fill(raw.data(), raw.size())) Fail(500, "Internal Server Error", Code::SERVICE_UNAVAILABLE, "no random source");
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    // The byte is taken as unsigned so that both halves index HEX from 0 to 15; a negative char
    // would shift to a negative index. The byte 0xA7 becomes "a7".
    for (const unsigned char b : raw) {
        text += HEX[b >> 4];
        text += HEX[b & 15];
    }
    return text;
}

// Accepts exactly four decimal parts from 0 to 255 joined by '-': "255-128-0-255" passes, while
// "1-2-3" ends with parts at 3 and fails. A doubled or trailing '-' gives an empty part, which is
// refused.
bool ValidColourText(const std::string& text) {
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('-', start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The length and digit tests must come before std::stoi, which throws on an empty or
        // non-numeric part and on a number too large for an int. What reaches it is at most 999.
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(part) > 255) {
            return false;
        }
        ++parts;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts == 4;
}

// Names that differ only in case share one key: "Ann" and "ANN" both give "ann". SetDisplayName
// must use this key both to look a name up and to store it, or the two would not meet.
std::string NameKey(const std::string& name) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

// One line of the board. The rank is not a field: it is the index in the sorted vector that Board
// returns.
struct Ranked {
    std::string accountId;
    std::string name;
    int level;
};

// Every named player not hidden from the board, highest level first (ties by account id).
std::vector<Ranked> Board(SqliteDatabase& store) {
    std::vector<Ranked> board;
    SqliteStatement read = store.Prepare("SELECT account_id FROM display_names ORDER BY account_id");
    std::vector<std::string> ids;
    while (read.Step()) ids.push_back(read.ColumnText(0));
    for (const std::string& id : ids) {
        const MetaRow meta = local_backend::LoadMeta(store, id);
        if (meta.flags.count(1)) continue;  // hidden from the leaderboard
        const Json record = local_backend::PlayerRecordJson(store, id);
        // The shown name comes from the meta row, since display_names keeps only the lower-cased
        // key.
        board.push_back({id, meta.name, record.at("level").get<int>()});
    }
    // The sort must be stable: the query delivered the ids in order, and players of equal level
    // keep that order. With a plain sort, tied players could change places between calls.
    std::stable_sort(board.begin(), board.end(), [](const Ranked& a, const Ranked& b) { return a.level > b.level; });
    return board;
}

// Cuts a page out of the board. The position given is the index in the whole board, counted from
// 0, not in the page. A page past the end is cut short: from 10 with count 5 on a board of 12
// gives positions 10 and 11.
LeaderboardResult Entries(const std::vector<Ranked>& board, std::size_t from, std::size_t count) {
    LeaderboardResult result;
    for (std::size_t i = from; i < board.size() && i < from + count; ++i) {
        result.leaderboard.push_back({board[i].accountId, board[i].name, static_cast<int>(i), board[i].level});
    }
    return result;
}

// Must run before the count is cast to std::size_t, where a negative number would turn into a huge
// one.
void RequireResultCount(int maxResults) {
    if (maxResults < 1 || maxResults > META_RULES.maxLeaderboardResults) {
        Fail(400, "Bad Request", Code::INVALID_PARAMETERS,
             "the result count must be 1 to " + std::to_string(META_RULES.maxLeaderboardResults));
    }
}

}  // namespace

namespace local_backend {

// Returns the first problem found as a text for the player, or an empty text when the name is
// acceptable. CreateCharacter and SetDisplayName both ask it and put the text into their own
// refusal, so the same rules hold on both ways in.
std::string DisplayNameProblem(const std::string& name) {
    if (name.size() < META_RULES.minDisplayNameLength || name.size() > META_RULES.maxDisplayNameLength) {
        return "a name must be " + std::to_string(META_RULES.minDisplayNameLength) + " to " +
               std::to_string(META_RULES.maxDisplayNameLength) + " characters";
    }
    if (!std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == ' ' || c == '_' || c == '-'; })) {
        return "a name may hold only letters, digits, spaces, '_' and '-'";
    }
    // front() and back() need a name that is not empty, which rests on the minimum length being
    // above 0. NameKey changes only the case, so without this rule "Ann Lee" and "Ann  Lee" would
    // count as two different names.
    if (name.front() == ' ' || name.back() == ' ' || name.find("  ") != std::string::npos) {
        return "a name may not start or end with a space, or hold two in a row";
    }
    const NameRules& rules = NameRules::Packaged();
    if (rules.IsReserved(name)) return "that name is reserved";
    if (rules.IsOffensive(name)) return "that name is not allowed";
    return {};
}

// The validity, in seconds, goes out beside the token so that the client can tell how long it may
// use it.
Json GetChatToken(LocalBackend::FunctionContext& context) {
    return {{"chatToken", NewChatToken(context.store(), context.accountId())},
            {"chatTokenValiditySeconds", META_RULES.chatTokenValiditySeconds}};
}

// Every parameter is checked before the meta row is loaded, so a refused request changes nothing.
// Whether the name is already taken is settled in SetDisplayName, not here.
Json CreateCharacter(LocalBackend::FunctionContext& context) {
    const std::string name = context.TextParameter("name", META_RULES.maxDisplayNameLength);
    if (const std::string problem = DisplayNameProblem(name); !problem.empty()) throw BadRequest("CreateCharacter: " + problem);
    std::string hairName;
    // A null hair name leaves the text empty, and an empty one skips the check against the list of
    // styles.
    if (!context.IsNullParameter("hairName")) hairName = context.TextParameter("hairName", 40);
    if (!hairName.empty() && std::find(std::begin(HAIR_STYLE_NAMES), std::end(HAIR_STYLE_NAMES), hairName) ==
                                 std::end(HAIR_STYLE_NAMES)) {
        throw BadRequest("CreateCharacter: no such hair style");
    }
    // 15 characters is the longest valid colour, "255-255-255-255".
    const std::string skin = context.TextParameter("skinColour", 15);
    const std::string hairColour = context.TextParameter("hairColour", 15);
    if (!ValidColourText(skin) || !ValidColourText(hairColour)) throw BadRequest("CreateCharacter: a colour is not r-g-b-a");
    const int underwear = static_cast<int>(context.IntParameter("underwearType", 0, MAX_UNDERWEAR_TYPE));
    // The stored row is loaded and altered, not built anew, so the fields this call does not set
    // keep their values when it is saved.
    MetaRow meta = LoadMeta(context.store(), context.accountId());
    meta.name = name;
    meta.hairName = hairName;
    meta.skinColour = skin;
    meta.hairColour = hairColour;
    meta.underwearType = underwear;
    SaveMeta(context.store(), context.accountId(), meta);
    return Json::object();
}

Json AcceptDevMessage(LocalBackend::FunctionContext& context) {
    MetaRow meta = LoadMeta(context.store(), context.accountId());
    meta.devMessageAccepted = true;
    SaveMeta(context.store(), context.accountId(), meta);
    return Json::object();
}

Json CheckWarnings(LocalBackend::FunctionContext& context) {
    const int checked = static_cast<int>(context.IntParameter("warningsChecked", 0, META_RULES.maxWarningsChecked));
    MetaRow meta = LoadMeta(context.store(), context.accountId());
    // The count never goes down: with 3 stored, a late or repeated request for 2 leaves it at 3.
    meta.warningsChecked = std::max(meta.warningsChecked, checked);
    SaveMeta(context.store(), context.accountId(), meta);
    return Json::object();
}

// Only what the profile shows; another player's private data stays private.
Json GetLeaderboardPlayerData(LocalBackend::FunctionContext& context) {
    const std::string id = context.TextParameter("playerId", LocalBackend::MAX_ID_LENGTH);
    SqliteDatabase& store = context.store();
    SqliteStatement find = store.Prepare("SELECT 1 FROM accounts WHERE id = ?1");
    find.Bind(1, id);
    // The id comes from the client, so the record is built only once the account is known to
    // exist.
    if (!find.Step()) throw BadRequest("GetLeaderboardPlayerData: no such player");
    const Json record = PlayerRecordJson(store, id);
    Json equipped = Json::array();
    for (const Json& item : record.at("inventory")) {
        const Json& worn = record.at("equipped");
        // Only items whose id is in the equipped list go into the reply; the rest of the inventory
        // is left out.
        if (std::find(worn.begin(), worn.end(), item.at("id")) != worn.end()) equipped.push_back(item);
    }
    // A player without a name gives an empty text, so the reader gets a text in either case.
    return {{"name", record.at("name").is_null() ? Json("") : record.at("name")},
            {"level", record.at("level")},
            {"highestBasePower", record.at("highestBasePower")},
            {"planetPatrolRecord", record.at("planetPatrolRecord")},
            {"hairName", record.at("hairName")},
            {"underwearType", record.at("underwearType")},
            {"skinColour", record.at("skinColour")},
            {"hairColour", record.at("hairColour")},
            {"equipped", equipped}};
}

// The proof is kept only as its hash, and lapses after a while.
Json FlagForDeletion(LocalBackend::FunctionContext& context) {
    // The plain token exists only in this reply. Asking again overwrites the stored hash, so an
    // earlier token stops working.
    const std::string token = RandomHex(32);
    MetaRow meta = LoadMeta(context.store(), context.accountId());
    meta.deletionTokenHash = Sha256Hex(token);
    // The LL suffix has the milliseconds computed in 64 bits; in a 32-bit int, a validity beyond
    // about 24 days would overflow.
    meta.deletionTokenExpiresMs = UnixNowMs() + META_RULES.deletionTokenValiditySeconds * 1000LL;
    SaveMeta(context.store(), context.accountId(), meta);
    return {{"deletionToken", token}};
}

// The proof is the primary key, so a deletion is recorded once. The table has no account column; a
// repeat is recognised only by computing the same proof again.
const char* const DELETIONS_MIGRATION =
    R"(CREATE TABLE deletions (proof_hash TEXT PRIMARY KEY, time_ms INTEGER NOT NULL);)";

namespace {

// What a deletion leaves behind to answer its repeat: a hash of the account and its proof, from
// which neither can be read back.
std::string DeletionProof(const std::string& account, const std::string& tokenHash) {
    // Takes the token's hash, not the token itself. DeletePlayer and MigrateDeletions must build
    // the proof in the same way, or deletions carried over from the old table would no longer be
    // recognised.
    return Sha256Hex(account + ":" + tokenHash);
}

// Every row that holds the account, by table and column: the account row itself goes last, once
// nothing refers to it.
constexpr std::pair<const char*, const char*> ACCOUNT_ROWS[] = {
    {"account_logins", "account_id"},  {"user_data", "account_id"},     {"player_events", "account_id"},
    {"zone_progress", "account_id"},   {"email_credentials", "account_id"}, {"bans", "account_id"},
    {"recovery_mails", "account_id"},  {"players", "account_id"},       {"player_items", "account_id"},
    {"player_progress", "account_id"}, {"player_growth", "account_id"}, {"player_meta", "account_id"},
    {"display_names", "account_id"},   {"mt_purchases", "account_id"},  {"request_answers", "account_id"},
    {"player_counters", "account_id"}, {"chat_warnings", "account_id"}, {"chat_reports", "reporter_id"},
    {"chat_reports", "reported_id"},   {"accounts", "id"},
};

}  // namespace

// Turns the rows of the older deleted_accounts table into proofs. The deletions table must exist
// before this runs. No transaction is opened here, so a caller who wants the copying and the drop
// to stand or fall together must hold one.
void MigrateDeletions(SqliteDatabase& store) {
    std::vector<std::pair<std::string, std::int64_t>> proofs;
    SqliteStatement read = store.Prepare("SELECT account_id, token_hash, time_ms FROM deleted_accounts");
    while (read.Step()) proofs.emplace_back(DeletionProof(read.ColumnText(0), read.ColumnText(1)), read.ColumnInt(2));
    for (const auto& [proof, time] : proofs) {
        // Rows that give the same proof collapse into the first one instead of failing on the
        // primary key.
        store.Prepare("INSERT OR IGNORE INTO deletions (proof_hash, time_ms) VALUES (?1, ?2)").Bind(1, proof).Bind(2, time).Step();
    }
    // SQLite refuses to drop a table that an unfinished SELECT still reads, which is why the rows
    // were first read to the end into a vector.
    store.Exec("DROP TABLE deleted_accounts");
}

// Answers 400 for a malformed body, 200 for a deletion made now or earlier, and 403 for any other
// request. The token must match the hash that FlagForDeletion stored and must not have lapsed.
HttpResponse DeletePlayer(SqliteDatabase& store, const std::string& body) {
    HttpResponse response;
    response.connected = true;
    auto answer = [&](int status, const char* text) {
        response.status = status;
        response.body = JsonText({{"result", text}});
        return response;
    };
    const std::optional<Json> request = ParseJson(body);
    if (!request || !request->is_object()) return answer(400, "the body must be one JSON object");
    auto id = request->find("masterPlayerId");
    auto token = request->find("deletionToken");
    if (id == request->end() || !id->is_string() || token == request->end() || !token->is_string()) {
        return answer(400, "masterPlayerId and deletionToken must be texts");
    }
    const std::string account = id->get<std::string>();
    // Opened before the lookups, so the checks and the deletion belong to one unit. The refusals
    // below return before anything has been written.
    SqliteTransaction transaction(store);
    // A repeat of a deletion that was made (its answer lost, and the game asking again when it
    // next starts) gets the same answer.
    const std::string tokenHash = Sha256Hex(token->get<std::string>());
    const std::string proof = DeletionProof(account, tokenHash);
    SqliteStatement deleted = store.Prepare("SELECT 1 FROM deletions WHERE proof_hash = ?1");
    deleted.Bind(1, proof);
    // This must come before the account lookup: after a deletion the account row is gone, and a
    // repeat would be answered with 403.
    if (deleted.Step()) return answer(200, "deleted");
    SqliteStatement find = store.Prepare("SELECT 1 FROM accounts WHERE id = ?1");
    find.Bind(1, account);
    if (!find.Step()) return answer(403, "the deletion is not allowed");
    MetaRow meta = LoadMeta(store, account);
    // Every refusal reads the same, so the answer tells nothing about other accounts.
    if (meta.deletionTokenHash.empty() || meta.deletionTokenHash != tokenHash ||
        UnixNowMs() > meta.deletionTokenExpiresMs) {
        return answer(403, "the deletion is not allowed");
    }
    // The account and everything of it go together, in this one transaction.
    for (const auto& [table, column] : ACCOUNT_ROWS) {
        // SQL cannot bind table or column names, so they are joined in from the constant
        // ACCOUNT_ROWS, while the account id from the request is bound. A new table that refers to
        // accounts needs its row in that list, ahead of "accounts".
        const std::string sql = std::string("DELETE FROM ") + table + " WHERE " + column + " = ?1";
        store.Prepare(sql.c_str()).Bind(1, account).Step();
    }
    // Recorded in the same transaction as the deletion, so there is no state in which the account
    // is gone but its repeat goes unrecognised.
    store.Prepare("INSERT INTO deletions (proof_hash, time_ms) VALUES (?1, ?2)").Bind(1, proof).Bind(2, UnixNowMs()).Step();
    transaction.Commit();
    return answer(200, "deleted");
}

TitleNewsResult TitleNews(SqliteDatabase& store) {
    TitleNewsResult result;
    // Newest first; the id settles the order of items with the same time.
    SqliteStatement read = store.Prepare("SELECT id, time_ms, title, body FROM title_news ORDER BY time_ms DESC, id");
    while (read.Step()) result.news.push_back({read.ColumnText(0), read.ColumnInt(1), read.ColumnText(2), read.ColumnText(3)});
    return result;
}

NoResult SetDisplayName(SqliteDatabase& store, const std::string& account, const std::string& name) {
    if (const std::string problem = DisplayNameProblem(name); !problem.empty()) {
        Fail(400, "Bad Request", Code::INVALID_PARAMETERS, problem);
    }
    // The check that the name is free and the insert that takes it share one transaction, as do
    // the name table and the meta row, so the two places change together.
    SqliteTransaction transaction(store);
    SqliteStatement taken = store.Prepare("SELECT account_id FROM display_names WHERE name_key = ?1");
    taken.Bind(1, NameKey(name));
    // A row held by the same account is let through, so a player may change just the case of a
    // name, as from "ann" to "Ann".
    if (taken.Step() && taken.ColumnText(0) != account) {
        Fail(400, "Bad Request", Code::NAME_NOT_AVAILABLE, "that name is taken");
    }
    // The old row goes first: it frees the former name for others, keeps the account to one name,
    // and makes way for a new name with the same key.
    store.Prepare("DELETE FROM display_names WHERE account_id = ?1").Bind(1, account).Step();
    store.Prepare("INSERT INTO display_names (name_key, account_id) VALUES (?1, ?2)").Bind(1, NameKey(name)).Bind(2, account).Step();
    MetaRow meta = LoadMeta(store, account);
    meta.name = name;
    SaveMeta(store, account, meta);
    transaction.Commit();
    return {};
}

// The rank counts from 0, and -1 means the player is not on the board, having no display name or
// having the hiding flag set. Each call builds the whole board, so its cost grows with the number
// of named players.
int RankOf(SqliteDatabase& store, const std::string& accountId) {
    // The rank every reply names is the board's own, so the HUD and the board never disagree.
    const std::vector<Ranked> board = Board(store);
    const auto at = std::find_if(board.begin(), board.end(), [&](const Ranked& r) { return r.accountId == accountId; });
    return at == board.end() ? -1 : static_cast<int>(at - board.begin());
}

LeaderboardResult Leaderboard(SqliteDatabase& store, const GetLeaderboardRequest& request) {
    if (request.statisticName != "Level-v2") Fail(400, "Bad Request", Code::INVALID_PARAMETERS, "no such statistic");
    // Checked before the cast to std::size_t below. A start past the last player is no error and
    // gives an empty page.
    if (request.startPosition < 0) Fail(400, "Bad Request", Code::INVALID_PARAMETERS, "the start position must be 0 or more");
    RequireResultCount(request.maxResults);
    return Entries(Board(store), static_cast<std::size_t>(request.startPosition), static_cast<std::size_t>(request.maxResults));
}

// Gives a page with the player near its middle, moved where the board's start or end is too close.
// A player who is not on the board gets an empty result, not a refusal.
LeaderboardResult LeaderboardAround(SqliteDatabase& store, const std::string& account,
                                    const GetLeaderboardAroundPlayerRequest& request) {
    if (request.statisticName != "Level-v2") Fail(400, "Bad Request", Code::INVALID_PARAMETERS, "no such statistic");
    RequireResultCount(request.maxResults);
    // An empty playerId means the caller.
    const std::string& id = request.playerId.empty() ? account : request.playerId;
    const std::vector<Ranked> board = Board(store);
    auto at = std::find_if(board.begin(), board.end(), [&](const Ranked& r) { return r.accountId == id; });
    if (at == board.end()) return {};
    const auto count = static_cast<std::size_t>(request.maxResults);
    const auto index = static_cast<std::size_t>(at - board.begin());
    // The comparison comes before the subtraction because an unsigned index would wrap below 0.
    // Index 7 with count 5 starts at 5, which puts two players on either side.
    std::size_t from = index > count / 2 ? index - count / 2 : 0;
    // A page that would run past the end moves back to stay full: on a board of 8, a start of 5
    // with count 5 becomes 3, covering 3 to 7. A board smaller than the page starts at 0 and is
    // shown whole.
    if (from + count > board.size()) from = board.size() > count ? board.size() - count : 0;
    return Entries(board, from, count);
}

}  // namespace local_backend
}  // namespace platform
