#include "social/NewsDisplay.h"

#include <algorithm>
#include <ctime>

#include "engine/Log.h"
#include "engine/RichText.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "shell/Places.h"

namespace {

constexpr float ITEM_WIDTH = 860;
constexpr float TITLE_HEIGHT = 64;

// The item's day, the same in every locale.
std::string ShortDate(std::int64_t timestampMs) {
    const std::time_t seconds = static_cast<std::time_t>(timestampMs / 1000);
    std::tm day{};
    gmtime_r(&seconds, &day);
    char out[16];
    std::strftime(out, sizeof out, "%Y-%m-%d", &day);
    return out;
}

}  // namespace

void NewsDisplay::Start() {
    lastNewsCheckTime = 0;
    SaveFile::Subscribe(SaveFile::Drink(this, &NewsDisplay::OnSaveFile));
}

void NewsDisplay::OnDestroy() {
    SaveFile::Unsubscribe(SaveFile::Drink(this, &NewsDisplay::OnSaveFile));
    pause_.Release();
}

void NewsDisplay::OnSaveFile(SaveFile::Data& record, bool isLoading) {
    if (isLoading) {
        lastReadNewsId = record.lastReadNewsId.value_or("");
        CheckNews();
    } else {
        record.lastReadNewsId = lastReadNewsId;
    }
}

void NewsDisplay::CheckNews() {
    if (alreadyShowingNews) return;
    const double now = engine::Time::realtimeSinceStartup();
    if (lastNewsCheckTime > 0 && now < lastNewsCheckTime + CHECK_INTERVAL_SECONDS) return;
    CloseNews();
    alreadyShowingNews = true;
    lastNewsCheckTime = now;
    StartRoutine(CheckRoutine(++check_));
}

engine::Routine NewsDisplay::CheckRoutine(int check) {
    reply_.reset();
    // The save record loads before the account logs in; the news is the account's to read.
    while (!CloudHelper::isLoggedIn) {
        co_await engine::NextFrame{};
        if (check != check_) co_return;
    }
    const engine::Ref<NewsDisplay> self(this);
    CloudHelper::GetNews([self, check](const std::vector<platform::TitleNewsItem>& items) {
        // A reply to a check that already gave up is too late.
        if (self && self->check_ == check) self->reply_ = items;
    });
    co_await engine::Seconds(SHOW_DELAY_SECONDS);
    const double giveUpAt = engine::Time::realtimeSinceStartup() + REPLY_TIMEOUT_SECONDS;
    while ((Player::instance && Player::instance->IsEngagedWithEnemy()) || !reply_) {
        // A newer check took over.
        if (check != check_) co_return;
        if (!reply_ && engine::Time::realtimeSinceStartup() >= giveUpAt) {
            engine::Log::Info("No news reply came; the check ends.");
            ++check_;
            alreadyShowingNews = false;
            co_return;
        }
        co_await engine::NextFrame{};
    }
    if (check != check_) co_return;
    std::vector<platform::TitleNewsItem> items = std::move(*reply_);
    reply_.reset();
    ShowNews(std::move(items));
}

void NewsDisplay::ShowNews(std::vector<platform::TitleNewsItem> items) {
    engine::Log::Info("Checking news. lastReadNewsId is: " + lastReadNewsId);
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.timestampMs > b.timestampMs; });
    // Every way out but the showing ends the check, so a later one may run.
    if (items.empty()) {
        engine::Log::Info("No current news found.");
        alreadyShowingNews = false;
        return;
    }
    const platform::TitleNewsItem& newest = items.front();
    engine::Log::Info("First news loaded. Its id is: " + newest.newsId);
    if (SaveFile::GetMinutesPlayed() < MINUTES_BEFORE_NEWS) {
        engine::Log::Info("New player doesn't need to see news (played less than 60 minutes)");
        lastReadNewsId = newest.newsId;
        alreadyShowingNews = false;
        return;
    }
    if (lastReadNewsId == newest.newsId) {
        engine::Log::Info("last read news ID matches this news ID, so we're not showing news.");
        alreadyShowingNews = false;
        return;
    }
    lastReadNewsId = newest.newsId;

    renderedNewsItems.emplace();
    for (const auto& item : items) {
        // The news comes from outside: escaped, it can never open markup. The title's date sits
        // in the lower half of its row; a body's row is as tall as its text.
        engine::Text* title = places::Label(scene(), scroller.get(), "News title", engine::RichText::Escape(item.title),
                                            {}, {ITEM_WIDTH, TITLE_HEIGHT}, 26);
        title->alignment = engine::TextAnchor::UPPER_CENTER;
        places::Label(scene(), &title->object(), "News date", ShortDate(item.timestampMs), {0, -TITLE_HEIGHT / 4},
                      {ITEM_WIDTH, TITLE_HEIGHT / 2}, 16);
        engine::Text* body =
            places::Label(scene(), scroller.get(), "News body", engine::RichText::Escape(item.body), {}, {ITEM_WIDTH, 30}, 18);
        engine::Text* separator =
            places::Label(scene(), scroller.get(), "News separator", "* * *", {}, {ITEM_WIDTH, 30}, 16);
        renderedNewsItems->emplace_back(title);
        renderedNewsItems->emplace_back(body);
        renderedNewsItems->emplace_back(separator);
    }
    if (newsCanvas) newsCanvas->SetActive(true);
    if (scrollView) scrollView->ScrollToTop();
    pause_.Hold();
}

void NewsDisplay::CloseNews() {
    if (!renderedNewsItems) return;
    for (const auto& text : *renderedNewsItems) {
        if (text) scene().Destroy(&text->object());
    }
    renderedNewsItems.reset();
    if (newsCanvas) newsCanvas->SetActive(false);
    // Only this popup's own stop ends: another screen may hold time still too.
    pause_.Release();
    alreadyShowingNews = false;
}
