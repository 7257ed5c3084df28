/*
 * Runs the tomato field around the tomatoes themselves. Start links each tomato to this manager,
 * and from then on their taps call back here to move the arm, heal the others and count a pop.
 * Update handles what depends on time: putting the arm away, the puffing sound, automatic taps and
 * the filling wine. Basket and wine are each a number turned into a sprite index, and a tap on
 * either is honoured only when it is full. isLeaving stops tapping once the player goes, until the
 * field is enabled again.
 */
#include "training/TomatoPickingManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/FighterWorld.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "training/GymSensei.h"
#include "training/Tomato.h"

namespace {

bool IsSocialScreenOpen() { return FighterWorld::current && FighterWorld::current->IsSocialScreenOpen(); }

bool IsFading() { return Game::instance && Game::instance->IsFadingInOrOut(); }

void SwallowSound(Player& player) {
    if (const Prefabs* prefabs = Prefabs::instance) {
        player.PlaySound(prefabs->eatSwallowSound, TomatoPickingManager::SWALLOW_VOLUME, 1);
    }
}

}  // namespace

// Clearing first keeps a repeated start from listing a tomato twice.
void TomatoPickingManager::Start() {
    tomatoes.clear();
    for (Tomato* tomato : scene().FindComponents<Tomato>()) {
        tomato->SetManager(this);
        tomatoes.emplace_back(tomato);
    }
}

// Each visit starts with an empty basket and glass; what was gathered but not used before is lost.
void TomatoPickingManager::OnEnable() {
    tomatoesInBasket = 0;
    wineFullness = 0;
    isLeaving = false;
    UpdateBasketSprite();
    UpdateWineSprite();
    if (engine::Object* leave = leaveControl.get()) leave->SetActive(true);
}

void TomatoPickingManager::OnDisable() {
    if (engine::Object* leave = leaveControl.get()) leave->SetActive(false);
}

void TomatoPickingManager::Update() {
    Game* game = Game::instance;
    // Checked every frame because something else may show the controls again; once they are hidden
    // the block is skipped.
    if (game && game->controllerButtons && game->controllerButtons->activeSelf()) {
        // The field is tapped, not fought: only the chat and the offers stay on screen.
        game->HideControls();
        if (engine::Object* social = game->socialButton.get()) social->SetActive(true);
        game->ShowAdButtons();
    }
    Player* player = Player::instance;
    const double now = engine::Time::time();
    // Zero means no arm is out. Resetting it makes the idle animation start once and not every
    // frame.
    if (lastArmShowTime > 0 && now - lastArmShowTime >= ARM_SHOW_TIME) {
        if (player) player->Play(Animation::ARMS_IDLE);
        lastArmShowTime = 0;
    }
    if (player && player->IsPuffing() && now >= nextPuffSoundTime) {
        player->PlayVoiceSound(player->voice.puffing);
        nextPuffSoundTime = now + PUFF_SOUND_INTERVAL;
    }
    if (!IsFading() && !isLeaving && player && player->HasFlag(Player::Flag::BOUGHT_AUTO_TAPPER) &&
        !IsSocialScreenOpen()) {
        HandleAutoTapping();
    }
    // Capped at exactly 1, the value OnWineTapped tests for; an empty glass takes 35 seconds to
    // get there.
    wineFullness = std::min(wineFullness + engine::Time::deltaTime() / WINE_FILL_SECONDS, 1.0f);
    UpdateWineSprite();
}

void TomatoPickingManager::OnTomatoDied() {
    AddTomatoTicks(1);
    if (GymSensei* master = GymSensei::instance) master->TrainingSuccess();
    ++tomatoesInBasket;
    engine::Log::Info("TomatoPickingManager: a tomato picked, " + std::to_string(tomatoesInBasket) + " in the basket");
    UpdateBasketSprite();
}

// One tomato pays 0.128 training ticks; the full basket's bonus passes 12.5 and so pays 1.6.
void TomatoPickingManager::AddTomatoTicks(double ticks) {
    if (Player* player = Player::instance) player->AddTrainingTicks(engine::Decimal(TICKS_PER_TOMATO_TICK * ticks));
}

// Moves the player only sideways, keeping his height and depth, and restarts the time after which
// Update puts the arm away.
void TomatoPickingManager::ShowPlayerArmAt(const engine::Transform& at) {
    if (IsFading()) return;
    Player* player = Player::instance;
    if (!player) return;
    const engine::Vec3 was = player->transform().position();
    player->transform().SetPosition({at.position().x + ARM_OFFSET_X, was.y, was.z});
    player->Play(showLeftArm ? Animation::ARMS_LEFT : Animation::ARMS_RIGHT);
    showLeftArm = !showLeftArm;
    lastArmShowTime = engine::Time::time();
}

// Popped tomatoes are skipped, since giving them health would make them tappable while still
// flying or away. The bar is hidden directly because a healed tomato is undamaged again.
void TomatoPickingManager::HealOtherTomatoes(const Tomato* source) {
    for (const auto& ref : tomatoes) {
        Tomato* tomato = ref.get();
        if (!tomato || tomato == source || tomato->health <= 0) continue;
        tomato->health = Tomato::MAX_HEALTH;
        if (engine::Object* bar = tomato->healthBar.get()) bar->SetActive(false);
    }
}

// Keeps the current target until its health is gone. A new one is the living tomato with the least
// health, the first in the list on a tie, or null when none is left.
void TomatoPickingManager::UpdateMostDamagedTomato() {
    if (Tomato* current = mostDamagedTomato.get(); current && current->health > 0) return;
    Tomato* weakest = nullptr;
    for (const auto& ref : tomatoes) {
        Tomato* tomato = ref.get();
        if (!tomato || tomato->health <= 0) continue;
        if (!weakest || tomato->health < weakest->health) weakest = tomato;
    }
    mostDamagedTomato = weakest;
}

void TomatoPickingManager::HandleAutoTapping() {
    const double now = engine::Time::time();
    if (TapHandler::isHoldingFingerDown) {
        // Held, but not yet time: the next tap stays due when it was.
        if (now < nextAutoTapTime) return;
        UpdateMostDamagedTomato();
        Tomato* target = mostDamagedTomato.get();
        if (!target) return;
        target->OnTap(false);
    }
    nextAutoTapTime = now + AUTO_TAP_INTERVAL;
}

// With 5 looks each step is 32 / 4 = 8 tomatoes, counted from a head start of 7: 0 in the basket
// gives 7 / 8, look 0; 1 gives look 1; 10 gives 17 / 8, look 2; 25 gives 32 / 8, look 4. The final
// min holds larger baskets at the last look.
int TomatoPickingManager::BasketSpriteIndex(int inBasket, int looks) {
    if (looks <= 1) return 0;
    // In real numbers, so the full look comes at exactly TOMATOES_TO_FILL_BASKET whatever the
    // number of looks.
    const double perLook = static_cast<double>(TOMATOES_TO_FILL_BASKET + BASKET_HEAD_START) / (looks - 1);
    const int index = static_cast<int>(std::floor((std::max(inBasket, 0) + BASKET_HEAD_START) / perLook));
    return std::min(index, looks - 1);
}

// With 4 looks, a fullness of 0.2 gives -1, 0.25 gives look 0 and 1 gives look 3, so the glass
// stays blank until its first share is full.
int TomatoPickingManager::WineSpriteIndex(float fullness, int looks) {
    if (looks <= 0) return -1;
    const int index = static_cast<int>(std::floor(fullness * static_cast<float>(looks))) - 1;
    return std::min(index, looks - 1);
}

void TomatoPickingManager::UpdateBasketSprite() {
    engine::SpriteRenderer* renderer = basketSprite.get();
    // An empty list must stop here, as BasketSpriteIndex would return 0 and index past its end.
    if (!renderer || allBasketSprites.empty()) return;
    renderer->sprite = allBasketSprites[static_cast<std::size_t>(
        BasketSpriteIndex(tomatoesInBasket, static_cast<int>(allBasketSprites.size())))];
}

void TomatoPickingManager::UpdateWineSprite() {
    engine::SpriteRenderer* renderer = wineSprite.get();
    if (!renderer) return;
    const int index = WineSpriteIndex(wineFullness, static_cast<int>(allWineSprites.size()));
    renderer->SetEnabled(index >= 0);
    if (index >= 0) renderer->sprite = allWineSprites[static_cast<std::size_t>(index)];
}

// Judged by the look shown, not the count, so the basket can be tapped exactly when it is drawn
// full.
bool TomatoPickingManager::IsBasketFull() const {
    const int looks = static_cast<int>(allBasketSprites.size());
    return looks > 0 && BasketSpriteIndex(tomatoesInBasket, looks) == looks - 1;
}

void TomatoPickingManager::OnBasketTapped() {
    if (!IsBasketFull()) return;
    // Tomatoes beyond the 25 needed are not carried over to the next basket.
    tomatoesInBasket = 0;
    UpdateBasketSprite();
    AddTomatoTicks(0.5 * TOMATOES_TO_FILL_BASKET);
    engine::Log::Info("TomatoPickingManager: the full basket is emptied for its bonus");
    if (Player* player = Player::instance) SwallowSound(*player);
    if (engine::Transform* at = basketTransform.get()) {
        ShowPlayerArmAt(*at);
    } else if (basketSprite) {
        ShowPlayerArmAt(basketSprite->transform());
    }
}

// The glass is emptied even when there is no player to drink it.
void TomatoPickingManager::OnWineTapped() {
    if (wineFullness < 1) return;
    if (Player* player = Player::instance) {
        SwallowSound(*player);
        player->SetStamina(player->stamina + WINE_STAMINA);
    }
    wineFullness = 0;
    UpdateWineSprite();
}

void TomatoPickingManager::LeaveTomatoPicking() {
    // Set before anything else so that OnTap and the automatic tapping refuse further picks while
    // the player is being taken out.
    isLeaving = true;
    Game::PlayButtonClickSound();
    if (Player* player = Player::instance) player->transform().Translate({LEAVE_STEP_X, 0, 0});
    engine::Log::Info("TomatoPickingManager: the player leaves the tomato field");
    if (GymSensei* master = GymSensei::instance) master->LeaveGym();
}
