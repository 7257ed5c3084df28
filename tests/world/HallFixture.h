#pragma once
// The hall's pieces on a scripted server: a player, the save file's subscribers, and the hall's
// texts put in memory (a test names the lines it needs).
#include <map>
#include <string>

#include "engine/Assets.h"
#include "fighters/Player.h"
#include "kit/Lang.h"
#include "server/CloudHelper.h"
#include "tests/support/CloudFixture.h"

namespace halltest {

class HallTest : public testsupport::CloudTest {
protected:
    HallTest() {
        player = Make("Player")->AddComponent<Player>();
        player->name = "Kai";
    }
    ~HallTest() override {
        engine::Assets::ClearOverrides();
        Lang::ResetInstance();
    }

    // Replaces the file's lines with these (key, text).
    static void Texts(const std::string& file, const std::map<std::string, std::string>& lines) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<texts>\n  <English>\n";
        for (const auto& [key, text] : lines) xml += "    <string name=\"" + key + "\">" + text + "</string>\n";
        xml += "  </English>\n</texts>\n";
        engine::Assets::SetText("language/" + file + ".xml", xml);
        Lang::ResetInstance();
    }

    // The parameters of every call of that function, in order.
    std::vector<platform::Json> CallsOf(const std::string& function) const {
        std::vector<platform::Json> found;
        for (const auto& call : backend->functionCalls()) {
            if (call.request.functionName == function) {
                found.push_back(call.request.functionParameter ? *call.request.functionParameter : platform::Json());
            }
        }
        return found;
    }

    Player* player = nullptr;
};

}  // namespace halltest
