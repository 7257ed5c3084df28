/*
 * Queues announcements and shows them one at a time on a sliding banner. Update starts the Show
 * routine for the front entry, and currentlyShowing blocks the next until that routine clears it
 * at its end. Combat code reaches the same queue through StagePopups::current, which is set while
 * the banner lives.
 */
#include "progression/AchievementPopup.h"

#include <algorithm>
#include <utility>

#include "combat/StagePopups.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "kit/Extensions.h"

void AchievementPopup::ShowAchievement(int points, const std::string& name, const std::string& description,
                                       float showDuration) {
    // Without a banner in the scene the announcement is dropped, not kept for later.
    if (!instance) return;
    instance->queue.push_back({points, name, description, showDuration});
}

namespace {

// The combat screen's view of the banner (it sits below the banner's folder).
class BannerForStage : public StagePopups {
public:
    bool IsShowingAchievement() const override { return AchievementPopup::IsShowingAchievement(); }
    void ShowAchievement(int points, const std::string& name, const std::string& description,
                         float showDuration) override {
        AchievementPopup::ShowAchievement(points, name, description, showDuration);
    }
};

BannerForStage bannerForStage;

}  // namespace

void AchievementPopup::Awake() { StagePopups::current = &bannerForStage; }

void AchievementPopup::OnDestroy() {
    if (StagePopups::current == &bannerForStage) StagePopups::current = nullptr;
}

bool AchievementPopup::IsShowingAchievement() { return instance && instance->currentlyShowing.has_value(); }

engine::Color AchievementPopup::GetColorForAchievement(int points) {
    if (!instance) return engine::Color::White();
    // The limits are inclusive and tested in ascending order, so the first match is the lowest
    // tier that fits.
    if (points <= BRONZE_POINTS) return instance->bronze;
    if (points <= SILVER_POINTS) return instance->silver;
    if (points <= GOLD_POINTS) return instance->gold;
    if (points <= JADE_POINTS) return instance->jade;
    return instance->iridium;
}

void AchievementPopup::Update() {
    if (currentlyShowing || queue.empty()) return;
    currentlyShowing = queue.front();
    queue.pop_front();
    // Show takes its data by value, so the routine keeps its own copy across frames, whatever
    // happens to the queue or currentlyShowing.
    StartRoutine(Show(*currentlyShowing));
}

void AchievementPopup::SetBannerY(float y) {
    if (!popup) return;
    if (auto* rect = popup->GetComponent<engine::UIRect>()) rect->anchoredPosition.y = y;
}

engine::Routine AchievementPopup::Slide(float fromY, float toY) {
    float t = 0;
    while (true) {
        t += engine::Time::deltaTime() / SLIDE_SECONDS;
        // The clamp makes the last frame land exactly on toY, however long that frame was.
        const float clamped = std::clamp(t, 0.0f, 1.0f);
        SetBannerY(fromY + (toY - fromY) * clamped);
        if (clamped >= 1) co_return;
        co_await engine::NextFrame();
    }
}

engine::Routine AchievementPopup::Show(AchievementData data) {
    // Reset before the slide in, so presses made during the slide already count and can skip the
    // hold.
    pressesForThisAchievement = 0;
    const engine::Color tier = GetColorForAchievement(data.points);
    if (nameText) {
        nameText->text = data.name;
        nameText->color = tier;
    }
    if (descriptionText) descriptionText->text = data.description;
    if (pointsText) {
        pointsText->text = Extensions::ToStringKzr(data.points);
        pointsText->color = tier;
    }
    if (star) star->color = tier;
    if (popup) popup->SetActive(true);

    co_await Slide(HIDING_Y, SHOWING_Y);
    // The hold is timed from the end of the slide in, so showDuration excludes both slides.
    const double end = engine::Time::time() + data.showDuration;
    while (engine::Time::time() < end && pressesForThisAchievement < PRESSES_TO_DISMISS) co_await engine::NextFrame();
    co_await Slide(SHOWING_Y, HIDING_Y);
    // The banner stays active, out of sight; the next announcement starts on the next frame.
    currentlyShowing.reset();
}
