// The world chat as the local backend serves it: the tokens it hands out enter the registry its
// chat server reads, and the chat server's warnings and reports are kept in the store, the
// warnings as part of the player's record.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "platform/ChatReportWriter.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "platform/LocalBackendRules.h"
#include "platform/WebSocketClient.h"

namespace platform {
namespace local_backend {

const char* const CHAT_MIGRATION =
    R"(CREATE TABLE chat_warnings (id INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL REFERENCES accounts(id),
                                   moderation_id TEXT NOT NULL, message TEXT NOT NULL, reason TEXT NOT NULL,
                                   points INTEGER NOT NULL, mute_end_ms INTEGER NOT NULL, time_ms INTEGER NOT NULL);
       CREATE INDEX chat_warnings_by_account ON chat_warnings (account_id, id);
       CREATE TABLE chat_reports (id INTEGER PRIMARY KEY AUTOINCREMENT, reporter_id TEXT NOT NULL, message_id TEXT NOT NULL,
                                  reported_id TEXT NOT NULL, message TEXT NOT NULL, reason TEXT NOT NULL,
                                  time_ms INTEGER NOT NULL);)";

namespace {

thread_local ChatTokenRegistry* threadChatTokens = nullptr;

struct StoredWarning {
    std::string moderationId;
    std::string message;
    std::string reason;
    int points = 0;
    std::int64_t muteEndMs = 0;
};

std::vector<StoredWarning> WarningsOf(SqliteDatabase& store, const std::string& accountId) {
    SqliteStatement read = store.Prepare(
        "SELECT moderation_id, message, reason, points, mute_end_ms FROM chat_warnings WHERE account_id = ?1 ORDER BY id");
    read.Bind(1, accountId);
    std::vector<StoredWarning> warnings;
    while (read.Step()) {
        warnings.push_back({read.ColumnText(0), read.ColumnText(1), read.ColumnText(2),
                            static_cast<int>(read.ColumnInt(3)), read.ColumnInt(4)});
    }
    return warnings;
}

ChatStanding StandingIn(const std::vector<StoredWarning>& warnings) {
    ChatStanding standing;
    for (const StoredWarning& w : warnings) {
        standing.warningPoints += w.points;
        standing.muteEndMs = std::max(standing.muteEndMs, w.muteEndMs);
    }
    return standing;
}

}  // namespace

void UseChatTokens(ChatTokenRegistry* registry) { threadChatTokens = registry; }

std::string NewChatToken(SqliteDatabase& store, const std::string& accountId) {
    if (!threadChatTokens) Fail(500, "Internal Server Error", BackendError::Code::SERVICE_UNAVAILABLE, "no chat token registry");
    ChatMember member;
    member.accountId = accountId;
    member.name = LoadMeta(store, accountId).name;
    member.basePower = LoadGrowth(store, accountId).record.value("highestBasePower", RULES.startingBasePower);
    const std::optional<std::string> token =
        threadChatTokens->Issue(member, StandingIn(WarningsOf(store, accountId)), META_RULES.chatTokenValiditySeconds);
    if (!token) Fail(500, "Internal Server Error", BackendError::Code::SERVICE_UNAVAILABLE, "no random source");
    return *token;
}

void AddChatToRecord(SqliteDatabase& store, const std::string& accountId, Json& record) {
    const std::vector<StoredWarning> warnings = WarningsOf(store, accountId);
    const int acknowledged = LoadMeta(store, accountId).warningsChecked;
    Json list = Json::array();
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        list.push_back({{"discordMessageId", warnings[i].moderationId},
                        {"messageText", warnings[i].message},
                        {"warningReason", warnings[i].reason},
                        {"read", static_cast<int>(i) < acknowledged}});
    }
    const ChatStanding standing = StandingIn(warnings);
    record["warnings"] = std::move(list);
    record["warningPoints"] = standing.warningPoints;
    // A double, as the other end times are written.
    record["muteEndTime"] = static_cast<double>(standing.muteEndMs);
}

}  // namespace local_backend

namespace {

const char* const INSERT_REPORT =
    "INSERT INTO chat_reports (reporter_id, message_id, reported_id, message, reason, time_ms) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

// One batch of reports in one transaction.
void WriteReports(SqliteDatabase& store, const std::vector<ChatReport>& batch) {
    SqliteTransaction transaction(store);
    for (const ChatReport& report : batch) {
        SqliteStatement insert = store.Prepare(INSERT_REPORT);
        insert.Bind(1, report.reporterId);
        insert.Bind(2, report.messageId);
        insert.Bind(3, report.reportedId);
        insert.Bind(4, report.messageText);
        insert.Bind(5, report.reason);
        insert.Bind(6, report.timeMs);
        insert.Step();
    }
    transaction.Commit();
}

}  // namespace

std::string LocalBackend::StartChatServer() { return ServeChat() ? ChatServerDomain() : std::string(); }

bool LocalBackend::ServeChat(ChatServer::Options options) {
    StopChat();
    // The warnings are part of the player's record: they are written on the backend's thread,
    // which alone uses its store, in order with the calls that read the record; the server that
    // hands them over stops before that thread does (the destructor stops it first).
    ChatTokenRegistry::Recorder recorder;
    recorder.warning = [this](const std::string& accountId, const ChatWarningRecord& warning) {
        worker_.Post([this, accountId, warning] {
            if (!db_) return;
            try {
                SqliteStatement insert = db_->Prepare(
                    "INSERT INTO chat_warnings (account_id, moderation_id, message, reason, points, mute_end_ms, time_ms) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
                insert.Bind(1, accountId);
                insert.Bind(2, warning.moderationId);
                insert.Bind(3, warning.messageText);
                insert.Bind(4, warning.reason);
                insert.Bind(5, static_cast<std::int64_t>(warning.points));
                insert.Bind(6, warning.muteEndMs);
                insert.Bind(7, warning.timeMs);
                insert.Step();
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("LocalBackend: A chat warning could not be kept: ") + e.what());
            }
        });
    };
    // Reports are nobody's record: a store file gets them through a connection of the writer's
    // own, so however many come they never queue before the game's calls. A store in memory has
    // no second connection; its batches go to the backend's thread, one job each.
    std::string storePath;
    const bool available = WithStore([&](SqliteDatabase&) { storePath = storePath_; });
    ChatReportWriter::WriteBatch writeBatch;
    if (!available) {
        writeBatch = [](const std::vector<ChatReport>& batch) {
            engine::Log::Warning("LocalBackend: " + std::to_string(batch.size()) + " chat reports were not kept: no store");
        };
    } else if (storePath != ":memory:" && storePath.rfind("file:", 0) != 0) {
        // Opened now, while the store is known to be there: a connection opened later could make
        // an empty file where a damaged store was moved aside.
        std::shared_ptr<SqliteDatabase> connection;
        try {
            connection = std::make_shared<SqliteDatabase>(storePath);
            connection->Exec("PRAGMA synchronous = FULL");
        } catch (const SqliteError& e) {
            engine::Log::Error(std::string("LocalBackend: Chat reports cannot be kept: ") + e.what());
            return false;
        }
        writeBatch = [connection](const std::vector<ChatReport>& batch) { WriteReports(*connection, batch); };
    } else {
        writeBatch = [this](const std::vector<ChatReport>& batch) {
            worker_.Post([this, batch] {
                if (!db_) return;
                try {
                    WriteReports(*db_, batch);
                } catch (const std::exception& e) {
                    engine::Log::Error(std::string("LocalBackend: Chat reports could not be kept: ") + e.what());
                }
            });
        };
    }
    auto reports = std::make_shared<ChatReportWriter>(std::move(writeBatch));
    recorder.report = [reports](const ChatReport& report) { reports->Add(report); };
    chatTokens_->SetRecorder(std::move(recorder));
    auto server = std::make_unique<ChatServer>(chatTokens_, options);
    if (!server->ok()) return false;
    chatServer_ = std::move(server);
    chatOptions_ = std::move(options);
    return true;
}

void LocalBackend::StopChat() {
    chatServer_.reset();
    // The report writer goes with the recorder, once it has written what waited.
    chatTokens_->SetRecorder({});
}

std::string LocalBackend::ChatServerDomain() const { return chatServer_ ? chatServer_->Domain() : std::string(); }

ChatServer::Stats LocalBackend::ChatStats() const { return chatServer_ ? chatServer_->GetStats() : ChatServer::Stats{}; }

std::string LocalBackend::RestartChat() {
    if (!chatServer_) return "no chat server runs";
    ChatServer::Options options = chatOptions_;
    options.port = chatServer_->port();
    if (!ServeChat(options)) return "port " + std::to_string(options.port) + " cannot be listened on again";
    engine::Log::Info("LocalBackend: The chat server restarted on " + ChatServerDomain());
    return {};
}

}  // namespace platform

namespace platform {

namespace {

// The same account for the same name in every run, so a player can mute him between his lines.
std::string GuestAccountId(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name) hash = (hash ^ c) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", hash);
    return std::string("GUEST") + hex;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// One message from the server; "" or why there was none.
std::string Expect(WebSocketClient& client, const std::string& prefix, std::string& received) {
    WebSocketClient::Message message;
    if (const std::string error = client.Receive(message); !error.empty()) return error;
    received = message.data;
    if (!StartsWith(received, prefix)) return "the chat server answered " + received;
    return {};
}

}  // namespace

std::string LocalBackend::SayInChat(const std::string& name, const std::string& text) {
    if (!chatServer_) return "no chat server runs";
    ChatMember member;
    member.accountId = GuestAccountId(name);
    member.name = name;
    member.basePower = 100;
    const std::optional<std::string> token = chatTokens_->Issue(member, {}, 600);
    if (!token) return "no token could be made";
    const std::string url = "ws://" + ChatServerDomain();
    auto client = std::make_shared<WebSocketClient>();
    // Everything below waits on the server; the whole of it is bounded, then the connection drops.
    std::future<std::string> said = std::async(std::launch::async, [client, url, token = *token, text] {
        std::promise<std::string> opened;
        client->Open(url, [&opened](const std::string& error) { opened.set_value(error); });
        if (const std::string error = opened.get_future().get(); !error.empty()) return error;
        std::string received;
        if (client->SendText("A." + token) != "") return std::string("the token could not be sent");
        if (std::string error = Expect(*client, "A.0", received); !error.empty()) return error;
        if (client->SendText("J.W") != "") return std::string("the join could not be sent");
        if (std::string error = Expect(*client, "J.0.", received); !error.empty()) return error;
        // A guest who spoke a moment ago waits out the server's pause between lines once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (client->SendText("C.W.C." + text) != "") return std::string("the line could not be sent");
            if (std::string error = Expect(*client, "C.", received); !error.empty()) return error;
            if (StartsWith(received, "C.0.")) return std::string();
            if (received.find("between lines") == std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(6500));
        }
        return "the line was refused: " + received;
    });
    std::string result = "no answer from the chat server";
    if (said.wait_for(std::chrono::seconds(20)) == std::future_status::ready) result = said.get();
    client->Abort();
    if (said.valid()) said.wait();
    if (result.empty()) engine::Log::Info("LocalBackend: " + name + " said a line in the world chat");
    return result;
}

}  // namespace platform
