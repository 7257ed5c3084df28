/*
 * Turns the player's end times into a row of timers, checked anew on every Update. Two tables pair
 * each timed kind with its template, its timer field and a reader for its end time, so UpdateBuff
 * can start, refresh or end them all; invigoration depends on a level instead and has its own
 * path. A shown timer is held both in its field and in the buffs list, and the two must change
 * together. Slide runs last, so it works on the row as this frame's starts and ends left it.
 */
#include "hud/BuffBar.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/Extensions.h"
#include "shell/Game.h"

namespace {

// One timed kind: its template, its timer and where its end time lives.
struct TimedKind {
    // Pointers to members, applied to the bar with this->*, so the constant tables hold no
    // templates or timers themselves.
    engine::Template BuffBar::*prefab;
    engine::Ref<engine::Text> BuffBar::*current;
    double (*endTime)(const Player&);
    BuffBar::Clock clock;
};

// In the order of the checks: bonuses first, so of two starting in one frame the bonus listed
// earlier takes the earlier slot.
const std::array<TimedKind, 7> BONUSES{{
    {&BuffBar::staminaPillBuffPrefab, &BuffBar::pills, [](const Player& p) -> double { return p.staminaPillEndTime; },
     BuffBar::Clock::REAL_TIME},
    {&BuffBar::xpUpBuffPrefab, &BuffBar::xpUp, [](const Player& p) -> double { return p.xpUpEndTime; },
     BuffBar::Clock::REAL_TIME},
    {&BuffBar::autoTapperBuffPrefab, &BuffBar::autoTapper,
     [](const Player& p) -> double { return p.autoTapperEndTime; }, BuffBar::Clock::REAL_TIME},
    {&BuffBar::neuroPillsBuffPrefab, &BuffBar::neuroPills,
     [](const Player& p) -> double { return p.neuroPillEndTime; }, BuffBar::Clock::REAL_TIME},
    {&BuffBar::soulOrbBuffPrefab, &BuffBar::soulOrb, [](const Player& p) -> double { return p.soulOrbEndTime; },
     BuffBar::Clock::REAL_TIME},
    {&BuffBar::overchargeBuffPrefab, &BuffBar::overcharge,
     [](const Player& p) -> double { return p.overchargeEndTime; }, BuffBar::Clock::REAL_TIME},
    {&BuffBar::collectionBoostPrefab, &BuffBar::collectionBoost,
     [](const Player& p) -> double { return p.collectionBoostEndTime; }, BuffBar::Clock::REAL_TIME},
}};

// Checked after the bonuses and invigoration, so a cooldown starting in the same frame as one of
// those takes a later slot.
const std::array<TimedKind, 7> COOLDOWNS{{
    {&BuffBar::blastCooldownPrefab, &BuffBar::blastCooldown,
     [](const Player& p) -> double { return p.blastCooldownEndTime; }, BuffBar::Clock::GAME_TIME},
    {&BuffBar::beamCooldownPrefab, &BuffBar::beamCooldown,
     [](const Player& p) -> double { return p.beamCooldownEndTime; }, BuffBar::Clock::GAME_TIME},
    {&BuffBar::waveCooldownPrefab, &BuffBar::waveCooldown,
     [](const Player& p) -> double { return p.waveCooldownEndTime; }, BuffBar::Clock::GAME_TIME},
    {&BuffBar::waveFistCooldownPrefab, &BuffBar::waveFistCooldown,
     [](const Player& p) -> double { return p.waveFistCooldownEndTime; }, BuffBar::Clock::GAME_TIME},
    {&BuffBar::gutBlenderCooldownPrefab, &BuffBar::gutBlenderCooldown,
     [](const Player& p) -> double { return p.gutBlenderCooldownEndTime; }, BuffBar::Clock::GAME_TIME},
    {&BuffBar::thousandFangCooldownPrefab, &BuffBar::thousandFangCooldown,
     [](const Player& p) -> double { return p.thousandFangCooldownEndTime; }, BuffBar::Clock::GAME_TIME},
    {&BuffBar::shadowKickCooldownPrefab, &BuffBar::shadowKickCooldown,
     [](const Player& p) -> double { return p.shadowKickCooldownEndTime; }, BuffBar::Clock::GAME_TIME},
}};

double Now(BuffBar::Clock clock) {
    return clock == BuffBar::Clock::REAL_TIME ? engine::Time::realtimeSinceStartup() : engine::Time::time();
}

}  // namespace

void BuffBar::Update() {
    const Player* player = Player::instance;
    if (player) {
        for (const TimedKind& k : BONUSES) UpdateBuff(this->*k.prefab, this->*k.current, k.endTime(*player), k.clock);
        UpdateInvigoration(*player);
        for (const TimedKind& k : COOLDOWNS) UpdateBuff(this->*k.prefab, this->*k.current, k.endTime(*player), k.clock);
    }
    // Outside the player check: without a player the timers are neither refreshed nor ended, but
    // they still slide to their slots.
    Slide();
}

void BuffBar::UpdateBuff(const engine::Template& prefab, engine::Ref<engine::Text>& current, double endTime,
                         Clock clock) {
    const double r = endTime - Now(clock);
    if (r > 0) {
        if (!current) current = InstantiateBuff(prefab);
        // InstantiateBuff can return null. The field then stays empty, and the next Update tries
        // again while time remains.
        if (current) current->text = GetTimeRemainingAsString(r);
    } else if (current) {
        DestroyBuff(current);
    }
}

std::string BuffBar::GetTimeRemainingAsString(double r) {
    // The second under way counts, so a timer never shows 0.
    const double t = r + 1;
    const double m = std::floor(t / 60);
    const double h = std::trunc(m / 60);
    double number;
    const char* unit;
    // Hours show from 180 whole minutes and minutes from 6, both rounded down. With r = 10799, t
    // is 10800 and the text reads 3H; with r = 10798 it reads 179M. With r = 359 it reads 6M, with
    // r = 358 it reads 359s.
    if (h >= 3) {
        number = h;
        unit = "H";
    } else if (m >= 6) {
        number = m;
        unit = "M";
    } else {
        // Since r is above 0 for a running timer, t is above 1 and rounds to at least 1.
        number = std::round(t);
        unit = "s";
    }
    return Extensions::FormatWholeNumber(number) + "<size=15> </size><size=29>" + unit + "</size>";
}

void BuffBar::UpdateInvigoration(const Player& player) {
    const int level = player.invigoration;
    if (level > 0) {
        if (!invigorated) {
            invigorated = InstantiateBuff(invigoratedPrefab);
            // The icon is looked up once, when the timer is made, and kept for the later updates.
            invigoratedImage = invigorated ? invigorated->object().GetComponentInChildren<engine::Image>() : nullptr;
        }
        // Chosen on every Update, so a level going from 3 to 4 swaps the icon in place and the
        // timer keeps its slot.
        if (invigoratedImage) invigoratedImage->sprite = level < 4 ? invigorated1 : level < 7 ? invigorated2 : invigorated3;
    } else if (invigorated) {
        DestroyBuff(invigorated);
        // DestroyBuff clears only the timer's own reference, so the icon's is cleared here.
        invigoratedImage.Reset();
    }
}

engine::Text* BuffBar::InstantiateBuff(const engine::Template& prefab) {
    if (!prefab) {
        engine::Log::Error("BuffBar: a timer has no template");
        return nullptr;
    }
    // Made as a child of the bar, which lets Slide place it by local position.
    engine::Object* o = prefab(scene(), &transform());
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    if (!text) {
        engine::Log::Error("BuffBar: a timer template made no text");
        // No field or list entry refers to this object yet, so it has to be destroyed here or it
        // would stay in the scene.
        if (o) scene().Destroy(o);
        return nullptr;
    }
    // Joining at the end gives the new timer the last slot.
    buffs.emplace_back(text);
    // In from the right edge of the screen, at the timer's own height and depth.
    if (engine::Camera* camera = Game::instance ? Game::instance->GetMainCamera() : engine::Camera::main()) {
        const engine::Vec3 corner = camera->ScreenToWorldPoint(
            engine::Vec3{static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()), 0});
        engine::Vec3 p = o->transform().position();
        p.x = corner.x;
        o->transform().SetPosition(p);
    }
    return text;
}

void BuffBar::DestroyBuff(engine::Ref<engine::Text>& buff) {
    // Taken first, because buff is the field that is reset below and the pointer is needed until
    // then.
    engine::Text* text = buff.get();
    // Empty entries go as well. Each removal lowers the index of the later timers, which moves
    // their slots to the left.
    std::erase_if(buffs, [text](const engine::Ref<engine::Text>& b) { return b.get() == text || !b; });
    if (text) scene().Destroy(&text->object());
    buff.Reset();
}

void BuffBar::Slide() {
    const float step = SPEED * engine::Time::unscaledDeltaTime();
    for (std::size_t i = 0; i < buffs.size(); ++i) {
        engine::Text* buff = buffs[i].get();
        // An empty entry keeps its slot until the next DestroyBuff removes it.
        if (!buff) continue;
        engine::Transform& t = buff->transform();
        engine::Vec3 p = t.localPosition();
        // The third timer, i = 2, belongs at 224.
        const float slot = SPACING * static_cast<float>(i);
        // Timers only ever move left: into their slot, or into the gap an earlier one left.
        if (p.x > slot) {
            // The smaller value stops the timer exactly at its slot: a frame of 1/60 second gives
            // a step of 20, but a timer 12 units away moves only 12.
            p.x -= std::min(step, p.x - slot);
            t.SetLocalPosition(p);
        }
    }
}
