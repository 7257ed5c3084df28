// The local backend's e-mail accounts, custom-id links, recovery mails, bans and the visitor
// account's limits.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "platform/AccountSettings.h"
#include "platform/LocalBackend.h"
#include "platform/LocalBackendInternal.h"
#include "platform/SecureRandom.h"
#include "platform/Sha256.h"
#include "platform/Utf8.h"

namespace platform {

namespace local_backend {

// Runs once title_data exists, since the last statement writes into it. The primary key on
// account_id allows one e-mail credential and one ban per account, and the UNIQUE columns keep an
// address or username from belonging to two accounts. INSERT OR IGNORE leaves a policy text or
// version already in the store as it is. The doubled quote in "game''s" is SQL's way of writing
// one apostrophe.
const char* const ACCOUNT_MIGRATION =
    R"(CREATE TABLE email_credentials (account_id TEXT PRIMARY KEY REFERENCES accounts(id),
                                      email TEXT NOT NULL UNIQUE, username TEXT NOT NULL UNIQUE,
                                      salt TEXT NOT NULL, password_hash TEXT NOT NULL);
       CREATE TABLE bans (account_id TEXT PRIMARY KEY REFERENCES accounts(id), reason TEXT NOT NULL,
                          end_time TEXT NOT NULL);
       CREATE TABLE recovery_mails (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL,
                                    account_id TEXT NOT NULL, time_ms INTEGER NOT NULL);
       INSERT OR IGNORE INTO title_data (key, value) VALUES
         ('privacyPolicy', 'Privacy policy. This game keeps your account, your progress and the events of your play on the game''s server so that you can play on. It shares none of it with anyone else. Ask for your data to be deleted at any time from the settings.'),
         ('privacyVersion', '1'),
         ('termsPolicy', 'Terms of use. Play fair: no cheating, no abuse of other players in the chat. Accounts that break these terms may be banned.'),
         ('termsVersion', '1');)";

}  // namespace local_backend

namespace {

using local_backend::Fail;
using Code = BackendError::Code;

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Enough of a check to refuse what cannot be an address: one "@", something on both sides, a dot
// in the domain, no blanks or control characters.
bool LooksLikeEmail(const std::string& email) {
    if (email.size() < 3 || email.size() > 254) return false;
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
    const std::string domain = email.substr(at + 1);
    const auto dot = domain.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= domain.size()) return false;
    // As unsigned char, bytes above 0x7F are larger than a blank and pass, so non-ASCII letters
    // are accepted.
    return std::none_of(email.begin(), email.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

// Unlike the address, the name is not lowercased: "Anna" and "anna" are stored as two different
// usernames.
bool ValidUsername(const std::string& name) {
    return name.size() >= 3 && name.size() <= 20 &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Gives 16 random bytes as 32 hex characters, high half first: byte 0xA7 becomes "a7". Without
// random bytes the request fails, so no password is ever stored under a predictable salt.
std::string NewSalt() {
    unsigned char bytes[16];
    if (!SecureRandom::Fill(bytes, sizeof bytes)) Fail(500, "Internal Server Error", Code::SERVICE_UNAVAILABLE, "no random source");
    static constexpr char HEX[] = "0123456789abcdef";
    std::string salt;
    for (const unsigned char b : bytes) {
        salt += HEX[b >> 4];
        salt += HEX[b & 15];
    }
    return salt;
}

// Compares in time that does not depend on where the texts differ.
bool SameHash(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Each differing bit is ORed in and stays set, so the loop runs to the end whatever it finds;
    // leaving at the first difference would show how much of the hash matched.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

[[noreturn]] void Refused(Code code, std::string message) { Fail(400, "Bad Request", code, std::move(message)); }

// The password's length in characters, as the player is told the limit; none when it is not
// UTF-8 or is plainly too long (a character is at most 4 bytes), so that nothing long is counted,
// let alone hashed.
std::optional<std::size_t> PasswordLength(const std::string& password) {
    // The limit here is 400 bytes: 401 bytes hold at least 101 characters. A shorter text can
    // still be over the limit, as 150 plain letters are, so callers must compare the count as
    // well.
    if (password.size() > 4 * LocalBackend::MAX_PASSWORD_LENGTH) return std::nullopt;
    return Utf8::CountCharacters(password);
}

}  // namespace

// The row alone makes the ban. The end time is text handed to the player and is not compared with
// a clock, so the account stays refused for as long as the row is there.
void LocalBackend::RefuseBanned(const std::string& accountId) const {
    SqliteStatement ban = db_->Prepare("SELECT reason, end_time FROM bans WHERE account_id = ?1");
    ban.Bind(1, accountId);
    if (!ban.Step()) return;
    BackendError error;
    error.httpCode = 403;
    error.httpStatus = "Forbidden";
    error.errorCode = Code::ACCOUNT_BANNED;
    error.errorMessage = "The account making this request is currently banned";
    // The reason is the detail's key and the end time its only value, for example "Cheating" with
    // {"Indefinite"}.
    error.errorDetails.push_back({ban.ColumnText(0), {ban.ColumnText(1)}});
    throw local_backend::Failure(std::move(error));
}

// The visitor is recognised by who holds the visitor custom id in account_logins, using the
// settings of the running call. While no account holds that id, no row matches and only the ban
// check applies.
void LocalBackend::RefuseVisitorAndBanned(const std::string& accountId) const {
    SqliteStatement visitor =
        db_->Prepare("SELECT 1 FROM account_logins WHERE kind = 'custom' AND login_id = ?1 AND account_id = ?2");
    visitor.Bind(1, settings_.visitorCustomId).Bind(2, accountId);
    if (visitor.Step())
        Fail(403, "Forbidden", Code::NOT_AUTHENTICATED, "the visitor account may only read title data");
    RefuseBanned(accountId);
}

void LocalBackend::BanAccount(const std::string& accountId, const std::string& reason, const std::string& endTime) {
    WithStore([&](SqliteDatabase& store) {
        // Banning an account again replaces the reason and end time instead of failing on the
        // primary key.
        store.Prepare("INSERT INTO bans (account_id, reason, end_time) VALUES (?1, ?2, ?3) "
                      "ON CONFLICT (account_id) DO UPDATE SET reason = excluded.reason, end_time = excluded.end_time")
            .Bind(1, accountId)
            .Bind(2, reason)
            .Bind(3, endTime)
            .Step();
    });
}

std::vector<LocalBackend::RecoveryMail> LocalBackend::RecoveryMails() {
    std::vector<RecoveryMail> mails;
    WithStore([&](SqliteDatabase& store) {
        // Ordering by id keeps the order of the requests even when two share a millisecond or the
        // system clock was set back.
        SqliteStatement read = store.Prepare("SELECT email, account_id, time_ms FROM recovery_mails ORDER BY id");
        while (read.Step()) mails.push_back({read.ColumnText(0), read.ColumnText(1), read.ColumnInt(2)});
    });
    // An empty list can also mean that the store is not available, as the result of WithStore is
    // not passed on.
    return mails;
}

LoginResult LocalBackend::EmailLogin(const LoginWithEmailRequest& request) {
    const std::string email = Lower(request.email);
    if (!LooksLikeEmail(email)) Refused(Code::INVALID_EMAIL, "Invalid email address");
    // A password longer than any that can be linked matches none: refused before its hash is worked out.
    const std::optional<std::size_t> length = PasswordLength(request.password);
    // A password below the minimum length gets no check of its own; it goes on to the comparison
    // like any other.
    if (!length || *length > MAX_PASSWORD_LENGTH)
        Fail(401, "Unauthorized", Code::NOT_AUTHENTICATED, "The email address or password is not right");
    SqliteStatement find = db_->Prepare("SELECT salt, password_hash FROM email_credentials WHERE email = ?1");
    find.Bind(1, email);
    // One answer for an unknown address and a wrong password, so neither can be found out.
    const bool known = find.Step();
    // An unknown address gets a placeholder salt as long as a real one, so the costly hash is
    // worked out either way and the time taken does not tell whether the address exists.
    const std::string salt = known ? find.ColumnText(0) : std::string(32, '0');
    const std::string stored = known ? find.ColumnText(1) : std::string();
    const std::string given = Pbkdf2Sha256Hex(request.password, salt, PASSWORD_HASH_ITERATIONS);
    if (!known || !SameHash(given, stored))
        Fail(401, "Unauthorized", Code::NOT_AUTHENTICATED, "The email address or password is not right");
    // The false means that no account is created. The kind and address are those of the
    // account_logins row AddUsernamePasswordWork writes.
    return Login("email", email, false, request.info);
}

// Without forceLink, the id must be free and the account must have no custom id yet. With it, the
// id is taken from its holder and replaces the account's own.
NoResult LocalBackend::LinkCustomIdWork(const LinkCustomIdRequest& request) {
    const std::string& account = RequireSession();
    if (request.customId.empty() || request.customId.size() > MAX_ID_LENGTH)
        Refused(Code::INVALID_PARAMETERS, "the custom id must be 1 to " + std::to_string(MAX_ID_LENGTH) + " characters");
    SqliteTransaction transaction(*db_);
    SqliteStatement owner = db_->Prepare("SELECT account_id FROM account_logins WHERE kind = 'custom' AND login_id = ?1");
    owner.Bind(1, request.customId);
    if (owner.Step()) {
        // Linking an id the account already holds succeeds with or without forceLink; nothing was
        // written, so nothing needs committing.
        if (owner.ColumnText(0) == account) return NoResult{};
        if (!request.forceLink) Refused(Code::LINKED_ID_CLAIMED, "The custom id is already linked to another account");
    }
    SqliteStatement own = db_->Prepare("SELECT 1 FROM account_logins WHERE kind = 'custom' AND account_id = ?1");
    own.Bind(1, account);
    if (own.Step() && !request.forceLink) Refused(Code::ALREADY_LINKED, "The account already has a custom id");
    // Clears both sides of a forced link. If A holds "x" and B, holding "y", forces "x", the rows
    // (x, A) and (y, B) go and (x, B) is inserted below, leaving A without a custom id. When
    // nothing was linked, it deletes no row.
    db_->Prepare("DELETE FROM account_logins WHERE kind = 'custom' AND (login_id = ?1 OR account_id = ?2)")
        .Bind(1, request.customId)
        .Bind(2, account)
        .Step();
    db_->Prepare("INSERT INTO account_logins (kind, login_id, account_id) VALUES ('custom', ?1, ?2)")
        .Bind(1, request.customId)
        .Bind(2, account)
        .Step();
    transaction.Commit();
    return NoResult{};
}

NoResult LocalBackend::AddUsernamePasswordWork(const AddUsernamePasswordRequest& request) {
    const std::string& account = RequireSession();
    const std::string email = Lower(request.email);
    if (!LooksLikeEmail(email)) Refused(Code::INVALID_EMAIL, "Invalid email address");
    if (!ValidUsername(request.username)) Refused(Code::INVALID_USERNAME, "Invalid username");
    const std::optional<std::size_t> length = PasswordLength(request.password);
    if (!length || *length < MIN_PASSWORD_LENGTH || *length > MAX_PASSWORD_LENGTH)
        Refused(Code::INVALID_PASSWORD, "Invalid password");

    // The checks and both inserts share one transaction: a refusal or a failure on the way leaves
    // neither row behind.
    SqliteTransaction transaction(*db_);
    SqliteStatement mine = db_->Prepare("SELECT 1 FROM email_credentials WHERE account_id = ?1");
    mine.Bind(1, account);
    if (mine.Step()) Refused(Code::ALREADY_LINKED, "The account already has an email address");
    // The table's UNIQUE columns would stop a duplicate too, but only as a store error; asking
    // first lets the player be told which of the two is taken.
    SqliteStatement byEmail = db_->Prepare("SELECT 1 FROM email_credentials WHERE email = ?1");
    byEmail.Bind(1, email);
    if (byEmail.Step()) Refused(Code::EMAIL_NOT_AVAILABLE, "Email address not available");
    SqliteStatement byName = db_->Prepare("SELECT 1 FROM email_credentials WHERE username = ?1");
    byName.Bind(1, request.username);
    if (byName.Step()) Refused(Code::USERNAME_NOT_AVAILABLE, "Username not available");

    // Made after the checks, so a refused request costs no hashing. The salt is stored beside the
    // hash because EmailLogin needs the same one to repeat the calculation.
    const std::string salt = NewSalt();
    db_->Prepare("INSERT INTO email_credentials (account_id, email, username, salt, password_hash) "
                 "VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, account)
        .Bind(2, email)
        .Bind(3, request.username)
        .Bind(4, salt)
        .Bind(5, Pbkdf2Sha256Hex(request.password, salt, PASSWORD_HASH_ITERATIONS))
        .Step();
    // The credentials only prove the password; this row ties the address to the account as a login
    // of kind "email".
    db_->Prepare("INSERT INTO account_logins (kind, login_id, account_id) VALUES ('email', ?1, ?2)")
        .Bind(1, email)
        .Bind(2, account)
        .Step();
    transaction.Commit();
    return NoResult{};
}

NoResult LocalBackend::SendAccountRecoveryEmailWork(const SendAccountRecoveryEmailRequest& request) {
    if (request.titleId != settings_.titleId) Refused(Code::INVALID_PARAMETERS, "Unknown title");
    const std::string email = Lower(request.email);
    if (!LooksLikeEmail(email)) Refused(Code::INVALID_EMAIL, "Invalid email address");
    SqliteStatement find = db_->Prepare("SELECT account_id FROM email_credentials WHERE email = ?1");
    find.Bind(1, email);
    if (!find.Step()) Refused(Code::NO_CONTACT_EMAIL, "No contact email address found");
    // Every accepted request adds a row, repeated ones too. It is a single statement, so no
    // transaction is opened here.
    db_->Prepare("INSERT INTO recovery_mails (email, account_id, time_ms) VALUES (?1, ?2, ?3)")
        .Bind(1, email)
        .Bind(2, find.ColumnText(0))
        .Bind(3, NowMs())
        .Step();
    return NoResult{};
}

}  // namespace platform
