#pragma once
// The title news: after the save record loads and after each fresh check-in on return from the
// background (at most once in CHECK_INTERVAL_SECONDS of running time), a few seconds later and
// never in a fight, the news shows over the game with game time stopped, when its newest item is
// not the one the player last read and he has played an hour at least.
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ScrollView.h"
#include "engine/Singleton.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "kit/SaveFile.h"
#include "platform/BackendClient.h"

class NewsDisplay : public engine::Singleton<NewsDisplay, engine::SingletonClaim::ON_START> {
public:
    // `instance` is the scene's news display; empty while none exists.

    static constexpr double CHECK_INTERVAL_SECONDS = 4 * 60 * 60;
    // Game seconds between the request and the showing.
    static constexpr double SHOW_DELAY_SECONDS = 6;
    // Real seconds after the delay that a reply may still take; a check without one ends.
    static constexpr double REPLY_TIMEOUT_SECONDS = 30;
    static constexpr int MINUTES_BEFORE_NEWS = 60;

    // Scene references: the popup, the items' scroll view and the parent of their texts.
    engine::Ref<engine::Object> newsCanvas;
    engine::Ref<engine::ScrollView> scrollView;
    engine::Ref<engine::Object> scroller;

    // The texts made for the news on show, or none.
    std::optional<std::vector<engine::Ref<engine::Text>>> renderedNewsItems;
    // Id of the newest item the player has been given (saved).
    std::string lastReadNewsId;
    // A check is under way or news is on show.
    bool alreadyShowingNews = false;
    // Real time of the last started check; 0 before the first.
    double lastNewsCheckTime = 0;

    void CheckNews();
    // Ends the showing: the texts go, the popup hides and game time runs as it did before.
    void CloseNews();
    bool IsShowing() const { return renderedNewsItems.has_value(); }

    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine CheckRoutine(int check);
    void ShowNews(std::vector<platform::TitleNewsItem> items);
    void OnSaveFile(SaveFile::Data& record, bool isLoading);

    int check_ = 0;
    std::optional<std::vector<platform::TitleNewsItem>> reply_;
    // Game time stands still while the news shows, whatever else stops or starts it.
    engine::TimePause pause_;
};
