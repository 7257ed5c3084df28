#pragma once
// The banner that announces a newly granted achievement: it slides down into view with the
// achievement's points, name and description, stays for its time (or until the player taps it
// twice) and slides back up. Announcements wait in a queue and are shown one at a time, in the
// order they came. Everything moves in game time, so a stopped clock holds the banner where it is.
//
// A scene singleton on an object that stays active; the banner is its own object under it. Main
// thread only.
#include <deque>
#include <optional>
#include <string>

#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Text.h"

class AchievementPopup : public engine::Singleton<AchievementPopup> {
public:
    struct AchievementData {
        int points = 0;
        std::string name;
        std::string description;
        // Seconds of game time the banner stays fully shown.
        float showDuration = 0;
    };

    // The banner's local y when fully shown and when hidden above the screen.
    static constexpr float SHOWING_Y = 290;
    static constexpr float HIDING_Y = 500;
    // Seconds the banner takes to slide in and to slide out.
    static constexpr float SLIDE_SECONDS = 1;
    // Taps on the banner that end its hold.
    static constexpr int PRESSES_TO_DISMISS = 2;
    // The point thresholds of the tier colours: up to 5 bronze, 15 silver, 30 gold, 60 jade,
    // iridium above.
    static constexpr int BRONZE_POINTS = 5;
    static constexpr int SILVER_POINTS = 15;
    static constexpr int GOLD_POINTS = 30;
    static constexpr int JADE_POINTS = 60;

    // --- Scene-set.
    engine::Ref<engine::Object> popup;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> pointsText;
    engine::Ref<engine::Image> star;
    engine::Color bronze;
    engine::Color silver;
    engine::Color gold;
    engine::Color jade;
    engine::Color iridium;

    // Waiting announcements, oldest first; the one on screen; taps during it.
    std::deque<AchievementData> queue;
    std::optional<AchievementData> currentlyShowing;
    int pressesForThisAchievement = 0;

    // Queues an announcement; nothing without a banner in the scene.
    static void ShowAchievement(int points, const std::string& name, const std::string& description,
                                float showDuration);
    // An announcement is on screen.
    static bool IsShowingAchievement();
    // The banner's button: one tap.
    void OnPress() { ++pressesForThisAchievement; }
    // The tier colour of that many points, from the scene's banner (white without one).
    static engine::Color GetColorForAchievement(int points);

    // Starts the next announcement when none is on screen.
    void Update() override;
    // The combat screen asks the banner through its own interface (combat/StagePopups.h).
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine Show(AchievementData data);
    // Moves the banner from one y to the other over SLIDE_SECONDS, a step a frame.
    engine::Routine Slide(float fromY, float toY);
    void SetBannerY(float y);
};
