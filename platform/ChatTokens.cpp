/*
 * Keeps tokens and account standings in two maps behind one mutex. Issue stores a token entry and
 * merges the caller's stored standing into the one held here. Authorise later looks the token up
 * and copies out its member, whose accountId is the key for the standing calls. Warnings and
 * reports are passed on to the recorder's callbacks, which run after the mutex is released.
 */
#include "platform/ChatTokens.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/SecureRandom.h"

namespace platform {
namespace {

constexpr std::size_t TOKEN_BYTES = 24;

std::int64_t SystemNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

ChatTokenRegistry::ChatTokenRegistry(std::function<std::int64_t()> nowMs) : nowMs_(std::move(nowMs)) {}

std::int64_t ChatTokenRegistry::NowMs() const { return nowMs_ ? nowMs_() : SystemNowMs(); }

std::optional<std::string> ChatTokenRegistry::Issue(const ChatMember& member, const ChatStanding& stored,
                                                     int validitySeconds) {
    // Drawn before the lock is taken, so a failure leaves both maps untouched.
    std::optional<std::string> token = SecureRandom::Hex(TOKEN_BYTES);
    if (!token) return std::nullopt;
    const std::int64_t now = NowMs();
    std::lock_guard lock(mutex_);
    // Spent tokens go, so the registry holds only what can still be used.
    std::erase_if(tokens_, [now](const auto& entry) { return entry.second.expiresMs <= now; });
    // Widened before multiplying, since a 32-bit int would overflow above 2147483 seconds. Issued
    // at 1000 for 60 seconds, a token expires at 61000.
    tokens_[*token] = {member, now + static_cast<std::int64_t>(validitySeconds) * 1000};
    ChatStanding& standing = standings_[member.accountId];
    // The higher value wins rather than the sum, so issuing again does not count points twice: 3
    // held and 2 stored stay 3.
    standing.warningPoints = std::max(standing.warningPoints, stored.warningPoints);
    standing.muteEndMs = std::max(standing.muteEndMs, stored.muteEndMs);
    return token;
}

void ChatTokenRegistry::SetRecorder(Recorder recorder) {
    std::lock_guard lock(mutex_);
    recorder_ = std::move(recorder);
}

ChatDirectory::Verdict ChatTokenRegistry::Authorise(const std::string& token, ChatMember& member) {
    if (token.empty()) return Verdict::MALFORMED;
    const std::int64_t now = NowMs();
    std::lock_guard lock(mutex_);
    const auto found = tokens_.find(token);
    if (found == tokens_.end()) return Verdict::UNKNOWN;
    // The expiry instant itself is already too late, as in Issue's sweep. Once swept, a token
    // gives UNKNOWN instead.
    if (found->second.expiresMs <= now) return Verdict::EXPIRED;
    member = found->second.member;
    return Verdict::ACCEPTED;
}

ChatStanding ChatTokenRegistry::StandingOf(const std::string& accountId) {
    std::lock_guard lock(mutex_);
    const auto found = standings_.find(accountId);
    return found == standings_.end() ? ChatStanding{} : found->second;
}

void ChatTokenRegistry::RecordWarning(const std::string& accountId, const ChatWarningRecord& warning) {
    std::function<void(const std::string&, const ChatWarningRecord&)> keep;
    {
        std::lock_guard lock(mutex_);
        ChatStanding& standing = standings_[accountId];
        standing.warningPoints += warning.points;
        standing.muteEndMs = std::max(standing.muteEndMs, warning.muteEndMs);
        // Copied because a callback that called back into the registry under this non-recursive
        // mutex would deadlock.
        keep = recorder_.warning;
    }
    if (keep) keep(accountId, warning);
}

void ChatTokenRegistry::RecordReport(const ChatReport& report) {
    std::function<void(const ChatReport&)> keep;
    {
        std::lock_guard lock(mutex_);
        keep = recorder_.report;
    }
    if (keep) keep(report);
}

}  // namespace platform
