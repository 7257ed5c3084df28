// The chat client's handling of what the server sends: each line of the input is one message
// from the server to a connected client, and every line it delivers is shown by the world chat
// screen. Whatever comes, the client stays in one of its states, a delivered line's fields but
// the text hold no ".", and nothing in a name or a line styles the screen's text.
#include <memory>
#include <set>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UIRect.h"
#include "social/VorrelChat.h"
#include "social/WorldChatScreen.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/support/FakeChatTransport.h"

namespace fuzz {
namespace {

bool HasDot(const std::string& field) { return field.find('.') != std::string::npos; }

}  // namespace

int ChatClient(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    engine::Scene scene;
    engine::Object* holder = scene.CreateObject("Chat");
    auto* chat = holder->AddComponent<VorrelChat>();
    auto transport = std::make_shared<testsupport::FakeChatTransport>();
    transport->Open();
    chat->client = transport;
    chat->connectionState = VorrelChat::ConnectionState::CONNECTED;
    // Nothing reconnects here: a closed client stays closed.
    chat->createTransport = [](const std::string&) { return std::shared_ptr<ChatTransport>(); };

    engine::Object* screenObject = scene.CreateObject("World chat");
    screenObject->AddComponent<engine::UIRect>();
    auto* screen = screenObject->AddComponent<WorldChatScreen>();
    engine::Object* lines = scene.CreateObject("Chat lines", &screenObject->transform());
    lines->AddComponent<engine::UIRect>()->size = {900, 420};
    screen->chatContent = lines;

    chat->OnChatReceived.Add([screen](VorrelChat&, const VorrelChat::ChatEventArgs& a) {
        Expect(!HasDot(a.ChannelId) && !HasDot(a.Metadata) && !HasDot(a.PlayerId) && !HasDot(a.MessageId) &&
                   !HasDot(a.PlayerName),
               "a delivered line's fields but the text hold no '.'");
        const char type = a.Metadata.empty() ? 'E' : a.Metadata.front();
        screen->ReceiveMessage(type, a.MessageId, a.AdminRole, a.PlayerId, a.PlayerName, a.Message);
        if (screen->LineObjects().empty() || !screen->LineObjects().back()) return;
        std::set<int> sizes;
        for (const engine::RichText::Run& run : screen->LineObjects().back()->Runs()) {
            Expect(!run.bold && !run.italic, "nothing from outside makes the screen's text bold or italic");
            sizes.insert(run.size);
        }
        Expect(sizes.size() <= 2, "a line's text has the sizes of the name and the line, no other");
    });

    const std::string_view text = Text(data, size);
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        transport->Receive(std::string(text.substr(at, end - at)));
        at = end + 1;
    }
    chat->Update();
    const auto state = static_cast<int>(chat->GetConnectionState());
    Expect(state >= 0 && state <= 4, "the client is in one of its states");
    Expect(screen->LineObjects().size() <= WorldChatScreen::MAX_MESSAGES, "the screen keeps at most its lines");
    return 0;
}

}  // namespace fuzz
