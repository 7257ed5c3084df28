/*
 * Runs a stay in the healing tank, from entering through healing and the sensei's visit to
 * leaving. Dock is a toggle: it either prepares the entry or hands over to Undock, and the visible
 * switch happens in a callback while the scene change is dark. PostDock starts the heal loop and,
 * after a death, possibly the visit, whose routine walks the sensei out again. isDocked ties these
 * together, as it keeps the loop running and the menu shut. The A button is disabled at each
 * transition, and each path has to enable it again at its end, or the player could not leave.
 */
#include "world/HealingTank.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "fighters/Player.h"
#include "kit/Lang.h"
#include "records/Achievements.h"
#include "server/CloudHelper.h"
#include "shell/AchievementEvents.h"
#include "shell/CloudSaveSetupPanel.h"
#include "shell/Game.h"
#include "shell/Menu.h"
#include "shell/Prefabs.h"
#include "social/VorrelChatHelper.h"
#include "training/Sensei.h"
#include "world/HallCalls.h"
#include "world/HallSensei.h"

// The routines' waits hold pointers into the routine's own frame: a temporary of a co_await
// expression whose capture owns something is destroyed twice by this compiler.

namespace {

struct WelcomeTables {
    std::vector<std::string> suffixes;
    std::vector<std::string> popular;
};

// "[suffixes]" and "[popular]" head their lines; a suffix keeps its leading blank.
WelcomeTables ReadWelcomeTables() {
    WelcomeTables tables;
    const std::optional<std::string> text = engine::Assets::LoadText(HealingTank::WELCOME_FILE);
    if (!text) {
        engine::Log::Error(std::string("HealingTank: No welcome lines in ") + HealingTank::WELCOME_FILE);
        return tables;
    }
    std::istringstream lines(*text);
    std::vector<std::string>* into = nullptr;
    std::string line;
    while (std::getline(lines, line)) {
        // A file with Windows line endings leaves a carriage return here, and the headings below
        // would not match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "[suffixes]") {
            into = &tables.suffixes;
        } else if (line == "[popular]") {
            into = &tables.popular;
        } else if (into && !line.empty() && line.front() != '#') {
            // Lines before the first heading have no table and are dropped, as are blank lines and
            // those starting with #.
            into->push_back(line);
        }
    }
    return tables;
}

const WelcomeTables& Tables() {
    // Read once, on first use. If the file is missing, both tables stay empty for the rest of the
    // run, and no welcome is sent.
    static const WelcomeTables tables = ReadWelcomeTables();
    return tables;
}

// The result points into the given list and is valid as long as that list is; null stands for an
// empty list.
const std::string* PickOne(const std::vector<std::string>& from) {
    if (from.empty()) return nullptr;
    return &from[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(from.size())))];
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which plain
    // char can give for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

const std::vector<std::string>& HealingTank::WelcomeMessages() { return Tables().suffixes; }
const std::vector<std::string>& HealingTank::PopularNameWelcomeMessages() { return Tables().popular; }

std::string HealingTank::WelcomeLine(const std::string& playerName) {
    // The name is lowered before the comparison, so POPULAR_NAME itself has to be in lower case to
    // match. Its lines are used whole, while the others are built from name, suffix and closing.
    // An empty result tells the caller to send nothing.
    if (Lower(playerName) == POPULAR_NAME) {
        const std::string* line = PickOne(PopularNameWelcomeMessages());
        return line ? *line : std::string();
    }
    const std::string* suffix = PickOne(WelcomeMessages());
    if (!suffix) return {};
    return playerName + *suffix + WELCOME_CLOSING;
}

std::vector<std::string> HealingTank::SenseiVisitKeys(SenseiState state) {
    const Lang& lang = Lang::GetInstance();
    // The introduction is given as a whole, with all its keys in one visit, and does not touch the
    // story count.
    if (state == SenseiState::NOT_MET) return lang.GetKeys(Lang::File::SENSEI_HEALING, "INTRO");
    const std::vector<std::string> story = lang.GetKeys(Lang::File::SENSEI_HEALING, "STORY");
    // Every story line is told once, in order; then the random ones (none: he stays away).
    senseiStoryHeard = std::max(senseiStoryHeard, 0);
    // The count goes up when the key is handed out, not when it has been spoken. With three story
    // lines and a count of 2, this returns the third and leaves 3, so the next visit draws a
    // random line.
    if (senseiStoryHeard < static_cast<int>(story.size())) {
        return {story[static_cast<std::size_t>(senseiStoryHeard++)]};
    }
    const std::vector<std::string> random = lang.GetKeys(Lang::File::SENSEI_HEALING, "RANDOM");
    const std::string* key = PickOne(random);
    if (!key) return {};
    return {*key};
}

// ===== Docking ======================================================================================

void HealingTank::Dock() {
    // The same call also undocks, so the achievement is limited to the way in.
    if (!isDocked) AchievementEvents::onEarned.Invoke(Achievement::MANUAL_HEALING);
    Dock(false, true);
}

void HealingTank::Dock(bool broughtAfterDeath, bool requireSceneChange) {
    engine::Log::Info(std::string("HealingTank: ") + (isDocked ? "Undocking" : "Docking") +
                      (requireSceneChange ? " with a scene change" : ""));
    Player* player = Player::instance;
    if (player) {
        // Nothing of a fight's boosts comes into the chamber.
        player->DisableSoulFist();
        player->RevertTransformations();
        player->RevertPowerUp();
    }
    if (auto* source = GetComponent<engine::AudioSource>(); source && enterAndExitSound) {
        source->PlayOneShot(enterAndExitSound, SOUND_VOLUME);
    }
    // Leaving ignores both parameters; Undock decides on its own scene change.
    if (isDocked) {
        Undock();
        return;
    }
    lastBroughtAfterDeath = broughtAfterDeath;
    Game* game = Game::instance;
    if (game) game->DisableParallax();
    // A already reads as the exit but stays disabled until the change is over, so a second press
    // cannot undock a player who is still on his way in.
    SetA(EXIT_LABEL, false);
    if (player) player->Pause();
    if (!broughtAfterDeath) CloudHelper::OnManuallyDockedInHealingChamber();
    const auto story = CloudHelper::storyState;
    // The sensei may come after a death, not after a manual docking, and not while he naps or in
    // the two named story states. When this is true, A is left to the visit to enable.
    const bool waitForSensei = broughtAfterDeath && HallSensei::State() != SenseiState::NECROMANCER_NAP &&
                               story != StoryState::FINISH_TRAINING && story != StoryState::FIND_GENERAL_1;
    const engine::Vec3 inside = bodyAnchor ? bodyAnchor->transform().position()
                                           : (player ? player->transform().position() : transform().position());
    const engine::Ref<HealingTank> self(this);
    if (requireSceneChange && game) {
        engine::Event<> whileDark;
        // The change may run after the tank is destroyed, so the callback checks a reference
        // first.
        whileDark.Add([self, waitForSensei] {
            if (self) self->PostDock(waitForSensei);
        });
        const engine::RoutineHandle change =
            game->DoSceneChange(inside, std::move(whileDark), false, false, SCENE_CHANGE_PAUSE);
        if (!waitForSensei) {
            // An older wait is dropped, since it would enable A when the earlier change ends, in
            // the middle of this one.
            enableAfterChange_.Stop();
            // The lambda captures nothing and takes its values as parameters. Parameters are
            // copied into the routine's frame, while captures would vanish with the temporary
            // lambda at the first wait.
            enableAfterChange_ = StartRoutine([](engine::RoutineHandle change, engine::Ref<HealingTank> tank)
                                                  -> engine::Routine {
                co_await engine::Until([c = &change] { return !c->IsRunning(); });
                if (tank) tank->EnableA();
            }(change, self));
        }
        return;
    }
    if (player) player->transform().SetPosition(inside);
    PostDock(waitForSensei);
    if (!waitForSensei) EnableA();
}

void HealingTank::PostDock(bool waitForSensei) {
    Player* player = Player::instance;
    if (player) {
        player->Unpause();
        player->CreateHealingStateMachine();
        // He floats in the tank in his underwear; the pieces go back on, in order, when he leaves.
        equipment.assign(player->equipped.begin(), player->equipped.end());
        // The loop runs over the copy because EquipItem alters the player's own list. Calling it
        // with a worn piece takes that piece off.
        for (const engine::Ref<Equipment>& piece : equipment) {
            if (Equipment* worn = piece.get()) player->EquipItem(worn);
        }
        // The body shows whole inside the glass.
        player->DoForAllAnimators([](engine::Animator& animator) {
            if (auto* renderer = animator.GetComponent<engine::SpriteRenderer>()) {
                renderer->maskInteraction = engine::SpriteRenderer::MaskInteraction::NONE;
            }
        });
    }
    if (engine::SpriteRenderer* display = screen.get()) {
        display->sortingOrder = SCREEN_SORTING_ORDER;
        display->object().SetActive(true);
    }
    if (engine::ParticleSystem* rising = bubbles.get()) {
        rising->object().SetActive(true);
        rising->Play();
    }
    // Set before DoHeal starts, because its loop tests the flag and would end at once.
    isDocked = true;
    StartRoutine(DoHeal());
    if (!waitForSensei) return;
    const SenseiState state = HallSensei::State();
    std::vector<std::string> keys = SenseiVisitKeys(state);
    // A first meeting goes ahead even without lines, since the end of DoSenseiStuff is what moves
    // the story out of NOT_MET.
    if (state != SenseiState::NOT_MET && keys.empty()) {
        // Nothing left to tell: he does not come.
        EnableA();
        return;
    }
    StartRoutine(DoSenseiStuff(std::move(keys)));
}

engine::Routine HealingTank::DoHeal() {
    const engine::Ref<HealingTank> self(this);
    while (self && self->isActiveAndEnabled() && self->isDocked) {
        if (Player* player = Player::instance) {
            // The sum is capped first and then rounded down. With a share of 0.1, a maximum of 205
            // and health 50, the step gives 70.5 and stores 70; near the top the cap holds it at
            // 205.
            player->health = std::floor(std::min(player->maxHealth, player->health + HEAL_SHARE * player->maxHealth));
            player->ki = std::floor(std::min(player->maxKi, player->ki + HEAL_SHARE * player->maxKi));
            player->UpdateBloodiness();
            if (engine::Text* label = self->healthLabel.get()) {
                label->text = std::to_string(static_cast<long long>(player->health));
            }
        }
        co_await engine::Seconds(HEAL_INTERVAL);
    }
}

Sensei* HealingTank::MakeSensei() {
    engine::Transform* parent = transform().parent();
    engine::Object* made = nullptr;
    // The tank's own template goes first, then the shared prefab, then a bare object, so a visit
    // can take place in a scene that has neither.
    if (senseiTemplate) {
        made = senseiTemplate(scene(), parent);
    } else if (Prefabs* prefabs = Prefabs::instance; prefabs && prefabs->sensei) {
        made = prefabs->sensei(scene(), parent);
    }
    if (!made) {
        // A bare trainer still needs the sprite he turns and walks by.
        made = scene().CreateObject("Visiting sensei", parent);
        scene().CreateObject(Sensei::SPRITE_CHILD, &made->transform())->AddComponent<engine::SpriteRenderer>();
    }
    Sensei* sensei = made->GetComponent<Sensei>();
    // A template may come without the component, so it is added when absent and the caller gets a
    // sensei in each case.
    if (!sensei) sensei = made->AddComponent<Sensei>();
    const engine::Vec3 spawn = senseiSpawnAnchor ? senseiSpawnAnchor->transform().position() : transform().position();
    made->transform().SetPosition(spawn);
    return sensei;
}

engine::Routine HealingTank::DoSenseiStuff(std::vector<std::string> messageKeys) {
    const engine::Ref<Sensei> sensei(MakeSensei());
    visitingSensei = sensei;
    isSenseiInChamber = true;
    sensei->Talk(Lang::File::SENSEI_HEALING, true, std::move(messageKeys));
    // The wait also ends when he is destroyed, so the player is not locked in. That is why he is
    // tested again before he is sent out.
    co_await engine::Until([s = &sensei] { return !*s || !(*s)->isTalking; });
    if (HallSensei::State() != SenseiState::NOT_MET) {
        // A is enabled before he walks off. This leaves a span in which the player can get out
        // ahead of him, which PlayerExitedChamber rewards.
        EnableA();
        if (sensei) StartRoutine(DoSenseiLeavesArea(sensei));
        co_return;
    }
    // The first visit: the story starts, the account can be linked, and the world says hello.
    HallSensei::LoadState(static_cast<int>(SenseiState::WAITING_IN_HALL));
    HallCalls::SendSenseiState(SenseiState::WAITING_IN_HALL);
    // He leaves while the panel is awaited, but A stays disabled until the panel has been closed.
    if (sensei) StartRoutine(DoSenseiLeavesArea(sensei));
    co_await engine::Seconds(LINKING_PANEL_DELAY);
    CloudSaveSetupPanel::Open();
    co_await engine::Until([] { return !CloudSaveSetupPanel::IsOpen(); });
    EnableA();
    // Player and chat are looked up after the waits, since either may have changed or gone in the
    // meantime.
    Player* player = Player::instance;
    VorrelChatHelper* chat = VorrelChatHelper::instance;
    if (player && chat) {
        const std::string line = WelcomeLine(player->name);
        if (!line.empty()) chat->SendEmote(VorrelChatHelper::ChatChannel::WORLD, line);
    }
}

engine::Routine HealingTank::DoSenseiLeavesArea(engine::Ref<Sensei> sensei) {
    if (sensei) {
        const float x = senseiLeaveAnchor ? senseiLeaveAnchor->transform().position().x : transform().position().x;
        sensei->WalkTo(x);
        co_await engine::Until([s = &sensei] { return !*s || !(*s)->isWalking; });
    }
    if (sensei) scene().Destroy(&sensei->object());
    // Cleared on each way through, even if he vanished during the walk; otherwise a later exit
    // would still count as a race won.
    isSenseiInChamber = false;
    visitingSensei = nullptr;
}

// ===== Undocking ====================================================================================

void HealingTank::Undock() {
    SetA(ENTER_LABEL, false);
    if (engine::Text* label = healthLabel.get()) label->text = EMPTY_HEALTH;
    Player* player = Player::instance;
    if (player) player->CreateMovementOnlyStateMachine();
    const engine::Ref<HealingTank> self(this);
    // Everything visible changes in this callback, behind the dark screen. Until it runs, isDocked
    // stays true, so healing goes on and the menu stays shut.
    auto whileDark = [self] {
        if (!self) return;
        if (engine::SpriteRenderer* display = self->screen.get()) display->object().SetActive(false);
        if (engine::ParticleSystem* rising = self->bubbles.get()) rising->Stop();
        if (Player* p = Player::instance) {
            for (const engine::Ref<Equipment>& piece : self->equipment) {
                // EquipItem would take off a piece that is already worn, hence the test before
                // each one.
                if (Equipment* worn = piece.get(); worn && !p->IsEquipped(worn)) p->EquipItem(worn);
            }
            // With no pieces to put on, no EquipItem call is made, so the animators are updated
            // directly.
            if (self->equipment.empty()) p->UpdateAnimators();
            p->Play(Animation::IDLE);
        }
        self->equipment.clear();
        self->isDocked = false;
    };
    Game* game = Game::instance;
    // Without a game there is no scene change to wait for: the player is moved, the callback runs
    // at once and A is enabled right away.
    if (!game) {
        if (player && exitAnchor) player->transform().SetPosition(exitAnchor->transform().position());
        whileDark();
        EnableA();
        return;
    }
    engine::Event<> e;
    e.Add(whileDark);
    const engine::Vec3 outside = exitAnchor ? exitAnchor->transform().position()
                                            : (player ? player->transform().position() : transform().position());
    const engine::RoutineHandle change = game->DoSceneChange(outside, std::move(e), true, true, 0);
    enableAfterChange_.Stop();
    enableAfterChange_ = StartRoutine([](engine::RoutineHandle change, engine::Ref<HealingTank> tank) -> engine::Routine {
        co_await engine::Until([c = &change] { return !c->IsRunning(); });
        if (tank) tank->EnableA();
    }(change, self));
}

void HealingTank::LoadSenseiState(SenseiState state) {
    // Just the state before the first meeting locks the tank. Later states leave the button as it
    // is and do not enable it.
    if (state != SenseiState::NOT_MET) return;
    if (Interactive* own = interactive.get()) {
        own->AEnabled = false;
        own->Reset();
    }
}

void HealingTank::PlayerExitedChamber() {
    if (isSenseiInChamber) AchievementEvents::onEarned.Invoke(Achievement::SENSEI_RACE);
}

void HealingTank::SetA(const std::string& label, bool enabled) {
    Interactive* own = interactive.get();
    if (!own) return;
    own->ALabel = label;
    own->AEnabled = enabled;
    // Reset comes after the fields are set, so that it works with the new label and state.
    own->Reset();
}

void HealingTank::EnableA() {
    Interactive* own = interactive.get();
    if (!own) return;
    own->AEnabled = true;
    own->Reset();
}

// ===== Life =========================================================================================

void HealingTank::OnSave(SaveFile::Data& record, bool isLoading) {
    if (isLoading) {
        senseiStoryHeard = record.senseiStoryHeard;
    } else {
        record.senseiStoryHeard = senseiStoryHeard;
    }
}

void HealingTank::Awake() {
    instance = this;
    interactive = GetComponent<Interactive>();
    menuListener_ = Menu::onOpenAsked.Add([](bool& keptShut) {
        // The flag is raised but never lowered here, so another listener's wish to keep the menu
        // shut is preserved.
        if (IsDocked()) keptShut = true;
    });
}

void HealingTank::Start() {
    instance = this;
    if (!interactive) interactive = GetComponent<Interactive>();
    SaveFile::Subscribe(SaveFile::Drink(this, &HealingTank::OnSave));
}

void HealingTank::OnDestroy() {
    Menu::onOpenAsked.Remove(menuListener_);
    SaveFile::Unsubscribe(SaveFile::Drink(this, &HealingTank::OnSave));
    // Another tank may have taken over the instance in its own Awake or Start, and it must not be
    // cleared by the old one going away.
    if (instance == this) instance = nullptr;
}
