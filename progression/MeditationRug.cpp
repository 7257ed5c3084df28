/*
 * Drives the rug's menu and the coroutine behind both of its choices. OpenMenu freezes game time
 * and pauses the player; Meditate and PowerNap check their own conditions and meet in StartWakeUp,
 * which starts WakeUp. WakeUp sends the server call, polls the isDone and isError fields that the
 * reply callbacks set, then poses the player, shows the result and gives the controls back. The
 * running flag is up from StartWakeUp until the UI has returned, so that two runs never share
 * those fields. Player and Game are looked up again after the waits, since either may have gone
 * meanwhile.
 */
#include "progression/MeditationRug.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/Blockade.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "kit/Extensions.h"
#include "kit/Lang.h"
#include "progression/AchievementHelper.h"
#include "progression/PrestigeCalls.h"
#include "shell/ConfirmationPopup.h"
#include "shell/Game.h"
#include "shell/Interactive.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "shell/Speak.h"

namespace {

// Hands SceneStatics a reset that empties the static instance. The bool itself is not read; it
// exists so that the registration runs during static initialisation.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { MeditationRug::instance = {}; });

}  // namespace

void MeditationRug::Start() {
    instance = engine::Ref<MeditationRug>(this);
    if (!interactive) interactive = engine::Ref<Interactive>(object().GetComponent<Interactive>());
    const Player* player = Player::instance;
    // A missing player counts as not having bought the rug. The instance is set before this, so it
    // also points at a hidden rug.
    if (!player || !player->HasFlag(Player::Flag::BOUGHT_MEDITATION_RUG)) object().SetActive(false);
}

void MeditationRug::OnDestroy() {
    // Cleared only while it still names this rug: if another rug's Start has taken the slot, that
    // one must stay.
    if (instance.get() == this) instance = {};
}

double MeditationRug::NuggetGain() {
    const Player* player = Player::instance;
    if (!player) return 0;
    // With 100 unrealised wisdom, a multiplier of 1 and 2 naps the factor is 1 + 2 * 6.25 / 100 =
    // 1.125, which gives 112.5, and the floor below makes it 112. NAP_GAIN_PERCENT is a double, so
    // the division keeps its fraction.
    const double gain = player->unrealisedWisdom *
                        static_cast<double>(player->GetAchievementMultiplier(player->achievements.realisedWisdomPoints)) *
                        (1 + player->powerNaps * NAP_GAIN_PERCENT / 100);
    return std::floor(gain);
}

bool MeditationRug::CanMeditate() const {
    const Player* player = Player::instance;
    // The bound is inclusive: exactly 3 wisdom is enough, 2.9 is not. Without a player the answer
    // is no.
    return player && player->unrealisedWisdom >= MINIMUM_WISDOM;
}

void MeditationRug::SetOverlayEnabled(bool enabled) {
    if (interactive) interactive->SetEnabled(enabled);
}

void MeditationRug::OpenMenu() {
    // During a run WakeUp controls the time scale, the pause and the UI, so opening the menu then
    // would freeze it halfway.
    if (running) return;
    Player* player = Player::instance;
    if (player) player->Pause(true);
    if (Game* game = Game::instance) {
        game->HideUI();
        game->HideControls();
    }
    if (canvas) canvas->SetActive(true);
    if (cantMeditateCover) cantMeditateCover->SetActive(!CanMeditate());
    SetOverlayEnabled(false);
    if (nuggetGainLabel) nuggetGainLabel->text = Extensions::ToStringKzr(NuggetGain());
    // Both ways out must undo this: Close sets the scale back to 1, and so does the first step of
    // WakeUp.
    engine::Time::SetTimeScale(0);

    const bool napUnlocked = player && player->HasFlag(Player::Flag::UNLOCKED_POWER_NAP);
    for (engine::Object* button : {meditateButton.get(), meditateDisabledButton.get()}) {
        if (!button) continue;
        // Only x changes, and it is set to an absolute value rather than added to, so opening the
        // menu repeatedly does not make the buttons drift.
        const engine::Vec3 p = button->transform().localPosition();
        button->transform().SetLocalPosition({napUnlocked ? MEDITATE_BUTTONS_SHIFT : 0, p.y, p.z});
    }
    if (powerNapButton) powerNapButton->SetActive(napUnlocked);
}

// Undoes OpenMenu step by step: pause, UI, canvas, overlay and time scale. It leaves running
// alone, so it is meant for leaving the menu without a run.
void MeditationRug::Close() {
    if (Player* player = Player::instance) player->Unpause();
    if (Game* game = Game::instance) {
        game->ShowUI();
        game->ShowControls();
    }
    if (canvas) canvas->SetActive(false);
    SetOverlayEnabled(true);
    engine::Time::SetTimeScale(1);
}

void MeditationRug::Meditate() {
    if (!CanMeditate() || running) return;
    const Player* player = Player::instance;
    // The question is asked only when the nap button is on the menu too; with meditation as the
    // sole choice the run starts at once.
    if (!player || !player->HasFlag(Player::Flag::UNLOCKED_POWER_NAP)) {
        StartWakeUp(false);
        return;
    }
    const engine::Ref<MeditationRug> self(this);
    ConfirmationPopup::Show("Ready to meditate?", 0, [self](bool yes) {
        // The answer comes later, so the rug may be gone or a run may have started by then; both
        // are tested again here.
        if (yes && self && !self->running) self->StartWakeUp(false);
    });
}

void MeditationRug::SpeakNow(const std::string& message) {
    Player* player = Player::instance;
    if (!player) return;
    if (Speak* bubble = Speak::Instantiate(*player)) bubble->InstantSpeak(message, true, player->voiceType);
}

void MeditationRug::PowerNap() {
    if (running) return;
    const Player* player = Player::instance;
    if (!player) return;
    std::string answer;
    // The cap is tested before the waiting time, so a player with 4 naps gets this answer even
    // while the next nap is also too early. An answer left empty means that the nap may go ahead.
    if (player->powerNaps >= MAX_POWER_NAPS) {
        answer = "No more napping!";
    } else if (engine::Time::realtimeSinceStartup() < static_cast<double>(player->nextPowerNapTime)) {
        answer = "But I'm not sleepy!";
    }
    if (!answer.empty()) {
        // Closing first puts the time scale back to 1 and unpauses the player before the bubble
        // appears.
        Close();
        SpeakNow(answer);
        return;
    }
    StartWakeUp(true);
}

// The tests go up by upper bound, so each line takes what the earlier ones left: 2 to 3, 4 to 6, 7
// to 9, then 10 and up. An invigoration of 5, for example, gives "INVIGORATED x5!!" at size 43
// without shake. Reordering the lines would change the tiers.
MeditationRug::Shout MeditationRug::InvigorationShout(int i) {
    if (i <= 0) return {"Ehhhh, what's going on? Where am I? What time is it?", "YOU FEEL RESTED!", "#fff834", 36, 0, false};
    if (i == 1) return {"Gosh yeah!", "INVIGORATED!", "#80ff68", 36, 0, false};
    const std::string times = "INVIGORATED x" + std::to_string(i);
    if (i <= 3) return {"Gosh yeah!", times + "!", "#80ff68", 36, 0, false};
    if (i <= 6) return {"Heckin' flipcrumbs, I feel great!", times + "!!", "#67e3ff", 43, 0, false};
    if (i <= 9) return {"YEAH! YEEEEAAAH! LET'S GO!", times + "!!!", "#d3a4ff", 51, 0.2f, false};
    return {"#$%*^ AAAAAAAAAAAAAAAAAAAH (\u256f\u00b0\u25a1\u00b0)\u256f\ufe35 \u253b\u2501\u253b", "SUPER INVIGORATED!!!!",
            "#ff76f4", 61, 0.8f, true};
}

void MeditationRug::StartWakeUp(bool powerNap) {
    SetOverlayEnabled(false);
    // Set before the routine starts, because WakeUp reads it to choose the server call and the
    // ending.
    isPowerNap = powerNap;
    running = true;
    StartRoutine(WakeUp());
}

engine::Routine MeditationRug::WakeUp() {
    // The menu left the scale at 0. The minimum black time is measured on the game clock, which
    // would stand still without this.
    engine::Time::SetTimeScale(1);
    Player* player = Player::instance;
    Game* game = Game::instance;
    if (player) {
        player->Play("Idle");
        // Position and parent are saved before the player is hung on the anchor; standing up needs
        // both. A player without a parent is remembered as an empty Ref.
        origPosition = player->transform().position();
        origParent_ = engine::Ref<engine::Object>(player->transform().parent() ? &player->transform().parent()->object() : nullptr);
    }
    if (canvas) canvas->SetActive(false);
    if (game) co_await game->FadeCameraOut();

    // The previous run left one of these true, and the polling loop would end at once if they were
    // not cleared before the call.
    isDone = false;
    isError = false;
    waitStartTime = engine::Time::time();
    // The callbacks hold a Ref instead of the bare pointer, because the reply can arrive after the
    // rug is destroyed.
    const engine::Ref<MeditationRug> self(this);
    const auto done = [self] {
        if (self) self->isDone = true;
    };
    const auto failed = [self] {
        if (self) self->isError = true;
    };
    if (isPowerNap) {
        PrestigeCalls::PowerNap(
            [done] {
                // The refill happens when the reply arrives and before done(), so the bars are
                // already full when the polling loop lets the run go on.
                if (Player* p = Player::instance) {
                    p->health = p->maxHealth;
                    p->UpdateBloodiness();
                    p->ki = p->maxKi;
                    p->SetStamina(p->maxStamina);
                }
                done();
            },
            failed);
    } else {
        PrestigeCalls::Prestige(done, failed);
    }

    // The answer may never come: past the limit the run counts it as failed.
    const double sentAt = engine::Time::realtimeSinceStartup();
    while (!isDone && !isError) {
        if (engine::Time::realtimeSinceStartup() - sentAt >= WAKE_UP_TIME_LIMIT) {
            isError = true;
            break;
        }
        co_await engine::NextFrame();
    }
    // Copied once, so that a reply arriving after the limit cannot switch this run from its failed
    // ending to a successful one halfway through.
    const bool failedRun = isError;
    if (failedRun) {
        engine::Log::Warning(std::string("MeditationRug: The ") + (isPowerNap ? "power nap" : "meditation") + " failed");
    } else if (Player* p = Player::instance) {
        engine::Log::Info(std::string("MeditationRug: ") +
                          (isPowerNap ? "Napped; invigoration " + std::to_string(p->invigoration)
                                      : "Meditated; nuggets of wisdom now " + Extensions::ToStringKzr(p->nuggetsOfWisdom)));
    }
    if (!failedRun) {
        // An answer after 1.2 s leaves 1.8 s of black, and one after 4 s leaves nothing to wait
        // for. A failed run skips the minimum.
        const double left = MINIMUM_BLACK_SECONDS - (engine::Time::time() - waitStartTime);
        if (left > 0) co_await engine::Seconds(static_cast<float>(left));
    }

    player = Player::instance;
    game = Game::instance;
    if (player) {
        player->FaceRight();
        // The parent must change before the local position is zeroed, so that zero means the
        // anchor's own spot.
        if (lyingDownAnchor) player->transform().SetParent(&lyingDownAnchor->transform());
        player->AssumeLyingDownPosition(true);
        player->transform().SetLocalPosition({0, 0, 0});
    }
    if (game) co_await game->FadeCameraIn();

    // Kept in a field because the failed and the meditation endings wait for the same length once
    // more after standing up.
    pauseTimes = failedRun ? 0.5f : 2.0f;
    co_await engine::Seconds(pauseTimes);

    player = Player::instance;
    if (player) {
        // An empty Ref, whether there was no parent or it has since been destroyed, puts the
        // player at the scene's root.
        player->transform().SetParent(origParent_ ? &origParent_->transform() : nullptr);
        player->StandUp();
        const engine::Vec3 p = player->transform().position();
        // Only the height goes back to the saved value; x and z stay where the player stood up.
        player->transform().SetPosition({p.x, origPosition.y, p.z});
    }
    // Both are fields and still hold the last run's values, which would bring back an old message
    // or ask for the achievement again.
    postMeditateMsg.reset();
    superInvigorated = false;
    if (failedRun) {
        co_await engine::Seconds(pauseTimes);
    } else if (isPowerNap) {
        co_await engine::Seconds(0.5f);
        player = Player::instance;
        if (player) {
            const Shout shout = InvigorationShout(player->invigoration);
            // The shout goes up now, while the message is kept for the speech bubble further down.
            postMeditateMsg = shout.message;
            if (ScrollingRichText* text = player->haaaText.get()) {
                text->ClearText();
                text->AddCharacter(shout.shout, shout.color, shout.size);
                if (shout.shake > 0) text->Shake(shout.shake);
            }
            if (Prefabs* prefabs = Prefabs::instance) {
                player->PlaySound(shout.super ? prefabs->angelChoirSound : prefabs->smallTrainingVictorySound, 1, 1);
            }
            if (shout.super) {
                player->Flash(0.2f);
                player->SpawnDustBlowRing();
                superInvigorated = true;
            }
        }
        co_await engine::Seconds(1.2f);
        pauseTimes = 0.3f;
        // This callback looks the player up itself and captures nothing, so clearing the shout
        // does not depend on the rug. The routine goes on after 0.3 s without waiting for it.
        Game::WaitAnd(0.5f, [] {
            if (Player* p = Player::instance) {
                if (ScrollingRichText* text = p->haaaText.get()) text->ClearText();
            }
        });
        co_await engine::Seconds(pauseTimes);
    } else {
        player = Player::instance;
        if (player) {
            // A count of 2 looks up POST_PRESTIGE_2. A count without a text leaves the message
            // unset, and then no bubble is made.
            const std::string key = "POST_PRESTIGE_" + std::to_string(player->GetPostRiraPrestigeCount());
            const Lang& lang = Lang::GetInstance();
            if (lang.DoesStringExist(Lang::File::INTRO, key)) postMeditateMsg = lang.GetString(Lang::File::INTRO, key);
            if (!player->achievements.attained.count(Player::Achievement::BARRICADE_TALK) && blockade) {
                blockade->Resurrect();
            }
        }
        co_await engine::Seconds(pauseTimes);
    }

    player = Player::instance;
    if (postMeditateMsg && player) {
        if (Speak* bubble = Speak::Instantiate(*player)) {
            // DoSpeak runs as the bubble's own routine, and the wait below ends once this Ref no
            // longer finds the bubble.
            const engine::Ref<Speak> bubbleRef(bubble);
            bubble->StartRoutine(bubble->DoSpeak(*postMeditateMsg, true, player->voiceType));
            // The wait points at the frame's own handle: a capture that owns one is destroyed twice.
            co_await engine::Until([b = &bubbleRef] { return !*b; });
        }
    }

    if (superInvigorated && AchievementHelper::instance) {
        AchievementHelper::instance->AddAchievement(Player::Achievement::FULLY_INVIGORATED);
    }
    player = Player::instance;
    if (player) player->Unpause();
    if (Game* g = Game::instance) {
        g->ShowUI();
        g->ShowControls();
    }
    running = false;

    // After a failure the overlay comes back when the alert is acknowledged, or straight away if
    // there is no alert to show. The callback holds a Ref because this coroutine has ended by
    // then.
    if (failedRun) {
        const std::string activity = isPowerNap ? "napping" : "meditating";
        const engine::Ref<MeditationRug> rug(this);
        const std::string text = "Error " + activity +
                                 ". Please check your Internet connection and try again. Also try restarting game. If "
                                 "the problem lasts, please let us know through the game's support channels.";
        if (AlertMessage::instance) {
            AlertMessage::instance->ShowMessage(text, "Ok", [rug] {
                if (rug) rug->SetOverlayEnabled(true);
            });
        } else {
            SetOverlayEnabled(true);
        }
        co_return;
    }
    // running is already false here, so for these ten seconds only the disabled overlay holds the
    // rug back.
    co_await engine::Seconds(10);
    SetOverlayEnabled(true);
}
