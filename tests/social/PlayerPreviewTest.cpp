// Looking at players: the preview panel (the developer's figure, the position looked up from the
// chat, another player's record taken with care, one load at a time, failed reads), the level
// leaderboard with its rows and the HUD rank, and the chat screen opening the preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/SpriteRenderer.h"
#include "fighters/Hair.h"
#include "fighters/Paperdoll.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "items/ItemPlaces.h"
#include "kit/LeaderboardRow.h"
#include "platform/LocalBackendRules.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "social/LeaderboardScreen.h"
#include "social/PlayerPreview.h"
#include "social/WorldChatScreen.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using platform::Json;
using platform::LeaderboardEntry;
using platform::LeaderboardResult;
using testsupport::ScriptedBackend;

constexpr const char* ME = "ME000001";
constexpr const char* RIN = "RIN00002";

// The leaderboard and chat fixtures further down derive from this one and share its player, its
// preview and the helpers that script the backend. Answers set here stay in force until a test
// sets others.
class PlayerPreviewTest : public testsupport::CloudTest {
protected:
    PlayerPreviewTest() {
        registry = Make("Prefabs")->AddComponent<Prefabs>();
        registry->materialSpriteLit = std::make_shared<engine::Material>("lit", "Sprites/Lit");
        registry->materialSpriteDefault = std::make_shared<engine::Material>("default", "Sprites/Default");
        player = Make("Player")->AddComponent<Player>();
        hudRank = Make("HUD rank")->AddComponent<engine::Text>();
        // Links the HUD text to the player, so the leaderboard tests can read the rank the screen
        // sets from it as well as from player->rank.
        player->rankValueText = hudRank;

        preview = MakePreview("Preview");
        // The body template wears a hair of its own, so a record without one shows it.
        preview->bodyTemplate = engine::TemplateOf<Paperdoll>(
            [](engine::Scene& s, engine::Transform* parent) {
                Paperdoll* doll = ItemPlaces::BlankPaperdoll().Instantiate(s, parent);
                // Differs from the Mohawk in Record(), so the style found on the body tells
                // whether the record's hair was put on.
                doll->SetHair(Hair::Generate("Afro"));
                return &doll->object();
            },
            "Body with hair");
        preview->developerTemplate = engine::TemplateOf<engine::Animator>(
            [](engine::Scene& s, engine::Transform* parent) {
                engine::Object* o = s.CreateObject("Ragged", parent);
                // The developer test reads the sorting order from this renderer, so the figure
                // must have one.
                o->AddComponent<engine::SpriteRenderer>();
                o->AddComponent<engine::Animator>();
                return o;
            },
            "Ragged");
        // The event is static and the handler captures this fixture, so the id is kept and the
        // destructor removes the handler. Left in place, it would be called on a destroyed fixture
        // by a later test.
        looks = PlayerPreview::onSneakPeak.Add([this] { ++sneakPeaks; });
        CloseBuild();
        CloudHelper::isLoggedIn = true;
        // Decides who counts as oneself: loading ME raises no sneak peak by the chat's way, while
        // loading RIN does.
        CloudHelper::accountId = ME;
    }
    ~PlayerPreviewTest() override { PlayerPreview::onSneakPeak.Remove(looks); }

    PlayerPreview* MakePreview(const std::string& name) {
        engine::Object* root = Make(name);
        auto* p = root->AddComponent<PlayerPreview>();
        engine::Transform& t = root->transform();
        p->loadingPlayer = Make(name + " loading", &t);
        p->playerPanel = Make(name + " panel", &t);
        p->failedDisplay = Make(name + " failed", &t);
        p->paperdollAnchor = Make(name + " anchor", &t);
        p->nameText = Make(name + " name", &t)->AddComponent<engine::Text>();
        p->rankText = Make(name + " rank", &t)->AddComponent<engine::Text>();
        p->highestPlanetPatrolStageText = Make(name + " patrol", &t)->AddComponent<engine::Text>();
        p->powerLevelText = Make(name + " power", &t)->AddComponent<engine::Text>();
        p->clanText = Make(name + " clan", &t)->AddComponent<engine::Text>();
        // Starts filled, so that an empty text after a load proves it was cleared and not just
        // never written.
        p->clanText->text = "old clan";
        return p;
    }

    // A record as the server gives it, with changes.
    static Json Record(const Json& changes = Json::object()) {
        // Starts from the shared simple player and sets the fields the preview shows to known
        // values, which the tests then expect as text: 12.5 for the power, "1,234" for the patrol
        // record.
        Json record = testsupport::SimplePlayerJson();
        record["name"] = "Rin";
        record["highestBasePower"] = 12.5;
        record["planetPatrolRecord"] = 1234;
        record["hairName"] = "Mohawk";
        record["underwearType"] = 1;
        record["hairColour"] = "0-255-0-255";
        // Replaces whole top-level fields. A null given here stays in the record as a null value
        // and does not remove the field, which is how the case without a hair name is made.
        record.update(changes);
        return testsupport::Wire(record);
    }
    void AnswerRecord(const Json& record) { backend->Answer("GetLeaderboardPlayerData", ScriptedBackend::Reply(record)); }
    // Positions count from 0 as the backend gives them, so position 4 is shown as "5". The value
    // is the score, and 0 or less means that the player has no rank.
    static LeaderboardEntry Entry(const std::string& id, const std::string& name, int position, int value) {
        return {id, name, position, value};
    }
    // Sets what the lookup around a player replies, which both the chat's way into the preview and
    // the lower leaderboard section use. A delay in seconds keeps the reply on its way while a
    // test does something else.
    void AnswerAround(std::vector<LeaderboardEntry> entries, double after = 0) {
        backend->AnswerOperation("GetLeaderboardAroundPlayer",
                                 ScriptedBackend::Succeeds(LeaderboardResult{std::move(entries)}).After(after));
    }
    void AnswerTop(std::vector<LeaderboardEntry> entries, double after = 0) {
        backend->AnswerOperation("GetLeaderboard", ScriptedBackend::Succeeds(LeaderboardResult{std::move(entries)}).After(after));
    }
    // Counts over the whole test, not since the last load, by adding each comparison as 0 or 1.
    int RecordReads() const {
        int n = 0;
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == "GetLeaderboardPlayerData";
        return n;
    }
    // Searches from the newest call backwards, because calls of other functions may have come
    // after the record's. With no such call the result is empty, which matches no player id.
    std::string LastRecordAsked() const {
        for (auto it = backend->functionCalls().rbegin(); it != backend->functionCalls().rend(); ++it) {
            if (it->request.functionName == "GetLeaderboardPlayerData") {
                return it->request.functionParameter->at("playerId").get<std::string>();
            }
        }
        return "";
    }
    // A reference that was never set counts as hidden, so it needs no check of its own in the
    // tests.
    static bool Shown(const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); }

    Prefabs* registry = nullptr;
    Player* player = nullptr;
    engine::Text* hudRank = nullptr;
    PlayerPreview* preview = nullptr;
    int sneakPeaks = 0;
    engine::Event<>::Id looks = 0;
};

// ----- The preview ----------------------------------------------------------------------------

TEST_F(PlayerPreviewTest, TheDevelopersAccountShowsHisFigureInsteadOfABodyWithTheTextsFilled) {
    AnswerRecord(Record({{"name", "The Developer"}}));
    // Position 0 is the top of the board and shows as rank "1". The position is given here, so no
    // lookup comes before the record.
    preview->LoadPlayer(Game::VENNICK_PLAYER_ID, 0, false);
    RunFrames(3);
    EXPECT_TRUE(Shown(preview->playerPanel));
    EXPECT_FALSE(preview->IsLoading());
    EXPECT_EQ(preview->nameText->text, "The Developer");
    EXPECT_EQ(preview->rankText->text, "1");
    EXPECT_EQ(preview->clanText->text, "");
    // The developer gets no paperdoll at all, so the only child of the anchor is the figure made
    // from the template.
    EXPECT_EQ(preview->Body(), nullptr);
    engine::Transform& anchor = preview->paperdollAnchor->transform();
    ASSERT_EQ(anchor.childCount(), 1);
    engine::Object& figure = anchor.GetChild(0)->object();
    EXPECT_EQ(figure.name(), "Ragged");
    EXPECT_EQ(figure.GetComponent<engine::SpriteRenderer>()->sortingOrder, PlayerPreview::DEVELOPER_SORT_ORDER);
    EXPECT_FLOAT_EQ(figure.transform().localPosition().y, -3.2f);
}

TEST_F(PlayerPreviewTest, TheChatsWayLooksThePositionUpFirstAndCountsOneLookAtAnotherPlayer) {
    // The first case puts another player ahead in the reply, so the entry has to be found by id:
    // Rin's position 4 gives "5", where taking the first entry would give "4". The third has
    // position 0 but a value of 0, which outweighs the position.
    const struct {
        const char* why;
        std::vector<LeaderboardEntry> around;
        const char* rank;
    } cases[] = {
        {"ranked", {Entry("OTHER", "X", 3, 40), Entry(RIN, "Rin", 4, 12)}, "5"},
        {"first", {Entry(RIN, "Rin", 0, 1)}, "1"},
        {"a value of 0 is no rank", {Entry(RIN, "Rin", 0, 0)}, "Unranked"},
        {"not on the board", {}, "Unranked"},
    };
    // One scripted answer serves all the loads of this test; only the position lookup changes from
    // case to case.
    AnswerRecord(Record());
    int expectedLooks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        AnswerAround(c.around);
        int done = 0;
        preview->LoadPlayer(RIN, [&] { ++done; });
        // Already true before any frame has run, so a second tap in the same frame finds the
        // preview busy.
        EXPECT_TRUE(preview->IsLoading());
        RunFrames(4);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(preview->rankText->text, c.rank);
        // Every round adds exactly one look, also when the player turns out to be unranked.
        EXPECT_EQ(sneakPeaks, ++expectedLooks);
        EXPECT_EQ(LastRecordAsked(), RIN);
    }
    const auto& asked = backend->operationRequests("GetLeaderboardAroundPlayer");
    // The backend keeps the requests of all operations as std::any, so the cast must name the
    // exact request type or it throws. One result is enough here, as only the player asked for
    // matters.
    const auto first = std::any_cast<platform::GetLeaderboardAroundPlayerRequest>(asked.front());
    EXPECT_EQ(first.playerId, RIN);
    EXPECT_EQ(first.maxResults, 1);
    EXPECT_EQ(first.statisticName, "Level-v2");

    // A look at oneself is no look at another player.
    AnswerAround({Entry(ME, "Me", 9, 3)});
    // An empty callback is allowed: the load runs to its end and has nobody to tell.
    preview->LoadPlayer(ME, {});
    RunFrames(4);
    EXPECT_EQ(preview->rankText->text, "10");
    EXPECT_EQ(sneakPeaks, expectedLooks);
}

TEST_F(PlayerPreviewTest, AnotherPlayersRecordIsTakenWithCare) {
    std::vector<Json> seven, nine;
    // The first seven pieces, 100 to 106, go into one list and the last two, 107 and 108, into the
    // other. The insert below then puts the seven in front, so the longer list holds all nine in
    // order.
    for (int i = 0; i < 9; ++i) (i < 7 ? seven : nine).push_back(testsupport::EquipmentJson(100 + i));
    nine.insert(nine.begin(), seven.begin(), seven.end());
    const struct {
        const char* why;
        Json changes;
        const char* hair;  // the style worn
        // Only the record's 1 is taken over. Both 9 and -1 fall back to 0, so a number out of
        // range never reaches the body.
        int underwear;
        // 1 where the case leaves the equipment alone, since the simple player wears a single
        // piece.
        std::size_t worn;
    } cases[] = {
        {"a known style in his colour", Json::object(), "Mohawk", 1, 1},
        {"no hair name keeps the body's hair", {{"hairName", nullptr}}, "Afro", 1, 1},
        {"an unknown style keeps the body's hair", {{"hairName", "../../secret"}}, "Afro", 1, 1},
        {"an unknown underwear set is the standard one", {{"underwearType", 9}}, "Mohawk", 0, 1},
        {"a negative one too", {{"underwearType", -1}}, "Mohawk", 0, 1},
        {"seven pieces, one in every slot the game sells, are all worn", {{"equipped", seven}}, "Mohawk", 1, 7},
        {"nine pieces: the first seven are worn", {{"equipped", nine}}, "Mohawk", 1, 7},
    };
    // All cases go through the same preview without closing it, so each load also has to clear
    // away the body of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        AnswerRecord(Record(c.changes));
        // This overload is the leaderboard's way: the position is handed in, 3 showing as "4", and
        // false goes with a load that counts no look.
        preview->LoadPlayer(RIN, 3, false);
        RunFrames(3);
        Paperdoll* body = preview->Body();
        ASSERT_NE(body, nullptr);
        ASSERT_TRUE(body->hair);
        EXPECT_EQ(body->hair->hairName, c.hair);
        // The colour is checked only on the record's own hair; the cases that keep the body's Afro
        // leave its colour open.
        if (std::string(c.hair) == "Mohawk") {
            EXPECT_EQ(body->hair->GetColor(), (engine::Color32{0, 255, 0, 255}));
        }
        EXPECT_EQ(body->underwearType, c.underwear);
        EXPECT_EQ(body->equipped.size(), c.worn);
        EXPECT_EQ(body->maxEquipped, PlayerPreview::MAX_WORN_PIECES);
        EXPECT_EQ(preview->paperdollAnchor->transform().childCount(), 1) << "the last body is gone";
        // Every sprite of the body has to be shifted by the offset, hair and worn pieces included.
        // One left at its usual order would be drawn behind the panel's other parts.
        for (auto* renderer : body->object().GetComponentsInChildren<engine::SpriteRenderer>(true)) {
            EXPECT_GE(renderer->sortingOrder, PlayerPreview::BODY_SORT_OFFSET + Paperdoll::OUTLINE_LAYER);
        }
    }
    EXPECT_EQ(preview->nameText->text, "Rin");
    // Ties the preview's limit to the number of slots in the backend rules, so raising one without
    // the other fails here.
    EXPECT_EQ(PlayerPreview::MAX_WORN_PIECES, platform::local_backend::RULES.maxEquipmentSlots)
        << "the slots the game's backend sells";
    EXPECT_EQ(preview->rankText->text, "4");
    EXPECT_EQ(preview->powerLevelText->text, "12.5");
    EXPECT_EQ(preview->highestPlanetPatrolStageText->text, "1,234");
    EXPECT_EQ(sneakPeaks, 0) << "the leaderboard's way counts no look";
}

TEST_F(PlayerPreviewTest, ALoadWhileOneIsOnItsWayIsIgnoredAndAFailedReadFreesTheNext) {
    // The half second keeps the first load open while the two others are tried.
    backend->Answer("GetLeaderboardPlayerData", ScriptedBackend::Reply(Record()).After(0.5));
    int first = 0, second = 0;
    preview->LoadPlayer(RIN, 0, false, [&] { ++first; });
    preview->LoadPlayer("OTHER", 1, true, [&] { ++second; });
    // The overload that looks the position up is refused before it sends anything, which is why no
    // lookup is found below. The callbacks of refused loads never run, so a caller must not wait
    // for them.
    preview->LoadPlayer("OTHER", [&] { ++second; });
    RunSeconds(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(RecordReads(), 1);
    EXPECT_TRUE(backend->operationRequests("GetLeaderboardAroundPlayer").empty());
    EXPECT_EQ(preview->nameText->text, "Rin");

    // Either read failing ends the loading, says so, and lets the next load through.
    backend->Answer("GetLeaderboardPlayerData", ScriptedBackend::ScriptFailure("no such player"));
    int failed = 0;
    // The two callbacks exclude each other: a failed read runs the last one and leaves the first
    // alone, so the count in first is still 1 at the end.
    preview->LoadPlayer(RIN, 0, false, [&] { ++first; }, [&] { ++failed; });
    RunFrames(3);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(preview->IsLoading());
    EXPECT_TRUE(Shown(preview->failedDisplay));
    EXPECT_FALSE(Shown(preview->playerPanel));
    // Now the earlier of the two reads fails, the position lookup. That ends the load as well,
    // instead of going on and showing the player as unranked.
    backend->AnswerOperation("GetLeaderboardAroundPlayer",
                             ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    preview->LoadPlayer(RIN, [&] { ++first; }, [&] { ++failed; });
    RunFrames(3);
    EXPECT_EQ(failed, 2);
    EXPECT_FALSE(preview->IsLoading());
    EXPECT_EQ(first, 1);

    // A reply that comes after the preview was closed is dropped.
    AnswerAround({});
    backend->Answer("GetLeaderboardPlayerData", ScriptedBackend::Reply(Record()).After(0.5));
    preview->LoadPlayer(RIN, [&] { ++first; });
    // Two frames get past the position lookup and leave the record on its way, with its reply due
    // after half a second.
    RunFrames(2);
    preview->object().SetActive(false);
    // Open again before the reply arrives, so being inactive cannot be what stops it. Closing
    // itself has to end the load.
    preview->object().SetActive(true);
    RunSeconds(1);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(Shown(preview->playerPanel));
    // Nothing is left under the anchor, neither from the dropped reply nor from the load that
    // succeeded at the start.
    EXPECT_EQ(preview->paperdollAnchor->transform().childCount(), 0);
}

// ----- The leaderboard ------------------------------------------------------------------------

class LeaderboardTest : public PlayerPreviewTest {
protected:
    LeaderboardTest() {
        engine::Object* root = Make("Leaderboard");
        // Switched off before the screen is added, so that nothing loads until its parts are
        // linked and a test has scripted the replies. Open() then starts the load.
        root->SetActive(false);
        board = root->AddComponent<LeaderboardScreen>();
        engine::Transform& t = root->transform();
        board->topPlayersLoading = Make("Top loading", &t);
        board->topPlayerRows = Make("Top rows", &t);
        board->aroundYouLoading = Make("Around loading", &t);
        board->aroundYouRows = Make("Around rows", &t);
        // The screen previews the own row by itself after loading, so the record answer set at the
        // end of this constructor is needed even by tests that never tap a row.
        board->playerPreview = preview;
        board->rowTemplate = engine::TemplateOf<LeaderboardRow>(
            [](engine::Scene& s, engine::Transform* parent) {
                engine::Object* o = s.CreateObject("Row", parent);
                auto* row = o->AddComponent<LeaderboardRow>();
                row->selectedBackground = s.CreateObject("Selected", &o->transform());
                row->selectedBackground->SetActive(false);
                row->pos = s.CreateObject("Pos", &o->transform())->AddComponent<engine::Text>();
                row->name = s.CreateObject("Name", &o->transform())->AddComponent<engine::Text>();
                return o;
            },
            "Row");
        AnswerRecord(Record());
    }

    // Joins position and name of each row in display order, so one comparison covers the number of
    // rows, their order and their texts.
    std::vector<std::string> Texts(const engine::Ref<engine::Object>& section) const {
        std::vector<std::string> texts;
        for (LeaderboardRow* row : board->Rows(section.get())) texts.push_back(row->pos->text + " " + row->name->text);
        return texts;
    }
    int CheckedEvents() const { return static_cast<int>(EventsNamed("Checked_Leaderboard").size()); }
    // Switching the object on starts the load, and four frames are enough for replies without a
    // delay. Tests with delayed replies run on for longer.
    void Open() {
        board->object().SetActive(true);
        RunFrames(4);
    }

    LeaderboardScreen* board = nullptr;
};

TEST_F(LeaderboardTest, PositionsShowFromOne) {
    // The sentinel is tested before one is added, so it never turns into a number.
    EXPECT_EQ(LeaderboardScreen::LeaderboardPositionToString(Player::UNRANKED), "Unranked");
    EXPECT_EQ(LeaderboardScreen::LeaderboardPositionToString(0), "1");
    EXPECT_EQ(LeaderboardScreen::LeaderboardPositionToString(1233), "1,234");
}

TEST_F(LeaderboardTest, BothSectionsFillWithTheirRowsAndTheOwnEntrySetsTheHudRank) {
    AnswerTop({Entry("A", "ana", 0, 90), Entry(ME, "me", 1233, 5), Entry("Z", "<b>zed</b>", 2, 0)});
    AnswerAround({Entry("B", "bo", 7, 4), Entry(ME, "me", 8, -3), Entry("C", "", 9, -1)});
    Open();
    const auto& tops = backend->operationRequests("GetLeaderboard");
    // One opening sends one request for the top ten, and the section around the player asks for
    // seven entries.
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(std::any_cast<platform::GetLeaderboardRequest>(tops[0]).maxResults, 10);
    EXPECT_EQ(std::any_cast<platform::GetLeaderboardAroundPlayerRequest>(
                  backend->operationRequests("GetLeaderboardAroundPlayer")[0]).maxResults, 7);

    // Names are shown in capitals, tags included. A value of 0 still gets a row in the list,
    // marked as unranked despite its position of 2; a negative value gets none.
    EXPECT_EQ(Texts(board->topPlayerRows), (std::vector<std::string>{"1 ANA", "1,234 ME", "Unranked <B>ZED</B>"}));
    // Negative values get no row, yet the player's own still puts him down as unranked.
    EXPECT_EQ(Texts(board->aroundYouRows), (std::vector<std::string>{"8 BO"}));
    // The section around the player decides: the top list has him at 1,234 with a value of 5, yet
    // his -3 in the lower list leaves him unranked.
    EXPECT_EQ(player->rank, Player::UNRANKED);
    EXPECT_EQ(hudRank->text, "Unranked");
    EXPECT_TRUE(Shown(board->topPlayerRows));
    EXPECT_TRUE(Shown(board->aroundYouRows));
    EXPECT_FALSE(Shown(board->topPlayersLoading));
    EXPECT_FALSE(Shown(board->aroundYouLoading));
    EXPECT_EQ(CheckedEvents(), 1);

    // Closing takes the rows away; the next opening starts again.
    board->object().SetActive(false);
    EXPECT_TRUE(board->Rows(board->topPlayerRows.get()).empty());
    AnswerAround({Entry(ME, "me", 41, 6)});
    Open();
    // The player keeps the position counted from 0 and only the HUD text adds one, so 41 is stored
    // and "#42" is shown.
    EXPECT_EQ(player->rank, 41);
    EXPECT_EQ(hudRank->text, "#42");
    // One more than before, as each completed opening sends its own event.
    EXPECT_EQ(CheckedEvents(), 2);
}

TEST_F(LeaderboardTest, TheOwnRowIsSelectedAndPreviewedWithoutALookAndTapsWaitForThePreview) {
    AnswerTop({Entry("A", "ana", 0, 90), Entry(ME, "me", 1, 50)});
    AnswerAround({Entry("A", "ana", 0, 90), Entry(ME, "me", 1, 50), Entry("B", "bo", 2, 40)});
    // The constructor has already scripted an immediate record. It is dropped so that the delayed
    // one below is used and the preview is still loading when the row is tapped.
    backend->ForgetAnswers("GetLeaderboardPlayerData");
    backend->Answer("GetLeaderboardPlayerData", ScriptedBackend::Reply(Record({{"name", "me"}})).After(0.5));
    Open();
    std::vector<LeaderboardRow*> around = board->Rows(board->aroundYouRows.get());
    ASSERT_EQ(around.size(), 3u);
    EXPECT_EQ(board->selectedRow.get(), around[1]) << "the own row of the lower section, not of the top";
    EXPECT_TRUE(around[1]->selectedBackground->activeSelf());
    EXPECT_FALSE(board->Rows(board->topPlayerRows.get())[1]->selectedBackground->activeSelf());
    EXPECT_TRUE(preview->IsLoading());
    // The record is asked for without a tap, because the screen selects and previews the own row
    // once it is listed.
    EXPECT_EQ(LastRecordAsked(), ME);

    // A tap while the preview loads changes nothing.
    around[2]->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(board->selectedRow.get(), around[1]);
    RunSeconds(1);
    // Still one read after the first load is done: the early tap was ignored and not kept for
    // later.
    EXPECT_EQ(RecordReads(), 1);
    EXPECT_EQ(preview->rankText->text, "2");
    EXPECT_EQ(sneakPeaks, 0);

    backend->Answer("GetLeaderboardPlayerData", ScriptedBackend::Reply(Record()));
    // With the preview free the same tap works. It moves the selection and loads "B" with the
    // position from the row, 2, which shows as "3" without another lookup.
    around[2]->GetComponent<engine::Button>()->Click();
    RunFrames(3);
    EXPECT_EQ(board->selectedRow.get(), around[2]);
    EXPECT_FALSE(around[1]->selectedBackground->activeSelf());
    EXPECT_EQ(LastRecordAsked(), "B");
    EXPECT_EQ(preview->rankText->text, "3");
    EXPECT_EQ(sneakPeaks, 0);
}

TEST_F(LeaderboardTest, RepliesOfALoadThatAReopeningReplacedAddNothing) {
    AnswerTop({Entry("OLD", "old", 0, 9)}, 0.5);
    AnswerAround({Entry("OLD", "old", 0, 9)}, 0.5);
    board->object().SetActive(true);
    // One frame is enough to send the requests, and the closing below comes long before their
    // replies at half a second.
    RunFrames(1);
    board->object().SetActive(false);
    AnswerTop({Entry("NEW", "new", 0, 9)});
    AnswerAround({});
    board->object().SetActive(true);
    // Long enough for the old replies to arrive while the reopened screen is active, so they have
    // to be told apart by the load they belong to.
    RunSeconds(1);
    EXPECT_EQ(Texts(board->topPlayerRows), (std::vector<std::string>{"1 NEW"}));
    // The new reply for this section is empty, so a row here could only come from the old load.
    EXPECT_TRUE(board->Rows(board->aroundYouRows.get()).empty());
    // The abandoned load sends no event of its own; only the second opening counts.
    EXPECT_EQ(CheckedEvents(), 1);
}

TEST_F(LeaderboardTest, AFailedReadEndsItsSectionsLoadingAndSendsNoCheck) {
    // Only the top section fails. The lower one must still list its rows, but the event needs both
    // reads to succeed.
    backend->AnswerOperation("GetLeaderboard", ScriptedBackend::HttpFailure(500, "Internal Server Error", "down"));
    AnswerAround({Entry("B", "bo", 7, 4)});
    Open();
    EXPECT_FALSE(Shown(board->topPlayersLoading));
    EXPECT_TRUE(board->Rows(board->topPlayerRows.get()).empty());
    EXPECT_EQ(Texts(board->aroundYouRows), (std::vector<std::string>{"8 BO"}));
    EXPECT_EQ(CheckedEvents(), 0);
}

// ----- The chat screen opens the preview -------------------------------------------------------

class ChatPreviewTest : public PlayerPreviewTest {
protected:
    ChatPreviewTest() {
        engine::Object* o = Make("World chat");
        screen = o->AddComponent<WorldChatScreen>();
        engine::Transform& t = o->transform();
        screen->chatContent = Make("Lines", &t);
        screen->selectPlayerPanel = Make("Nobody", &t);
        screen->selectedMessageArea = Make("Selected", &t);
        screen->selectedMessage = Make("Selected text", &t)->AddComponent<engine::Text>();
        screen->muteBtnLabel = Make("Mute label", &t)->AddComponent<engine::Text>();
        screen->reportReasons = Make("Reasons", &t);
        screen->reportedLabel = Make("Reported", &t);
        // Closed at first, so that a tap has to open it.
        preview->object().SetActive(false);
        screen->playerPreview = preview;
    }
    // Goes through the button on the line as a finger would. Lines count from the oldest, and the
    // index must exist, as nothing checks it here.
    void Tap(std::size_t line) { screen->LineObjects()[line]->GetComponent<engine::Button>()->Click(); }

    WorldChatScreen* screen = nullptr;
};

TEST_F(ChatPreviewTest, ATappedLineShowsItsSenderThenTheControlsEvenWhenHisRecordCannotBeRead) {
    screen->ReceiveMessage('C', "m1", false, RIN, "Rin", "hello");
    screen->ReceiveMessage('C', "m2", false, "OTHER", "Oz", "hi");
    AnswerAround({Entry(RIN, "Rin", 4, 12)});
    // The delay leaves time to look at the screen, and to tap another line, while the preview
    // still loads.
    backend->Answer("GetLeaderboardPlayerData", ScriptedBackend::Reply(Record()).After(0.5));
    Tap(0);
    EXPECT_TRUE(preview->object().activeSelf());
    EXPECT_TRUE(screen->loadingPlayer);
    EXPECT_FALSE(Shown(screen->selectedMessageArea)) << "the controls wait for the preview";
    Tap(1);
    EXPECT_EQ(screen->selectedPlayerId, RIN) << "a tap while loading is ignored";
    RunSeconds(1);
    EXPECT_FALSE(screen->loadingPlayer);
    EXPECT_TRUE(Shown(screen->selectedMessageArea));
    EXPECT_EQ(screen->selectedMessage->text, "Rin: hello");
    // Rank "5" comes from position 4 in the lookup, since a chat line carries no position and the
    // preview has to ask for it.
    EXPECT_EQ(preview->rankText->text, "5");
    EXPECT_EQ(sneakPeaks, 1);

    // The same line again closes the preview.
    Tap(0);
    EXPECT_FALSE(preview->object().activeSelf());
    // The id is what marks a line's sender as selected, so clearing it lets the next tap select
    // again.
    EXPECT_TRUE(screen->selectedPlayerId.empty());

    backend->Answer("GetLeaderboardPlayerData", ScriptedBackend::ScriptFailure("no such player"));
    AnswerAround({});
    Tap(1);
    RunFrames(4);
    EXPECT_FALSE(screen->loadingPlayer);
    EXPECT_TRUE(Shown(preview->failedDisplay));
    EXPECT_TRUE(Shown(screen->selectedMessageArea)) << "a player whose record cannot be read can still be muted";
    EXPECT_EQ(screen->selectedMessage->text, "Oz: hi");
    // Still 1 after the second player: a look counts only when the record could be shown.
    EXPECT_EQ(sneakPeaks, 1);
}

}  // namespace
