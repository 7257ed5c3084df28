#pragma once
// A scene with the server client on a scripted backend. The client's shared values start over
// when the scene goes, so tests do not see each other's backend or log-in.
#include <memory>

#include "server/CloudHelper.h"
#include "startup/CheckInCalls.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/SceneFixture.h"

namespace testsupport {

class CloudTest : public SceneTest {
protected:
    CloudTest();

    // The events sent under this name, in order.
    std::vector<platform::Json> EventsNamed(const std::string& eventName) const;

    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
    CloudHelper* cloud = nullptr;
    CheckInCalls* checkIn = nullptr;
};

}  // namespace testsupport
