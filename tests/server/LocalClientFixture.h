#pragma once
// The client's server side as the game runs it, against the real local backend in memory: the
// server client, the player, the combat screen, the experience buffer and the asset registry,
// logged in to one fresh account. The server's clock stands still until the test moves it.
#include <memory>

#include "combat/CombatScreen.h"
#include "fighters/AntiCheat.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "platform/LocalBackend.h"
#include "platform/LocalHttpClient.h"
#include "server/CloudHelper.h"
#include "shell/Prefabs.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestServerClock.h"

namespace testsupport {

class LocalClientTest : public SceneTest {
protected:
    explicit LocalClientTest(const char* customId) {
        CloudHelper::backend = local;
        CloudHelper::http = std::make_shared<platform::LocalHttpClient>(local);
        clock.AttachTo(*local);
        cloud = Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        Make("Combat")->AddComponent<CombatScreen>();
        Make("AntiCheat")->AddComponent<AntiCheat>();
        // The collectibles' pictures of a bought collectible come from the asset registry.
        Make("Prefabs")->AddComponent<Prefabs>();
        alert = MakeAlert<AlertMessage>();
        CloseBuild();
        local->LoginWithCustomId({customId, true, {}}, [&](const platform::LoginResult& r) {
            CloudHelper::accountId = r.accountId;
        }, {});
        host.RunUntil([&] { return !CloudHelper::accountId.empty(); }, 10);
    }
    ~LocalClientTest() override { CloudHelper::backend.reset(); }

    // The deletion kept between runs goes to this test's own data folder.
    TempFolder dataFolder{true};
    std::shared_ptr<platform::LocalBackend> local =
        std::make_shared<platform::LocalBackend>(":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    TestServerClock clock;
    CloudHelper* cloud = nullptr;
    Player* player = nullptr;
    AlertMessage* alert = nullptr;
};

}  // namespace testsupport
