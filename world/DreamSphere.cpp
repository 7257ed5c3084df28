/*
 * Keeps a sphere waiting in the world until the player touches it, taps it or super-dashes, the
 * last two sending it homing in on the player with growing speed. Start binds the child parts by
 * name, so a copy works on its own parts, and saves the texts' words before blanking them. The
 * collected flag switches Update from waiting to homing, and a tap or dash sets it across the
 * cohort too. Coroutines run beside Update to cycle the light and fade in the words. OnCollect
 * credits the purse, with the time of the last burst shared between spheres.
 */
#include "world/DreamSphere.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Collider2D.h"
#include "engine/Pointer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "world/SpaceDreamController.h"

namespace {

// The bool exists only so that its initialiser runs the registration. A time far in the past lets
// the first collection pass the burst spacing test, even at time 0.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { DreamSphere::lastExplosionTime = -1e9; });

// Neighbours differ in one channel, including the last and the first, so each fade moves a single
// channel. The cycling loop has the count of six written into it.
constexpr engine::Color LIGHT_COLOURS[] = {{0, 1, 0, 1}, {1, 1, 0, 1}, {1, 0, 0, 1},
                                           {1, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}};

// A colour channel as a byte, rounded half to even.
int Byte(float channel) { return static_cast<int>(std::nearbyint(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// The references to sprite, light, texts and other parts are not copied: they stay empty so that
// Start binds the copy's own children, not the source's. The words do travel, since a source that
// has already started has blank texts.
engine::Component* DreamSphere::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<DreamSphere>();
    copy->collectSound = collectSound;
    copy->collectSoundVolume = collectSoundVolume;
    copy->mass = mass;
    copy->line1Text = line1Text;
    copy->line2Text = line2Text;
    copy->line3Text = line3Text;
    copy->line4Text = line4Text;
    return copy;
}

// A field that is already set is kept, such as the hint when ShowTapToCollectHint ran first. A
// child that is not found leaves its field empty, which later code tests for before use.
void DreamSphere::Start() {
    // Its own parts, found again on a copy.
    if (!sprite) sprite = engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
    if (!light) light = engine::Ref<engine::Light2D>(GetComponent<engine::Light2D>());
    auto child = [this](const char* name) -> engine::Object* {
        engine::Transform* t = transform().Find(name);
        return t ? &t->object() : nullptr;
    };
    if (!particles) particles = engine::Ref<engine::Object>(child("Particles"));
    if (!tapToCollectHint) tapToCollectHint = engine::Ref<engine::Object>(child(HINT_CHILD));
    auto text = [&](engine::Ref<engine::Text>& field, const char* name) {
        if (!field) {
            if (engine::Object* o = child(name)) field = engine::Ref<engine::Text>(o->GetComponent<engine::Text>());
        }
    };
    text(line1, "Line 1");
    text(line2, "Line 2");
    text(line3, "Line 3");
    text(line4, "Line 4");
    // A tap on the sphere in the world reaches it through a box the size of its look (the copies
    // made from the template get their own).
    if (!GetComponent<engine::BoxCollider2D>()) {
        auto* box = object().AddComponent<engine::BoxCollider2D>();
        box->isTrigger = true;
        const engine::Vec2 drawn = sprite ? sprite->DrawnSize() : engine::Vec2{};
        // Without a sprite, or with one that has no drawn area, the fixed tap size is used, so the
        // box does not end up with zero size.
        box->size = drawn.x > 0 && drawn.y > 0 ? drawn : TAP_SIZE;
    }
    if (!GetComponent<engine::PointerEvents>()) {
        const engine::Ref<DreamSphere> self(this);
        object().AddComponent<engine::PointerEvents>()->onPointerDown.Add([self](engine::Vec2) {
            // The handler holds a reference it can test, not a bare pointer, and ignores taps once
            // the sphere is on its way.
            if (self && !self->collected) self->OnClick();
        });
    }
    Collectable::Start();
    // The words are kept and the texts emptied until the reveal spells them out.
    std::pair<engine::Ref<engine::Text>*, std::string*> lines[] = {
        {&line1, &line1Text}, {&line2, &line2Text}, {&line3, &line3Text}, {&line4, &line4Text}};
    for (auto& [textRef, words] : lines) {
        if (engine::Text* t = textRef->get()) {
            // Words carried over by CopyTo win over the text, which may already have been blanked
            // on the source.
            if (words->empty()) *words = t->text;
            t->text.clear();
        }
    }
    lightRoutine_ = StartRoutine(CycleLightColour());
}

void DreamSphere::AddStartingForce() {
    if (allowStartingForce) Collectable::AddStartingForce();
}

// Only flags are set here; the flight starts in each sphere's next Update, at whatever speed that
// sphere already has. Cohort entries that are gone are skipped.
void DreamSphere::OnClick() {
    if (tapToCollectHint) tapToCollectHint->SetActive(false);
    collected = true;
    for (const engine::Ref<DreamSphere>& other : cohort) {
        if (other) other->collected = true;
    }
}

void DreamSphere::ShowTapToCollectHint() {
    // The spawner shows it on the copy it has just made, whose Start has not found its parts yet.
    if (!tapToCollectHint) {
        if (engine::Transform* t = transform().Find(HINT_CHILD)) tapToCollectHint = engine::Ref<engine::Object>(&t->object());
    }
    if (tapToCollectHint) tapToCollectHint->SetActive(true);
}

// A box test with inclusive edges that ignores z, so a difference in depth does not prevent a
// pickup.
bool DreamSphere::TouchesPlayer(engine::Vec3 at, engine::Vec3 player) {
    return std::fabs(at.x - player.x) <= world_layout::dream::PICKUP_HALF_WIDTH &&
           std::fabs(at.y - player.y) <= world_layout::dream::PICKUP_HALF_HEIGHT;
}

bool DreamSphere::OnCollect(Player& /*player*/) {
    const double now = engine::Time::time();
    // Spheres collected close together share one burst, but the purse is credited below for each
    // of them regardless.
    if (now > lastExplosionTime + BURST_SPACING) {
        if (engine::Object* burst = particles.get()) {
            // Detached first, keeping its world place, so that the burst can outlive the sphere;
            // it then needs its own timed destruction.
            burst->transform().SetParent(nullptr, true);
            burst->SetActive(true);
            scene().Destroy(burst, 2);
        }
        lastExplosionTime = now;
    }
    if (SpaceDreamController* dream = SpaceDreamController::instance) dream->purse().CollectSphere();
    return true;
}

void DreamSphere::Update() {
    // Not the pickup's own step: a sphere is never taken by walking past it and never expires.
    Initialise();
    Player* player = Player::instance;
    if (!player) return;
    const engine::Vec3 at = transform().position();
    const engine::Vec3 target = player->transform().position();
    const float dt = engine::Time::deltaTime();

    // For a sphere at x 200 the reveal starts once the player is beyond x 115. The latch keeps
    // later frames from starting it again.
    if (tapToCollectHint && tapToCollectHint->activeSelf() && !revealedText && target.x > at.x - 85) {
        revealedText = true;
        revealRoutine_ = StartRoutine(RevealText());
    }
    // A super dash pulls in the whole cohort at once. Unlike a tap, it also raises the speed, so
    // the spheres can catch a dashing player.
    if (!collected && player->movement == Character::Move::SUPER_FAST) {
        for (const engine::Ref<DreamSphere>& other : cohort) {
            if (!other) continue;
            other->collected = true;
            other->speed = SUPER_DASH_SPEED;
        }
        collected = true;
        speed = SUPER_DASH_SPEED;
    }
    if (!collected) {
        if (TouchesPlayer(at, target)) {
            DoCollection(*player);
            return;
        }
        // The slow fall of a defeated spirit's sphere after its push.
        if (gravityScale > 0 || velocity.x != 0 || velocity.y != 0) {
            velocity.y -= GRAVITY * gravityScale * dt;
            // With drag 2 and a 0.1 second frame, 0.8 of the velocity is kept. The floor at 0
            // stops a long frame from reversing the motion.
            const float keep = std::max(0.0f, 1 - drag * dt);
            velocity = {velocity.x * keep, velocity.y * keep};
            transform().SetPosition({at.x + velocity.x * dt, at.y + velocity.y * dt, at.z});
        }
        return;
    }

    const float dx = target.x - at.x;
    const float dy = target.y - at.y;
    const float dz = target.z - at.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    engine::Vec3 moved = at;
    // The direction divides by the length, so a sphere practically on the player stays where it is
    // this frame.
    if (length >= 0.00001f) {
        const float step = speed * dt;
        moved = {at.x + dx / length * step, at.y + dy / length * step, at.z + dz / length * step};
        transform().SetPosition(moved);
    }
    // Growth compounds: a speed of 100 becomes 102.5 after a 0.02 second frame, up to the cap. A
    // speed of zero would never grow.
    speed = std::min(speed + speed * dt * 1.25f, MAX_SPEED);

    const float ex = target.x - moved.x;
    const float ey = target.y - moved.y;
    const float ez = target.z - moved.z;
    const float d = std::sqrt(ex * ex + ey * ey + ez * ez);
    // The sphere swells over the last 19.5 units: scale 1 at that distance, 1.375 at 9.75 and 1.75
    // on the player. Farther out k is negative and the scale stays 1.
    const float k = (19.5f - d) / 19.5f;
    const float s = k >= 0 ? 1 + 0.75f * std::min(k, 1.0f) : 1;
    if (engine::SpriteRenderer* shown = sprite.get()) shown->transform().SetLocalScale({s, s, 1});
    // Tested from the position after this frame's move. The destruction check keeps a sphere
    // already on its way out from being collected twice.
    if ((d <= PICKUP_DISTANCE || TouchesPlayer(moved, target)) && !object().IsBeingDestroyed()) DoCollection(*player);
}

engine::Routine DreamSphere::CycleLightColour() {
    const engine::Ref<DreamSphere> self(this);
    if (!isActiveAndEnabled()) co_return;
    while (self && self->isActiveAndEnabled()) {
        for (int i = 0; i < 6; ++i) {
            // Awaiting each fade keeps them in sequence, and the modulo leads the last colour back
            // to the first without a jump.
            co_await self->CycleLightColour(LIGHT_COLOURS[i], LIGHT_COLOURS[(i + 1) % 6]);
        }
    }
}

engine::Routine DreamSphere::CycleLightColour(engine::Color from, engine::Color to) {
    const double start = engine::Time::time();
    if (light) light->color = from;
    while (true) {
        co_await engine::NextFrame();
        const double passed = engine::Time::time() - start;
        // A frame rarely lands exactly on the end, so the target colour is set outright; below
        // this point the blend share stays under 1.
        if (passed >= LIGHT_FADE_SECONDS) {
            if (light) light->color = to;
            co_return;
        }
        if (light) light->color = engine::Color::Lerp(from, to, static_cast<float>(passed / LIGHT_FADE_SECONDS));
    }
}

engine::Routine DreamSphere::RevealText() {
    if (SpaceDreamController* dream = SpaceDreamController::instance; dream && dream->scenery.singSongAudio) {
        // The song's object is built inactive, so it is switched on before Play. The lines then
        // follow one after another, each awaited to its end.
        dream->scenery.singSongAudio->object().SetActive(true);
        dream->scenery.singSongAudio->Play();
    }
    co_await RevealText(line1, line1Text);
    co_await RevealText(line2, line2Text);
    co_await RevealText(line3, line3Text);
    co_await RevealText(line4, line4Text);
}

// The parameters are taken by value because the coroutine outlives the call's arguments across its
// waits. The text is tested again after each wait, as it may be destroyed meanwhile.
engine::Routine DreamSphere::RevealText(engine::Ref<engine::Text> text, std::string actualText) {
    if (!text) co_return;
    const std::vector<std::string> words = Words(actualText);
    text->text.clear();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const double start = engine::Time::time();
        std::uint8_t alpha = 1;
        while (true) {
            const double share = std::clamp((engine::Time::time() - start) / WORD_SECONDS, 0.0, 1.0);
            // Opacity runs from 1 to 255, with 128 at half the word's time. The exit test comes
            // after the wait, so the full value gets a frame before the next word begins.
            alpha = static_cast<std::uint8_t>(1 + 254 * share);
            if (!text) co_return;
            SetNextWordOpacity(*text, words, i, alpha);
            co_await engine::NextFrame();
            if (alpha >= 255) break;
        }
    }
}

// Splits at every single space: two spaces in a row give an empty word between them, and an empty
// line gives one empty word, never an empty list.
std::vector<std::string> DreamSphere::Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t begin = 0;
    while (true) {
        const std::size_t space = line.find(' ', begin);
        if (space == std::string::npos) {
            words.push_back(line.substr(begin));
            return words;
        }
        words.push_back(line.substr(begin, space - begin));
        begin = space + 1;
    }
}

// Words before the index carry no tag and show in the text's own colour, the indexed word gets the
// given alpha, and later words are present with alpha 00. An index past the end is tolerated and
// shows the words untagged.
std::string DreamSphere::WordsWithOpacity(engine::Color colour, const std::vector<std::string>& tokens,
                                          std::size_t tokenIndex, std::uint8_t alpha) {
    // Eight hex digits and the terminator need nine characters. Byte clamps its channels, so none
    // prints more than two digits; white at alpha 128 gives FFFFFF80.
    char shown[10];
    char hidden[10];
    std::snprintf(shown, sizeof shown, "%02X%02X%02X%02X", Byte(colour.r), Byte(colour.g), Byte(colour.b), alpha);
    std::snprintf(hidden, sizeof hidden, "%02X%02X%02X00", Byte(colour.r), Byte(colour.g), Byte(colour.b));
    std::string out;
    for (std::size_t i = 0; i < tokenIndex && i < tokens.size(); ++i) out += tokens[i] + " ";
    out += std::string("<color=#") + shown + ">" + (tokenIndex < tokens.size() ? tokens[tokenIndex] : "") + "</color>";
    out += std::string("<color=#") + hidden + ">";
    for (std::size_t i = tokenIndex + 1; i < tokens.size(); ++i) out += tokens[i] + " ";
    out += "</color>";
    return out;
}

void DreamSphere::SetNextWordOpacity(engine::Text& text, const std::vector<std::string>& tokens, std::size_t tokenIndex,
                                     std::uint8_t alpha) {
    text.text = WordsWithOpacity(text.color, tokens, tokenIndex, alpha);
}
