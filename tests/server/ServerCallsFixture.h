#pragma once
// A scene with the server client on a scripted backend, a player and the shared alert: what the
// calls of the meta-progression, profile, scroll and token screens act on.
#include <string>

#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "tests/support/CloudFixture.h"

namespace testsupport {

class ServerCallsTest : public CloudTest {
protected:
    ServerCallsTest() {
        player = Make("Player")->AddComponent<Player>();
        alert = MakeAlert<AlertMessage>();
        RunFrames(1);
    }
    ~ServerCallsTest() override { engine::Time::SetTimeScale(1); }

    const platform::Json& Params(std::size_t call) const {
        return *backend->functionCalls().at(call).request.functionParameter;
    }
    std::string Shown() const { return alert->IsOpen() ? alert->message->text : ""; }

    Player* player = nullptr;
    AlertMessage* alert = nullptr;
};

}  // namespace testsupport
