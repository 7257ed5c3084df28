#pragma once
// Builds the one scene: every place, object and scene value, and the wiring between them.
#include <memory>
#include <string>

namespace engine {
class Scene;
}
namespace platform {
class BackendClient;
class HttpClient;
}

struct SceneOptions {
    // The backend the game talks to; empty means the embedded local backend in the data folder.
    std::shared_ptr<platform::BackendClient> backend;
    // The client of the requests made outside the backend; empty means the embedded one (which
    // answers through the embedded backend) when the backend is embedded too, and none otherwise.
    std::shared_ptr<platform::HttpClient> http;
    // With a backend that serves the chat too (the embedded one: BackendClient::StartChatServer),
    // its chat server runs on this machine and the chat connects there (VorrelChat::SERVER_DOMAIN).
    bool serveLocalChat = true;
    // For a host whose clock does not follow the wall clock: the chat waits for its server's
    // answers, so that a run does not depend on the machine's speed (VorrelChat::waitForAnswers).
    bool waitForChatAnswers = false;
};

void BuildScene(engine::Scene& scene, const SceneOptions& options = {});

// Another player's world-chat line has just gone out to the scene's chat: for a host whose clock
// does not follow the wall clock, the chat's next frame waits for it (VorrelChat::ExpectMessage).
void ExpectWorldChatLine(engine::Scene& scene);

// A developer tool of the running scene (dojo --script's dev): sets a switch or value NAME to
// value, or runs the command NAME. "" when done, else why not (an unknown name, a value that does
// not fit).
std::string RunDevTool(engine::Scene& scene, const std::string& name, const std::string& value);
