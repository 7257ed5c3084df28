/*
 * Runs the beach's moving scenery as independent components: a tide routine that steps the water
 * down and up in time with its animations, a spawner whose clouds move and destroy themselves, and
 * gull calls on timers. The tide keeps its place in goneDown, so that switching it off in the
 * middle of a cycle can put the height back. Its waits read the number in the picture now showing,
 * which ties the foam and the flood to the animation and not to a clock. CopyTo carries the
 * settings to another object; the tide also carries its parts as paths, which Awake turns back
 * into references.
 */
#include "world/Beach.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "world/SceneryRandom.h"

namespace {

// The path of target under root ("Water/Surface"); empty when it is root itself or not under it.
std::string PathUnder(const engine::Object& root, const engine::Component* target) {
    if (!target) return {};
    std::string path;
    for (const engine::Transform* t = &target->transform(); t; t = t->parent()) {
        // Root's own name is left out, so the result can be handed to Find on the copy's root. A
        // Surface inside Water gives "Water/Surface".
        if (t == &root.transform()) return path;
        path = path.empty() ? t->object().name() : t->object().name() + "/" + path;
    }
    // The climb ran past the topmost parent without meeting root, so the names gathered are of no
    // use.
    return {};
}

template <typename T>
engine::Ref<T> FindUnder(engine::Object& root, const std::string& path) {
    // An empty path means the original had no such part under itself; the copy's reference stays
    // empty too.
    if (path.empty()) return {};
    engine::Transform* found = root.transform().Find(path);
    return found ? engine::Ref<T>(found->object().GetComponent<T>()) : engine::Ref<T>();
}

}  // namespace

// ===== BeachTideController =========================================================================

std::optional<int> BeachTideController::GetFrameNumber(const engine::SpriteRenderer* renderer) {
    if (!renderer || !renderer->sprite) return std::nullopt;
    const std::string& name = renderer->sprite->name;
    const std::size_t underscore = name.rfind('_');
    // Refuses a name with no underscore as well as one that ends in it, where no digits would be
    // left to read.
    if (underscore == std::string::npos || underscore + 1 >= name.size()) return std::nullopt;
    const char* first = name.data() + underscore + 1;
    const char* last = name.data() + name.size();
    int frame = 0;
    const auto [end, error] = std::from_chars(first, last, frame);
    // The digits must run to the end of the name: "Surface_32b" parses 32 but stops at the b, and
    // so counts as unnumbered.
    if (error != std::errc() || end != last) return std::nullopt;
    return frame;
}

void BeachTideController::Awake() {
    // A copy of a placed beach finds its parts under itself, where the original had them.
    if (!copiedPaths_) return;
    const CopiedPaths paths = *copiedPaths_;
    // Cleared once taken, so the parts are looked up a single time and later changes to them are
    // not overwritten.
    copiedPaths_.reset();
    seaweeds.clear();
    // A seaweed that can't be found still takes a place in the list as an empty reference, which
    // ForEachSeaweed passes over.
    for (const std::string& path : paths.seaweeds) seaweeds.push_back(FindUnder<engine::Animator>(object(), path));
    surface = FindUnder<engine::Animator>(object(), paths.surface);
    surfaceBackground = FindUnder<engine::Animator>(object(), paths.surfaceBackground);
    waveFoam = FindUnder<engine::Animator>(object(), paths.waveFoam);
    audioSource = FindUnder<engine::AudioSource>(object(), paths.audioSource);
}

void BeachTideController::OnEnable() {
    // The renderers are fetched on the first switching on only. They come from surface and
    // waveFoam, so those must be set by then.
    if (!taken_) {
        taken_ = true;
        if (surface) surfaceSprite = surface->GetComponent<engine::SpriteRenderer>();
        if (waveFoam) foamSprite = waveFoam->GetComponent<engine::SpriteRenderer>();
    }
    StartRoutine(DoStuff());
}

void BeachTideController::OnDisable() {
    // Gives back exactly what the ebb took: switched off after two steps, the water rises 2.
    // During the wave goneDown is still 3, and in the calm it is 0, so nothing moves.
    MoveUp(static_cast<float>(goneDown));
    goneDown = 0;
    ForEachSeaweed([](engine::Animator& a) {
        // The wave mirrors the seaweed, so a tide stopped during it would otherwise leave them
        // facing the wrong way.
        a.transform().SetLocalScale({1, 1, 1});
        a.Play("Idle");
    });
    SwitchFoamOff();
}

void BeachTideController::MoveUp(float units) {
    const engine::Vec3 at = transform().position();
    transform().SetPosition({at.x, at.y + units, at.z});
}

// Ends the foam both in the normal cycle and when the tide is switched off, so it has to cope with
// foam that is already off or was never set.
void BeachTideController::SwitchFoamOff() {
    if (engine::Animator* foam = waveFoam.get()) {
        foam->Play("Idle");
        foam->SetEnabled(false);
        foam->object().SetActive(false);
    }
}

// One turn of the loop is a calm of 6 to 35 seconds, an ebb of 3 steps at 5 seconds each, then a
// wave whose length follows its animation. The object's height is the same at the start of each
// turn.
engine::Routine BeachTideController::DoStuff() {
    while (true) {
        // Calm.
        if (!isActiveAndEnabled()) co_return;
        if (surface) surface->Play("Idle");
        if (surfaceBackground) surfaceBackground->Play("Idle");
        ForEachSeaweed([](engine::Animator& a) { a.Play("Idle"); });
        co_await engine::Seconds(SceneryRandom(Scenery::TIDE).Range(6, 35));

        // The ebb.
        goneDown = 0;
        for (int step = 0; step < EBB_STEPS; ++step) {
            // Counted together with the move and before the wait, so OnDisable finds a matching
            // number whenever it comes.
            ++goneDown;
            MoveUp(-1);
            co_await engine::Seconds(EBB_STEP_SECONDS);
        }

        // The wave rolls in and the seaweed bends.
        engine::Log::Info("BeachTideController: The wave comes in");
        if (surface) surface->Play("Wave");
        if (surfaceBackground) surfaceBackground->Play("Wave");
        // Started as a routine of its own, because waiting here for the sound's delay would hold
        // up the foam and the flood.
        StartRoutine(PlayCrashSound());
        ForEachSeaweed([](engine::Animator& a) {
            a.Play("Blow");
            a.transform().SetLocalScale({-1, 1, 1});
        });
        co_await WaitForFrame(surfaceSprite, WAVE_FOAM_FRAME);

        // It crashes in foam.
        if (engine::Animator* foam = waveFoam.get()) {
            foam->object().SetActive(true);
            foam->SetEnabled(true);
            foam->Play("Crash");
        }
        ForEachSeaweed([](engine::Animator& a) { a.transform().SetLocalScale({1, 1, 1}); });
        // Gives the animator a frame to show the crash. Without it, a picture left from the last
        // crash could already number 15 or more and end the foam at once.
        co_await engine::NextFrame();
        co_await WaitForFrame(foamSprite, FOAM_GONE_FRAME);

        // The foam goes.
        SwitchFoamOff();
        ForEachSeaweed([](engine::Animator& a) { a.Play("Idle"); });
        // Still the same run of the surface's wave that passed frame 32 above, now followed on to
        // frame 49.
        co_await WaitForFrame(surfaceSprite, FLOOD_FRAME);

        // The flood.
        MoveUp(static_cast<float>(EBB_STEPS));
        goneDown = 0;
    }
}

engine::Routine BeachTideController::PlayCrashSound() {
    co_await engine::Seconds(delayBeforeStartingWaveCrashSound);
    if (engine::AudioSource* source = audioSource.get()) source->Play();
}

engine::Routine BeachTideController::WaitForFrame(engine::Ref<engine::SpriteRenderer> renderer, int frame) {
    // A sprite without a frame number counts as no frame yet: the tide waits on (and says so once)
    // rather than stopping where it is.
    while (true) {
        const std::optional<int> shown = GetFrameNumber(renderer.get());
        // At least, not exactly: if a slow frame takes the animation from 31 to 33, a wait for 32
        // still ends.
        if (shown && *shown >= frame) co_return;
        if (!shown && !loggedUnnumbered_) {
            loggedUnnumbered_ = true;
            const engine::SpriteRenderer* r = renderer.get();
            engine::Log::Warning("BeachTideController: No frame number in sprite \"" +
                                 (r && r->sprite ? r->sprite->name : std::string()) + "\"");
        }
        co_await engine::NextFrame();
    }
}

// References copied as they are would point at the original's parts, and the copy would animate
// the wrong beach. The two sprite renderers are left out because OnEnable fetches them from the
// copy's own parts.
engine::Component* BeachTideController::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<BeachTideController>();
    copy->delayBeforeStartingWaveCrashSound = delayBeforeStartingWaveCrashSound;
    CopiedPaths paths;
    for (const auto& seaweed : seaweeds) paths.seaweeds.push_back(PathUnder(object(), seaweed.get()));
    paths.surface = PathUnder(object(), surface.get());
    paths.surfaceBackground = PathUnder(object(), surfaceBackground.get());
    paths.waveFoam = PathUnder(object(), waveFoam.get());
    paths.audioSource = PathUnder(object(), audioSource.get());
    copy->copiedPaths_ = std::move(paths);
    return copy;
}

// ===== Clouds ======================================================================================

void Cloud::Update() {
    const float step = speed * engine::Time::deltaTime();
    const engine::Vec3 at = transform().position();
    transform().SetPosition({at.x - step, at.y, at.z});
    // Adds up its own steps instead of comparing positions, so a spawner that moves and carries
    // the cloud along doesn't change its life. At speed 5 a travel of 33 lasts about 6.6 seconds.
    travelled_ += step;
    if (travelled_ > travel) scene().Destroy(&object());
}

void CloudSpawner::OnEnable() { StartRoutine(DoSpawnClouds()); }

engine::Routine CloudSpawner::DoSpawnClouds() {
    // With no pictures there is nothing to pick from below. The routine ends here, and filling the
    // list later takes effect at the next switching on.
    if (cloudSprites.empty()) {
        engine::Log::Warning("CloudSpawner: No cloud pictures");
        co_return;
    }
    while (isActiveAndEnabled()) {
        // A child of the spawner, so clouds already in the sky move along with it.
        engine::Object* made = scene().CreateObject("Cloud", &transform());
        auto* renderer = made->AddComponent<engine::SpriteRenderer>();
        auto* cloud = made->AddComponent<Cloud>();
        cloud->speed = SceneryRandom(Scenery::CLOUDS).Range(speedMin, speedMax);
        cloud->travel = cloudTravel;
        renderer->sortingOrder = cloudSortOrder;
        // Relies on the whole-number Range leaving out its upper end: with 4 pictures the pick
        // must be 0 to 3.
        const int pick = SceneryRandom(Scenery::CLOUDS).Range(0, static_cast<int>(cloudSprites.size()));
        renderer->sprite = cloudSprites[static_cast<std::size_t>(pick)];
        renderer->sortingLayer = cloudSortingLayerName;
        const engine::Vec3 at = transform().position();
        made->transform().SetPosition({at.x + SPAWN_OFFSET_X, SceneryRandom(Scenery::CLOUDS).Range(minY, maxY), at.z});
        co_await engine::Seconds(SceneryRandom(Scenery::CLOUDS).Range(minPause, maxPause));
    }
}

engine::Component* CloudSpawner::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<CloudSpawner>();
    copy->minY = minY;
    copy->maxY = maxY;
    copy->minPause = minPause;
    copy->maxPause = maxPause;
    copy->speedMin = speedMin;
    copy->speedMax = speedMax;
    copy->cloudSortingLayerName = cloudSortingLayerName;
    copy->cloudSortOrder = cloudSortOrder;
    copy->cloudSprites = cloudSprites;
    copy->cloudTravel = cloudTravel;
    return copy;
}

// ===== SeagullSounds ===============================================================================

double SeagullSounds::RandomTime() { return engine::Time::time() + SceneryRandom(Scenery::GULLS).Range(3.0f, 30.0f); }

void SeagullSounds::Start() {
    nextPlayTimes.clear();
    // Gives each call a first time of its own, at least 3 seconds away, so the gulls don't all cry
    // as the scene starts. The two lists are matched by index.
    for (std::size_t i = 0; i < seagull.size(); ++i) nextPlayTimes.push_back(RandomTime());
}

void SeagullSounds::Update() {
    const double now = engine::Time::time();
    // The second bound covers calls added after Start, which have no timer.
    for (std::size_t i = 0; i < seagull.size() && i < nextPlayTimes.size(); ++i) {
        if (now < nextPlayTimes[i]) continue;
        nextPlayTimes[i] = RandomTime();
        const float volume = SceneryRandom(Scenery::GULLS).Range(0.2f, 0.6f);
        const float pitch = SceneryRandom(Scenery::GULLS).Range(0.9f, 1.1f);
        // A scene without a player hears no gulls; the timer still moves on.
        if (Player* player = Player::instance) player->PlaySound(seagull[i], volume, pitch);
    }
}

// The timers are not copied; the copy draws its own in Start, so two beaches don't call in step.
engine::Component* SeagullSounds::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<SeagullSounds>();
    copy->seagull = seagull;
    return copy;
}
