// The menu's item screens as a player reaches them, drawn in the window: an account made on a
// first start, then a run that opens INVENTORY, buys in the SHOP and opens the STORE
// (tests/app/scripts/item_screens.txt). Each screen is checked as it was last drawn: every text
// stays in its box and clear of the others, every square shows a drawn picture (no placeholder),
// and the selection panel says something before anything is chosen.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Run.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"
#include "engine/WindowHost.h"
#include "items/ItemPlaces.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/LocalBackend.h"
#include "platform/Sqlite.h"
#include "tests/window/ScreenChecks.h"
#include "tests/window/WindowRun.h"

namespace {

using engine::Object;
using engine::Rect;
using testwindow::Inside;
using testwindow::Overlap;
using testwindow::Under;

const std::string SCRIPTS = std::string(DOJO_TEST_DATA_DIR) + "/../app/scripts/";

// The screen's rectangle in window pixels (the window is the game's own size, 1280x720).
Rect WindowRectOf(const Object& object) {
    const Rect r = object.GetComponent<engine::UIRect>()->ScreenRect();
    return {r.x, 720 - r.y - r.height, r.width, r.height};
}

// What one drawn frame of a screen shows that a player cannot read.
void ExpectReadable(const engine::WindowHost::FrameStats& stats, const Object& screen, const std::string& moment) {
    SCOPED_TRACE(moment);
    std::vector<const engine::WindowHost::DrawnText*> texts;
    for (const auto& t : stats.textsDrawn) {
        if (!Under(t.text->object(), screen)) continue;
        texts.push_back(&t);
        EXPECT_TRUE(Inside(t.drawn, t.box)) << "\"" << t.text->text << "\" (" << t.text->object().name()
                                            << ") sticks out of its box";
    }
    EXPECT_GT(texts.size(), 5u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            EXPECT_FALSE(Overlap(texts[i]->drawn, texts[j]->drawn))
                << "\"" << texts[i]->text->text << "\" and \"" << texts[j]->text->text << "\" overlap";
        }
    }
    const Rect area = WindowRectOf(screen);
    for (const auto& placeholder : stats.placeholdersDrawn) {
        if (placeholder.inWorld) continue;  // under the screen, which covers the world
        EXPECT_FALSE(Overlap(placeholder.sprite, area)) << placeholder.label << " is drawn without a picture";
    }
}

// Every picture in the screen's squares is large enough to make out: the pieces' and goods'
// pictures stand by their transforms in their squares, as the window places them.
void ExpectPicturesToMakeOut(const Object& screen, const std::string& moment) {
    SCOPED_TRACE(moment);
    const engine::Canvas* canvas = screen.GetComponentInParent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    int pictures = 0;
    const auto check = [&](const engine::Component& picture, const engine::SpritePtr& sprite) {
        if (!sprite || picture.object().GetComponent<engine::UIRect>()) return;
        const engine::UIRect* owner = picture.object().GetComponentInParent<engine::UIRect>();
        if (!owner || owner->size.x != ItemPlaces::SQUARE_SIZE) return;  // in a square
        const Rect drawn = engine::UIRect::PlaceByTransform(picture.transform(), *owner, sprite->size,
                                                            canvas->spritePixelsPerUnit);
        ++pictures;
        EXPECT_GE(drawn.width, 40) << sprite->name << " in " << owner->object().name() << " is a dot";
    };
    for (const engine::Image* image : screen.GetComponentsInChildren<engine::Image>(false)) {
        if (image->enabled() && image->color.a > 0) check(*image, image->sprite);
    }
    for (const engine::SpriteRenderer* sprite : screen.GetComponentsInChildren<engine::SpriteRenderer>(false)) {
        if (sprite->enabled() && sprite->color.a > 0) check(*sprite, sprite->sprite);
    }
    EXPECT_GT(pictures, 0);
}

bool Drew(const engine::WindowHost::FrameStats& stats, const std::string& words) {
    for (const auto& t : stats.textsDrawn) {
        if (t.text->text == words) return true;
    }
    return false;
}

// No two buttons of the screen take the same spot.
void ExpectButtonsApart(const Object& screen) {
    std::vector<const engine::UIRect*> buttons;
    for (const engine::Button* button : screen.GetComponentsInChildren<engine::Button>(false)) {
        if (const auto* rect = button->object().GetComponent<engine::UIRect>()) buttons.push_back(rect);
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            EXPECT_FALSE(Overlap(buttons[i]->ScreenRect(), buttons[j]->ScreenRect()))
                << buttons[i]->object().name() << " and " << buttons[j]->object().name() << " share a spot";
        }
    }
}

Object* Showing(const engine::Scene& scene, const char* name) {
    Object* o = scene.FindObject(name);
    return o && o->activeInHierarchy() ? o : nullptr;
}

using ItemScreensRun = testwindow::WindowRunTest;

TEST_F(ItemScreensRun, TheInventoryShopAndStoreShowEveryPieceReadably) {
    platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
    CommandLine line;
    line.dataDir = folder.path().string();
    line.headless = true;
    line.scriptPath = SCRIPTS + "first_start.txt";
    ASSERT_EQ(RunGame(line), 0);
    ResetAfterRun();
    // Out in the world, as the first start and the dream leave a fighter: named, on the alley's
    // second stage, the hall sensei met and back in the hall. The next start hands him to the world
    // with the HUD and its menu button up.
    {
        platform::LocalBackend backend((folder.path() / "backend.sqlite3").string());
        ASSERT_TRUE(backend.WithStore([](platform::SqliteDatabase& store) {
            for (const char* statement :
                 {"UPDATE player_progress SET current_zone = 1, current_area = 0, current_stage = 1",
                  "UPDATE player_meta SET state = json_set(state, '$.name', 'Kai')",
                  "UPDATE player_growth SET record = json_set(record, '$.senseiState', 4)"}) {
                store.Prepare(statement).Step();
            }
        }));
    }

    platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
    line.headless = false;
    line.scriptPath = SCRIPTS + "item_screens.txt";
    RunHooks hooks;
    hooks.offscreenWindow = true;
    hooks.windowFixedStep = 1.0 / 60;
    std::set<std::string> seen;
    hooks.beforeWindowFrame = [&](engine::WindowHost& host, long long) {
        const engine::Scene& scene = *engine::Scene::Current();
        const engine::WindowHost::FrameStats stats = host.lastFrameStats();
        // Each moment once, as the frame before showed it.
        const auto once = [&](const std::string& moment, const Object& screen) {
            if (!seen.insert(moment).second) return;
            ExpectReadable(stats, screen, moment);
            ExpectButtonsApart(screen);
            if (moment != "store") ExpectPicturesToMakeOut(screen, moment);
        };
        Object* inventory = Showing(scene, "Inventory screen");
        if (inventory && Showing(scene, "ItemSquare_Under Clothing")) {
            if (Drew(stats, "Tap a square to see what it is")) once("inventory, nothing chosen", *inventory);
            if (Drew(stats, "Under Clothing")) once("inventory, its piece chosen", *inventory);
        }
        Object* shop = Showing(scene, "Shop screen");
        if (shop && Showing(scene, "Sold out cover") && Drew(stats, "SOLD OUT")) {
            once("shop, a piece sold out", *shop);
        }
        if (Object* store = Showing(scene, "Store screen"); store && Showing(scene, "IAPSquare_magicbean")) {
            if (Drew(stats, "MAGIC BEAN")) once("store", *store);
        }
    };
    EXPECT_EQ(RunGame(line, hooks), 0);
    EXPECT_EQ(seen, (std::set<std::string>{"inventory, nothing chosen", "inventory, its piece chosen",
                                           "shop, a piece sold out", "store"}));
}

}  // namespace
