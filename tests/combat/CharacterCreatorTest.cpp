// The character creator: the "Done" checks, the quiet replacements, the arrows, the colours sent,
// and the world starting only once the server has created the fighter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "combat/CharacterCreator.h"
#include "combat/CombatScreen.h"
#include "engine/InputField.h"
#include "fighters/Player.h"
#include "items/Equipment.h"
#include "kit/AlertMessage.h"
#include "platform/NameRules.h"
#include "shell/ConfirmationPopup.h"
#include "statemachine/BodyFrames.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/TestFighterWorld.h"

namespace {

using testsupport::ScriptedBackend;

// A small rule list with known words, so the cases don't depend on the packaged file. A line
// starting with # is a comment; any other line gives a kind and then one word of that kind.
platform::NameRules TestRules() {
    return platform::NameRules::Parse(
        "# a comment\nreserved boss\npopular kai\nhateful hex\nhateful vile\nrude grr\nprefix zap\n");
}

TEST(NameRules, OffensiveNamesAreReplacedQuietlyWithTheDayOfTheMonth) {
    const platform::NameRules rules = TestRules();
    // Hateful and rude words match inside a name, whatever the case: "TheVileOne" holds "vile" and
    // becomes Nina plus the day, while "Grrrl" holds "grr" and becomes Bench plus the day. The day
    // is padded to two digits, so 7 gives "07". "Mizap" stays because a prefix word doesn't count
    // at the end of a name, and "Zaphod" stays although it starts with "zap", so a prefix entry
    // asks for more than a matching start.
    const struct {
        const char* name;
        int day;
        const char* kept;
    } cases[] = {
        {"Ryu", 7, "Ryu"},
        {"Hexer", 7, "Nina07"},
        {"TheVileOne", 23, "Nina23"},
        {"Grrrl", 7, "Bench07"},
        // The rude words are tested on the name the first list left, which no longer holds them.
        {"HexGrr", 7, "Nina07"},
        {"Zapper", 1, "Nina01"},
        {"Zaphod", 1, "Zaphod"},
        {"Mizap", 1, "Mizap"},
    };
    for (const auto& c : cases) EXPECT_EQ(rules.Replacement(c.name, c.day), c.kept) << c.name;
    // Reserved words are compared with the whole name, ignoring case, so one extra letter is
    // enough to free "Bossa".
    EXPECT_TRUE(rules.IsReserved("BoSS"));
    EXPECT_FALSE(rules.IsReserved("Bossa"));
    EXPECT_TRUE(rules.IsOffensive("zapp"));
    EXPECT_FALSE(rules.IsOffensive("Ryu"));
    EXPECT_FALSE(platform::NameRules::Packaged().reservedNames.empty()) << "the packaged file is read";
}

TEST(CharacterCreatorLists, TheArrowsWrapAndColoursAreSentAsChannels) {
    // With three entries, stepping on from index 2 gives 0 and stepping back from 0 gives 2. A
    // delta of 0 stays put, and a list of one always lands on 0.
    const struct {
        int size, index, delta, next;
    } cases[] = {{3, 2, 1, 0}, {3, 0, -1, 2}, {3, 1, 1, 2}, {3, 1, 0, 1}, {1, 0, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(CharacterCreator::LoopArray(c.size, c.index, c.delta), c.next);
    EXPECT_EQ(CharacterCreator::ColourText({255, 128, 0, 255}), "255-128-0-255");
    EXPECT_EQ(CharacterCreator::OfferedHairStyles().size(), 9u);
    EXPECT_EQ(CharacterCreator::OfferedHairStyles(),
              (std::vector<std::string>{"SimpleShort", "Swept", "SpikyShort", "Manbun", "SimpleBun", "Bob", "LongFull",
                                        "Afro", "Afro2"}))
        << "the nine styles, in the order the arrows go through them";
    for (const std::string& style : CharacterCreator::OfferedHairStyles()) EXPECT_TRUE(Hair::IsKnownStyle(style)) << style;
}

// Wires a creator by hand to a player, a combat screen, an alert and a question popup, so a test
// can type a name, press Done and answer the popups directly. The pointers below are plain views
// of components held by scene objects; the creator's goes stale once the world has started,
// because the creator is then destroyed.
class CharacterCreatorTest : public testsupport::CloudTest {
protected:
    CharacterCreatorTest() {
        player = Make("Player")->AddComponent<Player>();
        combat = Make("Combat")->AddComponent<CombatScreen>();
        alert = MakeAlert<AlertMessage>();
        engine::Object* questions = Make("Questions");
        question = questions->AddComponent<ConfirmationPopup>();
        engine::Object* box = Make("Question box", &questions->transform());
        box->SetActive(false);
        question->messageBox = box;
        question->message = Make("Question", &box->transform())->AddComponent<engine::Text>();
        question->mtCost = Make("Cost", &box->transform())->AddComponent<engine::Text>();
        engine::Object* screen = Make("Creator");
        creator = screen->AddComponent<CharacterCreator>();
        creator->nameRules = TestRules();
        // A fixed day keeps the replacement names the same on any date: a hateful name always
        // becomes "Nina07" here.
        creator->dayOfMonth = [] { return 7; };
        creator->skinColours = {{10, 20, 30, 255}, {40, 50, 60, 255}};
        creator->hairColours = {{1, 2, 3, 255}};
        engine::Object* field = Make("Name field", &screen->transform());
        creator->playerName = field->AddComponent<engine::InputField>();
        creator->playerName->textComponent = field->AddComponent<engine::Text>();
        creator->namePlaceholder = Make("Placeholder", &field->transform())->AddComponent<engine::Text>();
        creator->enableOnDone = Make("World");
        // Starts switched off so that a test can see the creator switch it on.
        creator->enableOnDone->SetActive(false);
        RunFrames(1);
    }
    void Type(const std::string& name) { creator->playerName->SetText(name); }
    // Counts the recorded requests by function name, whatever their answer, so failed attempts
    // count too. Each comparison adds 0 or 1.
    int CreateCalls() const {
        int n = 0;
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == "CreateCharacter";
        return n;
    }

    // Members are built before the constructor body runs, so this is already in place when the
    // Player and CombatScreen are made.
    testsupport::TestFighterWorld world;
    Player* player = nullptr;
    CombatScreen* combat = nullptr;
    AlertMessage* alert = nullptr;
    ConfirmationPopup* question = nullptr;
    CharacterCreator* creator = nullptr;
};

// The preview draws every style it offers and every underwear piece it dresses in with the body's
// art (scripts/make-body-art), in every pose the body plays.
TEST(CharacterCreatorLists, EveryOfferedStyleAndUnderwearPieceHasItsBodyArt) {
    std::vector<std::string> layers;
    for (const std::string& style : CharacterCreator::OfferedHairStyles()) layers.push_back("Hair_" + style);
    for (EquipmentType type : {EquipmentType::UNDIES_STANDARD, EquipmentType::UNDIES_SPORTS_BRA,
                               EquipmentType::UNDIES_BIKINI_BOTTOM, EquipmentType::UNDIES_HIGHRISE_BOTTOM}) {
        layers.push_back(Equipment::GetMetadataForEquipmentType(type).assetName);
    }
    // Uses EXPECT rather than ASSERT, so one run names every missing picture instead of stopping
    // at the first.
    for (const std::string& layer : layers) {
        for (const std::string& name : BodyFrames::SpriteNames(BodyFrames::LayerSheet(layer), false)) {
            EXPECT_TRUE(std::filesystem::exists(std::string(DOJO_ASSET_DIR) + "/" + name + ".png"))
                << name << ".png is missing: run scripts/make-body-art";
        }
    }
}

TEST_F(CharacterCreatorTest, DoneRefusesEmptyShortAndReservedNamesAndAsksAboutTheRest) {
    Type("   ");
    creator->Done();
    EXPECT_FALSE(creator->namePlaceholder->object().activeSelf()) << "a name of spaces is empty: the placeholder flashes";
    EXPECT_FALSE(alert->IsOpen());
    EXPECT_FALSE(question->IsOpen());
    // Long enough for the flashing to finish; checked earlier, the placeholder could be in a
    // hidden phase.
    RunSeconds(3.1);
    EXPECT_TRUE(creator->namePlaceholder->object().activeSelf()) << "and ends shown";

    // Each case sets either alertText or questionPart, and the null one picks the branch below. "
    // Boss " is refused despite its spaces and capital, so the name is trimmed and compared
    // without case. A popular name is only questioned, and the question repeats it as typed.
    const struct {
        const char* name;
        const char* alertText;
        const char* questionPart;
    } cases[] = {
        {"K", CharacterCreator::ONE_CHARACTER_MESSAGE, nullptr},
        {" Boss ", "Sorry, this name is reserved for the one true Boss. Please choose another.", nullptr},
        {"KAI", nullptr, "a lot of players are already using. Are you sure you're happy with the name KAI?"},
        {"Ryu", nullptr, "offensive names will result in a ban. Are you sure you're happy with the name Ryu?"},
    };
    for (const auto& c : cases) {
        Type(c.name);
        creator->Done();
        if (c.alertText) {
            ASSERT_TRUE(alert->IsOpen()) << c.name;
            EXPECT_EQ(alert->message->text, c.alertText);
            alert->Close();
            EXPECT_FALSE(question->IsOpen());
        } else {
            ASSERT_TRUE(question->IsOpen()) << c.name;
            EXPECT_NE(question->message->text.find(c.questionPart), std::string::npos) << question->message->text;
            // Answering No, like closing the alert above, leaves nothing open for the next case
            // and must leave isDone false.
            question->NoClicked();
        }
        EXPECT_FALSE(creator->isDone);
    }
    // Gives a request sent by mistake time to reach the backend before the count is taken.
    RunSeconds(3);
    EXPECT_EQ(CreateCalls(), 0);
}

TEST_F(CharacterCreatorTest, TheWorldStartsOnlyOnceTheServerCreatedTheFighter) {
    // The two-second delay opens a gap in which the request is sent but unanswered. The checks
    // after one second fall inside it, those after three seconds behind it.
    backend->Answer("CreateCharacter", ScriptedBackend::Reply(platform::Json::object()).After(2));
    const engine::Ref<engine::Object> world = creator->enableOnDone;
    // The creator is destroyed during this test, so its end is checked through a Ref, which then
    // tests false; the fixture's raw pointer must not be used by that point.
    const engine::Ref<CharacterCreator> screen(creator);
    Type("Hexer");
    creator->Done();
    question->YesClicked();
    EXPECT_TRUE(creator->isDone);
    EXPECT_EQ(player->name, "Nina07") << "replaced without a word";
    creator->Done();
    EXPECT_FALSE(question->IsOpen()) << "a second Done does nothing";
    RunSeconds(1);
    EXPECT_EQ(CreateCalls(), 1);
    EXPECT_EQ(combat->stageSetUps, 0);
    EXPECT_FALSE(world->activeSelf());
    EXPECT_TRUE(backend->operationRequests("UpdateDisplayName").empty()) << "the name is the account's only once created";
    RunSeconds(2);
    EXPECT_TRUE(world->activeSelf());
    RunSeconds(0.5);
    EXPECT_EQ(combat->stageSetUps, 1);
    EXPECT_FALSE(screen) << "the creator goes once the world has started";
    EXPECT_EQ(backend->operationRequests("UpdateDisplayName").size(), 1u);
    // Reads the last function call recorded, so this relies on no other server function being
    // called after CreateCharacter. The name sent is the replacement, not the typed "Hexer".
    const platform::Json& sent = *backend->functionCalls().back().request.functionParameter;
    EXPECT_EQ(sent["name"], "Nina07");
}

TEST_F(CharacterCreatorTest, ARefusedNameComesBackWithTheReasonAndAFailureOffersTryAgain) {
    // A script failure counts as a refusal: the text after "CreateCharacter: " becomes the reason
    // shown, and isDone goes back to false so another name can be typed.
    backend->Answer("CreateCharacter", ScriptedBackend::ScriptFailure("CreateCharacter: that name is taken"));
    Type("Ryu");
    creator->Done();
    question->YesClicked();
    RunSeconds(1);
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(alert->message->text, "That name can't be used: that name is taken");
    EXPECT_FALSE(creator->isDone) << "back to the creator";
    alert->Close();

    // An HTTP failure says nothing against the name, so isDone stays true and the alert offers to
    // repeat the request. Done is pressed without typing again because the field still holds
    // "Ryu".
    backend->Answer("CreateCharacter", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    creator->Done();
    question->YesClicked();
    RunSeconds(1);
    ASSERT_TRUE(alert->IsOpen());
    EXPECT_EQ(alert->message->text, CharacterCreator::CREATION_FAILED_MESSAGE);
    EXPECT_EQ(alert->buttonLabel->text, CharacterCreator::TRY_AGAIN);
    EXPECT_TRUE(creator->isDone);
    // Earlier attempts are in the count already, so the retry is measured against this figure.
    const int sentBefore = CreateCalls();
    // The good answer must be set before the alert closes, since closing it is what sends the
    // request again.
    backend->Answer("CreateCharacter", ScriptedBackend::Reply(platform::Json::object()));
    alert->Close();
    RunSeconds(1);
    EXPECT_EQ(CreateCalls(), sentBefore + 1) << "Try again sends it again";
    EXPECT_EQ(combat->stageSetUps, 1);
}

}  // namespace
