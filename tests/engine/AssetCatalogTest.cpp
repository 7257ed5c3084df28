/*
 * Checks the catalogue that turns asset paths into sprites, clips, controllers and template
 * factories. Entries come from text listings or from single Add calls and are then found by path,
 * one at a time or by folder. The catalogue is shared static state, so each test starts by
 * emptying it and decides for itself whether the packaged listing may be read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AssetCatalog.h"
#include "engine/Assets.h"
#include "engine/Audio.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AssetCatalog;
using engine::LogLevel;

class AssetCatalogTest : public testsupport::SceneTest {
protected:
    // Passing false leaves the packaged listing out, so a test sees only what it adds. The
    // destructor resets again without it and clears any text put over an asset, so nothing leaks
    // into later tests.
    AssetCatalogTest() { AssetCatalog::Reset(false); }
    ~AssetCatalogTest() override {
        AssetCatalog::Reset();
        engine::Assets::ClearOverrides();
    }
};

std::vector<std::string> Names(const std::vector<engine::SpritePtr>& sprites) {
    std::vector<std::string> out;
    for (const auto& s : sprites) out.push_back(s->name);
    return out;
}

TEST_F(AssetCatalogTest, AListingGivesSpritesClipsAndControllers) {
    const int added = AssetCatalog::AddListing(
        "# a comment\n"
        "sprite art/Coin 0.5 0.25\n"
        "\n"
        "clip audio/hit 1.5\n"
        "states moves Walk:0.5 Fall:1:once\n"
        "controller art/Body/_Controller Idle:2 @moves\n",
        "test listing");
    // Six lines give four entries: the comment and the blank line do not count, while the named
    // set of states does.
    EXPECT_EQ(added, 4);

    const auto sprite = AssetCatalog::LoadSprite("art/Coin");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->size, (engine::Vec2{0.5f, 0.25f}));
    ASSERT_TRUE(AssetCatalog::LoadClip("audio/hit"));
    EXPECT_FLOAT_EQ(AssetCatalog::LoadClip("audio/hit")->length, 1.5f);

    const auto controller = AssetCatalog::LoadController("art/Body/_Controller");
    ASSERT_TRUE(controller);
    // Idle is the controller's own state and @moves brings in Walk and Fall after it, in the order
    // written. The number is the length in seconds, and a state loops unless it ends in once.
    ASSERT_EQ(controller->states.size(), 3u);
    EXPECT_EQ(controller->states[1].name, "Walk");
    const auto* fall = controller->FindState("Fall");
    ASSERT_NE(fall, nullptr);
    EXPECT_FALSE(fall->loop);
    EXPECT_FLOAT_EQ(fall->length, 1.0f);
    EXPECT_TRUE(controller->FindState("Idle")->loop);
}

// A sound the game does not ship is said once, by its name, and then plays silent: a source
// playing it a hundred times logs nothing more.
TEST_F(AssetCatalogTest, AClipTheCatalogueLacksIsSaidOnceAndPlaysSilent) {
    const engine::AudioClipPtr clip = AssetCatalog::LoadClip("audio/sfx/notShipped");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "audio/sfx/notShipped");
    EXPECT_EQ(clip->length, 0);
    // The silent clip made for the first request is kept under its path, so later requests get the
    // same object and have no reason to warn again.
    EXPECT_EQ(AssetCatalog::LoadClip("audio/sfx/notShipped"), clip) << "kept in its place";
    auto* source = Make("Speaker")->AddComponent<engine::AudioSource>();
    for (int i = 0; i < 100; ++i) source->PlayOneShot(AssetCatalog::LoadClip("audio/sfx/notShipped"), 1);
    RunFrames(1);
    // Counts warnings of every kind, so neither the hundred loads nor the playing of an empty clip
    // may add one.
    EXPECT_EQ(log.Count(LogLevel::WARNING), 1);
    int naming = 0;
    for (const auto& line : log.Lines()) naming += line.text.find("audio/sfx/notShipped") != std::string::npos;
    EXPECT_EQ(naming, 1);
}

TEST_F(AssetCatalogTest, LinesThatCannotBeReadAreLoggedAndSkipped) {
    // Each of the first six lines fails in its own way: a missing height, a height that is no
    // number, a negative length, a state without a length, an unknown set of states and an unknown
    // kind. The seventh is sound and must still be read.
    const int added = AssetCatalog::AddListing(
        "sprite art/A 1\n"
        "sprite art/B 1 x\n"
        "clip audio/c -2\n"
        "controller art/D Idle\n"
        "controller art/E @missing\n"
        "texture art/F 1 1\n"
        "sprite art/G 1 1\n",
        "broken listing");
    EXPECT_EQ(added, 1);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "broken listing"), 6);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "line 5 of broken listing"));
    EXPECT_FALSE(AssetCatalog::LoadSprite("art/A"));
    EXPECT_TRUE(AssetCatalog::LoadSprite("art/G"));
}

TEST_F(AssetCatalogTest, BulkLoadsAreSortedByPathAndStayInsideTheFolder) {
    // The paths are added out of order, and art/ItemsExtra begins with the same letters as
    // art/Items. A plain prefix match would wrongly take it in; a folder match takes in only what
    // lies below, subfolders included.
    for (const char* path : {"art/Items/b", "art/ItemsExtra/a", "art/Items/sub/a", "art/Items/a", "art/Other"}) {
        AssetCatalog::AddSprite(path, {1, 1});
    }
    EXPECT_EQ(Names(AssetCatalog::LoadAllSprites("art/Items")),
              (std::vector<std::string>{"art/Items/a", "art/Items/b", "art/Items/sub/a"}));
    EXPECT_EQ(Names(AssetCatalog::LoadAllSprites("art/Items/")), Names(AssetCatalog::LoadAllSprites("art/Items")));
    EXPECT_TRUE(AssetCatalog::LoadAllSprites("art/None").empty());
}

TEST_F(AssetCatalogTest, TemplatesAreFactoriesFoundByPath) {
    // Added b before a, so finding A first below shows that templates are sorted by path as well.
    AssetCatalog::AddTemplate("prefabs/b", [](engine::Scene& s, engine::Transform* p) { return s.CreateObject("B", p); });
    AssetCatalog::AddTemplate("prefabs/a", [](engine::Scene& s, engine::Transform* p) { return s.CreateObject("A", p); });
    auto* parent = Make("Parent");
    const auto all = AssetCatalog::LoadAllTemplates("prefabs");
    ASSERT_EQ(all.size(), 2u);
    // A template is called with the scene and a parent, and the new object becomes that parent's
    // child.
    EXPECT_EQ(all[0](scene, &parent->transform())->name(), "A");
    EXPECT_EQ(parent->transform().childCount(), 1);
    EXPECT_FALSE(AssetCatalog::LoadTemplate("prefabs/c"));
    // Each kind has its own set of paths: a template's path does not answer a request for a
    // sprite.
    EXPECT_FALSE(AssetCatalog::LoadSprite("prefabs/a"));
}

TEST_F(AssetCatalogTest, ThePackagedListingIsReadOnFirstUseAndWhatIsAddedWins) {
    engine::Assets::SetText(std::string(AssetCatalog::LISTING_PATH), "sprite art/Packaged 2 2\nsprite art/Both 1 1\n");
    AssetCatalog::Reset(true);
    // Added before anything is loaded, so the listing is read afterwards. Its 1 by 1 entry for the
    // same path must not replace this 3 by 3 one.
    AssetCatalog::AddSprite("art/Both", {3, 3});
    ASSERT_TRUE(AssetCatalog::LoadSprite("art/Packaged"));
    EXPECT_EQ(AssetCatalog::LoadSprite("art/Both")->size, (engine::Vec2{3, 3}));
}

TEST_F(AssetCatalogTest, TheGamesListingHoldsEveryPieceAndCollectible) {
    AssetCatalog::Reset(true);
    // Reads the game's real listing, so this number has to change whenever a collectible is added
    // to it or removed.
    EXPECT_EQ(AssetCatalog::LoadAllSprites("art/Collectibles").size(), 105u);
    const auto idle = AssetCatalog::LoadController("art/Character/Body_BackArm/_Controller");
    ASSERT_TRUE(idle);
    EXPECT_NE(idle->FindState("Idle"), nullptr);
    EXPECT_TRUE(AssetCatalog::LoadSprite("art/Character/Underclothes_V-Neck/_Spritesheet_0"));
    EXPECT_TRUE(AssetCatalog::LoadClip("audio/music/forest"));
    // A line of the real listing that could not be read would be logged as an error and skipped,
    // so none may appear.
    EXPECT_EQ(log.Count(LogLevel::ERROR), 0);
}

}  // namespace
