// The chat server's handling of what its clients send: each line of the input is one message,
// its first byte naming one of four connections and how long after the last message it comes;
// "A.#1" to "A.#3" stand for the tokens of three players. Whatever they send, every answer is a
// message of the wire form going to a connection that is open, nothing a client chose comes back
// in the channel or kind of an answer, and members are counted only for members.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ChatRoom.h"
#include "platform/ChatTokens.h"
#include "platform/ChatWire.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {
namespace {

constexpr int CONNECTIONS = 4;

void CheckAnswer(const std::string& message) {
    Expect(!message.empty(), "no answer is empty");
    if (message.empty()) return;
    const std::string types = "AJLCTW";
    Expect(types.find(message.front()) != std::string::npos, "an answer is of a type the client reads");
    if (message.front() == 'J' || message.front() == 'L') {
        const std::vector<std::string> f = platform::ChatWire::Tokenise(message, message.front() == 'J' ? 4 : 3);
        const std::string& channel = f.back();
        Expect(channel.empty() || channel == "W", "a join or leave answer names only a listed channel");
    }
    if (message.front() == 'C') {
        const std::vector<std::string> f = platform::ChatWire::Tokenise(message, 6);
        Expect(f.size() == 6, "a line's answer has all its fields");
        if (f.size() < 6) return;
        Expect(f[2].empty() || f[2] == "W", "a line's answer names only a listed channel");
        Expect(platform::ChatWire::ParseInt(f[3]).has_value(), "the member count is a number");
        Expect(f[4] == "C" || f[4] == "E" || f[4] == "_", "a line's kind is one of the three");
        if (f[1] == "0") Expect(platform::ChatWire::Tokenise(f[5], 5).size() == 5, "a delivered line has its sender");
    }
}

}  // namespace

int ChatRoom(const std::uint8_t* data, std::size_t size) {
    std::int64_t now = 1'700'000'000'000;
    auto registry = std::make_shared<platform::ChatTokenRegistry>([&now] { return now; });
    std::vector<std::string> tokens;
    for (int i = 1; i <= 3; ++i) {
        platform::ChatMember member;
        member.accountId = "ACC" + std::to_string(i);
        member.name = i == 3 ? "Dr.<b>Odd</b>" : "P" + std::to_string(i);
        member.basePower = i == 2 ? 1 : 5;
        tokens.push_back(registry->Issue(member, {}, 3600).value_or(""));
    }
    platform::ChatRoom room(registry, platform::ChatRules{}, [&now] { return now; }, "fuzz01");
    std::set<platform::ChatRoom::SessionId> open;
    for (platform::ChatRoom::SessionId s = 0; s < CONNECTIONS; ++s) {
        room.Open(s);
        open.insert(s);
    }

    const std::string_view text = Text(data, size);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        const auto head = static_cast<unsigned char>(line.front());
        line.remove_prefix(1);
        const platform::ChatRoom::SessionId from = head % CONNECTIONS;
        now += static_cast<std::int64_t>(head / CONNECTIONS) * 250;
        std::string message(line);
        if (message.size() == 4 && message.rfind("A.#", 0) == 0 && message[3] >= '1' && message[3] <= '3') {
            message = "A." + tokens[static_cast<std::size_t>(message[3] - '1')];
        }
        if (!open.count(from)) continue;
        const platform::ChatRoom::Outcome outcome = room.Handle(from, message);
        for (const auto& delivery : outcome.deliveries) {
            Expect(open.count(delivery.to) > 0, "answers go only to open connections");
            CheckAnswer(delivery.message);
        }
        if (outcome.closeSender) {
            Expect(outcome.deliveries.empty(), "a connection that is closed is answered nothing more");
            room.Close(from);
            open.erase(from);
        }
        Expect(room.SessionCount() == open.size(), "the room knows exactly the open connections");
    }
    return 0;
}

}  // namespace fuzz
