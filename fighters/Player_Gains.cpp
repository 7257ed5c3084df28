// Currency gains and the floating texts above the player: gold, wisdom and experience gains
// gather in one text each, every other text floats on its own after 2 s.
#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "fighters/TokenCalls.h"
#include "kit/Extensions.h"
#include "shell/FadeOut.h"
#include "shell/Rise.h"

namespace {

[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { Player::onMorvaneTokensCollected.Clear(); });

constexpr float TOKEN_DROP_WAIT_SECONDS = 300;
constexpr float ONE_OFF_TEXT_SECONDS = 2;
constexpr float COLLECTION_MESSAGE_DELAY_SECONDS = 3;
constexpr float INVENTORY_FULL_QUIET_SECONDS = 5;
constexpr float GATHERING_TEXT_RISE = 9;
constexpr float ONE_OFF_TEXT_RISE = 4.5f;
const engine::Color32 OPAQUE_WHITE{255, 255, 255, 255};

float GameNow() { return static_cast<float>(engine::Time::time()); }

void MoveUp(engine::Text& t, float up) {
    if (up == 0) return;
    engine::Vec3 p = t.transform().localPosition();
    p.y += up;
    t.transform().SetLocalPosition(p);
}

// Text from outside the game (item and collection names) cannot open a tag.
std::string Plain(const engine::Text& t, const std::string& text) {
    return t.richText ? engine::RichText::Escape(text) : text;
}

// The template carries its float-away effects (the fade-out and the rise) disabled: enabling them
// lets the text go, and they remove it. Nothing else the text carries is touched.
void FloatAway(engine::Text& t) {
    if (auto* fade = t.object().GetComponent<FadeOut>()) fade->SetEnabled(true);
    if (auto* rise = t.object().GetComponent<Rise>()) rise->SetEnabled(true);
}

}  // namespace

engine::Text* Player::MakeGainText(const engine::TemplateOf<engine::Text>& textTemplate, float up) {
    engine::Transform* parent = canvas ? &canvas->transform() : &transform();
    engine::Text* t = textTemplate.Instantiate(scene(), parent);
    if (t) MoveUp(*t, up);
    return t;
}

void Player::DisplayGoldCollected(BigNumber goldCollected) {
    currentGoldCollectionAmount += goldCollected;
    if (!currentGoldText) currentGoldText = MakeGainText(goldTextTemplate, 0);
    if (currentGoldText) currentGoldText->text = "+" + currentGoldCollectionAmount.ToStringKzr() + " GOLD";
    goldTextEndTime = GameNow() + GAIN_TEXT_GATHER_SECONDS;
}

void Player::DisplayWisdomCollected(double amount) {
    currentWisdomCollectionAmount += amount;
    if (!currentWisdomText) currentWisdomText = MakeGainText(wisdomTextTemplate, GATHERING_TEXT_RISE);
    if (currentWisdomText) {
        currentWisdomText->text = "+" + Extensions::ToStringKzr(currentWisdomCollectionAmount) + " UNREALISED WISDOM";
    }
    wisdomTextEndTime = GameNow() + GAIN_TEXT_GATHER_SECONDS;
}

void Player::DisplayExpCollected(double amount) {
    currentExpCollectionAmount += amount;
    if (!currentExpText) currentExpText = MakeGainText(expTextTemplate, 0);
    if (currentExpText) currentExpText->text = "+" + Extensions::ToStringKzr(currentExpCollectionAmount) + "XP";
    expTextEndTime = GameNow() + GAIN_TEXT_GATHER_SECONDS;
}

void Player::UpdateGainTexts() {
    const float now = GameNow();
    // A text is let go once its time is over; the next gain starts a fresh one from 0.
    if ((currentGoldText || currentGoldCollectionAmount.core != 0) && now > goldTextEndTime) {
        if (currentGoldText) FloatAway(*currentGoldText);
        currentGoldText = nullptr;
        currentGoldCollectionAmount = 0;
    }
    if ((currentWisdomText || currentWisdomCollectionAmount != 0) && now > wisdomTextEndTime) {
        if (currentWisdomText) FloatAway(*currentWisdomText);
        currentWisdomText = nullptr;
        currentWisdomCollectionAmount = 0;
    }
    if ((currentExpText || currentExpCollectionAmount != 0) && now > expTextEndTime) {
        if (currentExpText) {
            // The rhythm training scores too fast for floating texts: they go at once.
            if (now < expTextFloatDisabledUntil) {
                scene().Destroy(&currentExpText->object());
            } else {
                FloatAway(*currentExpText);
            }
        }
        currentExpText = nullptr;
        currentExpCollectionAmount = 0;
    }
}

void Player::AddMorvaneTokens(int tokens) {
    morvaneTokens += tokens;
    // The day's count never goes below 0, and only what was taken off is given back on a failure.
    const int dropsTaken = std::clamp(tokens, 0, std::max(morvaneTokenDropsRemaining, 0));
    morvaneTokenDropsRemaining -= dropsTaken;
    timeRemainingUntilNextMorvaneTokenDrop = TOKEN_DROP_WAIT_SECONDS;
    TokenCalls::OnMorvaneTokensPickedUp(tokens, dropsTaken);
    onMorvaneTokensCollected.Invoke(tokens, dropsTaken);
    if (engine::Text* t = MakeGainText(goldTextTemplate, GATHERING_TEXT_RISE)) {
        t->color = MORVANE_TOKEN_TEXT_COLOR.ToColor();
        t->text = Extensions::FormatWholeNumber(tokens) + " MORVANE TOKENS";
        StartRoutine(FloatCollectItemText(engine::Ref<engine::Text>(t)));
    }
}

void Player::UndoMorvaneTokens(int tokens, int dropsTaken) {
    morvaneTokens = std::max(0, morvaneTokens - tokens);
    morvaneTokenDropsRemaining += dropsTaken;
}

bool Player::CollectItem(Equipment& e) {
    ItemLabel label;
    if (FighterWorld::current) {
        label = FighterWorld::current->DescribeItem(e);
    } else {
        engine::Log::Error("Player: Nothing describes the picked-up item");
        label.name = "ITEM";
    }
    if (inventory.size() < static_cast<std::size_t>(INVENTORY_LIMIT)) {
        const std::string text = label.qualityName.empty() ? label.name : label.qualityName + " " + label.name;
        ShowTextAbovePlayer(text, label.qualityColor);
        uncollectedEquipment = nullptr;
        return true;
    }
    const float now = GameNow();
    if (lastInventoryFullMessageTime > now - INVENTORY_FULL_QUIET_SECONDS) return false;
    ShowTextAbovePlayer("INVENTORY FULL!", label.qualityColor);
    lastInventoryFullMessageTime = now;
    return false;
}

void Player::ShowTextAbovePlayer(const std::string& text, engine::Color32 color) {
    engine::Text* t = MakeGainText(goldTextTemplate, ONE_OFF_TEXT_RISE);
    if (!t) return;
    t->color = color.ToColor();
    t->text = Plain(*t, text);
    // Item names run long: the text takes the size that fits its rectangle.
    t->resizeTextForBestFit = true;
    StartRoutine(FloatCollectItemText(engine::Ref<engine::Text>(t)));
}

engine::Routine Player::FloatCollectItemText(engine::Ref<engine::Text> t) {
    co_await engine::Seconds(ONE_OFF_TEXT_SECONDS);
    if (t) FloatAway(*t);
}

void Player::OnCollectionCompleted(const std::string& areaName) {
    completedCollectionAreas.push_back(areaName);
    if (object().activeInHierarchy()) {
        StartRoutine(ShowCollectionCompletion(areaName));
    } else {
        engine::Log::Warning("Player: Not active; the " + areaName + " collection's message is not shown");
    }
}

engine::Routine Player::ShowCollectionCompletion(std::string name) {
    co_await engine::Seconds(COLLECTION_MESSAGE_DELAY_SECONDS);
    ShowTextAbovePlayer(name + " collection completed!", OPAQUE_WHITE);
}
