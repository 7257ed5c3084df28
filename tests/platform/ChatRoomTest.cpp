// The chat room's answers to a hostile client: nothing it chose comes back to it, nobody learns
// the member count before joining, a connection that floods is to be closed, and a player reports
// a line once and only a few lines a minute.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ChatRoom.h"
#include "platform/ChatTokens.h"
#include "platform/ChatWire.h"

namespace {

using platform::ChatMember;
using platform::ChatReport;
using platform::ChatRoom;
using platform::ChatTokenRegistry;

class ChatRoomTest : public ::testing::Test {
protected:
    ChatRoomTest() {
        registry = std::make_shared<ChatTokenRegistry>([this] { return nowMs; });
        ChatTokenRegistry::Recorder recorder;
        recorder.report = [this](const ChatReport& report) { reports.push_back(report); };
        registry->SetRecorder(recorder);
        room = std::make_unique<ChatRoom>(registry, platform::ChatRules{}, [this] { return nowMs; }, "abc123");
    }

    // What the room answers the session, as one text per message.
    std::vector<std::string> Ask(ChatRoom::SessionId from, const std::string& message) {
        const ChatRoom::Outcome outcome = room->Handle(from, message);
        EXPECT_FALSE(outcome.closeSender) << message;
        std::vector<std::string> answers;
        for (const auto& d : outcome.deliveries) {
            if (d.to == from) answers.push_back(d.message);
        }
        return answers;
    }
    std::string AskOne(ChatRoom::SessionId from, const std::string& message) {
        const std::vector<std::string> answers = Ask(from, message);
        return answers.size() == 1 ? answers[0] : "(" + std::to_string(answers.size()) + " answers)";
    }
    void Authorise(ChatRoom::SessionId session, const std::string& account, const std::string& name) {
        ChatMember member;
        member.accountId = account;
        member.name = name;
        member.basePower = 5;
        ASSERT_EQ(AskOne(session, "A." + registry->Issue(member, {}, 3600).value_or("")), "A.0");
    }
    void Member(ChatRoom::SessionId session, const std::string& account, const std::string& name) {
        Authorise(session, account, name);
        ASSERT_EQ(AskOne(session, "J.W").rfind("J.0.", 0), 0u);
    }

    std::int64_t nowMs = 1'700'000'000'000;
    std::shared_ptr<ChatTokenRegistry> registry;
    std::unique_ptr<ChatRoom> room;
    std::vector<ChatReport> reports;
};

TEST_F(ChatRoomTest, AnswersNeverEchoWhatTheClientChoseAndCountMembersOnlyForMembers) {
    Member(1, "ACC1", "Kai");
    Member(2, "ACC2", "Mai");
    const std::string junk(64 * 1024 - 16, 'x');
    struct Case {
        const char* what;
        bool authorised;
        std::string message;
        std::string answer;
    } cases[] = {
        {"a join before the authorisation", false, "J.W", "J.2.W"},
        {"a line before the authorisation", false, "C.W.C.hi", "C.2.W.0.C.Join the channel first."},
        {"a line to the world before joining", true, "C.W.C.hi", "C.2.W.0.C.Join the channel first."},
        {"a channel nobody lists", true, "J." + junk, "J.2."},
        {"leaving a channel nobody lists", true, "L." + junk, "L.2."},
        {"a line to a channel nobody lists", true, "C." + junk + ".C.hi", "C.2..0.C.Join the channel first."},
    };
    ChatRoom::SessionId next = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChatRoom::SessionId session = ++next;
        if (c.authorised) Authorise(session, "ACC" + std::to_string(session), "Lou");
        EXPECT_EQ(AskOne(session, c.message), c.answer);
    }
    // A member hears the count, and a kind of line that is none of the three is not echoed.
    EXPECT_EQ(AskOne(1, "C.W." + junk + ".hi"), "C.1.W.2._.Unknown kind of line.");
}

TEST_F(ChatRoomTest, AConnectionThatSendsFasterThanTheRulesAllowIsToBeClosed) {
    const platform::ChatRules rules;
    for (int i = 0; i < rules.messageBurst; ++i) ASSERT_EQ(AskOne(1, "T.PING"), "T.PONG") << i;
    const ChatRoom::Outcome flooded = room->Handle(1, "T.PING");
    EXPECT_TRUE(flooded.closeSender);
    EXPECT_TRUE(flooded.deliveries.empty());
    // Another connection is not held to the first one's count; and time gives the allowance back.
    EXPECT_EQ(AskOne(2, "T.PING"), "T.PONG");
    nowMs += 1000 / rules.messagesPerSecond;
    EXPECT_EQ(AskOne(1, "T.PING"), "T.PONG");
}

TEST_F(ChatRoomTest, APlayerReportsALineOnceAndAFewLinesAMinute) {
    Member(1, "ACC1", "Kai");
    Member(2, "ACC2", "Mai");
    const std::vector<std::string> delivered = Ask(1, "C.W.C.rude words");
    ASSERT_FALSE(delivered.empty());
    const std::string messageId = platform::ChatWire::Tokenise(delivered[0], 8)[6];

    EXPECT_TRUE(Ask(2, "R." + messageId + ".Spam").empty()) << "a report has no answer";
    Ask(2, "R." + messageId + ".Harassment");
    ASSERT_EQ(reports.size(), 1u) << "the same line again is not kept again";
    EXPECT_EQ(reports[0].reportedId, "ACC1");
    Ask(1, "R." + messageId + ".Spam");
    EXPECT_EQ(reports.size(), 2u) << "another player's report of it is";

    // A flood of reports from one player, however many connections he opens: the rules' share a
    // minute is kept, the rest dropped; a minute later he may report again.
    const platform::ChatRules rules;
    Authorise(3, "ACC2", "Mai");
    reports.clear();
    for (int i = 0; i < 1000; ++i) {
        Ask(i % 2 ? 2 : 3, "R.abc123-" + std::to_string(100 + i) + ".Spam");
        if (i % 20 == 0) nowMs += 1000 / rules.messagesPerSecond * 20;
    }
    // The first report of this minute came a moment after the one above.
    EXPECT_LE(reports.size(), static_cast<std::size_t>(rules.reportsPerMinute) * 4);
    EXPECT_GE(reports.size(), static_cast<std::size_t>(rules.reportsPerMinute) * 3);
    const std::size_t before = reports.size();
    Ask(2, "R." + std::string(100, '9') + ".Spam");
    nowMs += 60 * 1000;
    Ask(2, "R." + std::string(100, '9') + ".Spam");
    EXPECT_EQ(reports.size(), before) << "an id longer than any the server gives names no line";
    Ask(2, "R.abc123-99.Spam");
    EXPECT_EQ(reports.size(), before + 1);
}

}  // namespace
