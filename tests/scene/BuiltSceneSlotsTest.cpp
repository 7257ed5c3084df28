// Nothing the code reads is missing from the scene the game builds: every reference, template,
// prefab, tip, clip and registry entry that a component lists as its slots is filled by the
// game's own places, on the scene as it starts, with the dream and a city stage set up, and on
// every enemy the templates make. The few slots their owners may leave empty are allowed below,
// each with its reason; every other empty slot is named.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "combat/CombatScreen.h"
#include "combat/CombatTemplates.h"
#include "combat/Enemy.h"
#include "engine/AssetCatalog.h"
#include "engine/Object.h"
#include "engine/Slots.h"
#include "engine/Transform.h"
#include "kit/VoiceManager.h"
#include "shell/CutsceneBars.h"
#include "shell/Prefabs.h"
#include "shell/TipCanvas.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "training/GymSensei.h"

namespace {

using Allowance = std::map<std::string, std::string>;

// Slots that stay empty by design, each with why.
const Allowance& Allowed() {
    static const Allowance allowed = {};
    return allowed;
}

// Slots empty at the start that the piece using them fills when it is first set up, each with
// when; once that piece has been set up they must be filled.
const Allowance& FilledLater() {
    static const std::string withTheDream = "built with the dream's level, the first time the dream is set up";
    static const Allowance later = {
        {"TipCanvas.strategyTip", withTheDream}, {"TipCanvas.staminaTip", withTheDream},
        {"TipCanvas.dodgeTip", withTheDream},    {"TipCanvas.gutBlenderTip", withTheDream},
        {"TipCanvas.movesTip", withTheDream},    {"TipCanvas.powerUpTip", withTheDream},
        {"TipCanvas.dashTip", withTheDream},
    };
    return later;
}

class BuiltSceneSlots : public testsupport::BuiltSceneTest {
protected:
    BuiltSceneSlots() { RunFrames(1); }

    // "<slot> (<object path>)" for every empty slot under the object that is not allowed.
    static void Collect(const engine::Object& object, const std::string& path, std::set<std::string>& empty,
                        const Allowance& later = {}) {
        const std::string here = path.empty() ? object.name() : path + "/" + object.name();
        for (const auto& component : object.components()) {
            engine::SlotList slots;
            component->ListSlots(slots);
            for (const auto& slot : slots.slots()) {
                if (!slot.filled && !Allowed().contains(slot.name) && !later.contains(slot.name)) empty.insert(slot.name + " (" + here + ")");
            }
        }
        for (engine::Transform* child : object.transform().children()) Collect(child->object(), here, empty, later);
    }

    std::set<std::string> EmptySlots(const Allowance& later = {}) {
        std::set<std::string> empty;
        for (engine::Object* root : scene.RootObjects()) Collect(*root, "", empty, later);
        return empty;
    }

    static std::string Listed(const std::set<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += "\n  " + name;
        return text;
    }
};

TEST_F(BuiltSceneSlots, EveryPlacedSlotIsFilled) {
    const std::set<std::string> empty = EmptySlots(FilledLater());
    EXPECT_TRUE(empty.empty()) << "slots nothing fills:" << Listed(empty);
}

TEST_F(BuiltSceneSlots, TheDreamAndACityStageFillTheirSlots) {
    SetUpStage(CombatScreen::LevelType::SPACE_DREAM, 0, 0, 0);
    std::set<std::string> empty = EmptySlots();
    SetUpStage(CombatScreen::LevelType::ALLEYWAY, 1, 0, 1);
    empty.merge(EmptySlots());
    EXPECT_TRUE(empty.empty()) << "slots nothing fills:" << Listed(empty);
}

// The pieces every scene of the game leans on are there, one each.
TEST_F(BuiltSceneSlots, TheSceneHoldsItsLetterboxTipsRegistryAndVoices) {
    EXPECT_NE(CutsceneBars::instance, nullptr);
    EXPECT_NE(TipCanvas::instance, nullptr);
    EXPECT_NE(Prefabs::instance, nullptr);
    EXPECT_NE(VoiceManager::instance, nullptr);
    EXPECT_NE(GymSensei::instance, nullptr);
}

// The registry's templates make what their callers read.
TEST_F(BuiltSceneSlots, TheRegistrysTemplatesFillTheirSlots) {
    Prefabs* prefabs = Prefabs::instance;
    ASSERT_NE(prefabs, nullptr);
    std::set<std::string> empty;
    for (const engine::Template* made : {&prefabs->speak, &prefabs->speakTall, &prefabs->sensei,
                                         &prefabs->interactiveOptionsCanvas, &prefabs->interactiveOptionsButton}) {
        ASSERT_TRUE(*made);
        engine::Object* o = (*made)(scene, nullptr);
        ASSERT_NE(o, nullptr);
        Collect(*o, "", empty);
        scene.Destroy(o);
    }
    EXPECT_TRUE(empty.empty()) << "slots nothing fills:" << Listed(empty);
}

TEST_F(BuiltSceneSlots, EveryEnemyTemplateFillsItsSlots) {
    std::set<std::string> empty;
    for (Enemy::Type type : Enemy::AllTypes()) {
        engine::Object* made =
            engine::AssetCatalog::LoadTemplate(CombatTemplates::EnemyTemplatePath(type))(scene, nullptr);
        ASSERT_NE(made, nullptr) << Enemy::TypeName(type);
        made->SetActive(false);
        Collect(*made, "", empty);
        scene.Destroy(made);
    }
    EXPECT_TRUE(empty.empty()) << "slots nothing fills:" << Listed(empty);
}

}  // namespace
