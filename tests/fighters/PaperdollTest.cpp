/*
 * Dresses bodies with equipment, hair and underwear and checks what reaches their renderers and
 * animators: sorting order, visibility, facing, materials, outline copies and animation state.
 * EquipItem is the hub: it puts a piece on or takes a worn one off, and the worn list then decides
 * the layers, what is covered and, on a player, which outfit achievements are raised through a
 * shared event. Start-up work and the destruction of replaced objects need a frame to run, so the
 * tests step frames between making a change and reading such results.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "progression/AchievementHelper.h"
#include "shell/AchievementEvents.h"
#include "tests/fighters/BodyFixture.h"

namespace {

using bodytest::BodyTest;
using Replace = Equipment::ReplaceType;
using Quality = Equipment::Quality;
using Outfit = Player::Achievement;

// The body is made in the constructor and gets its first frame in SetUp, so each test begins with
// a body that has started. A test that needs an unstarted body makes another one and runs no frame
// before using it.
class PaperdollTest : public BodyTest {
protected:
    PaperdollTest() { doll = MakeBody(); }
    void SetUp() override {
        BodyTest::SetUp();
        RunFrames(1);
    }
    // The index is the child's place in the current set: in a two-piece set 0 is the top and 1 the
    // bottom, while in the one-piece standard set 0 is the bottom. The set is looked up on each
    // call, so the result stays right after SetUndies has replaced it.
    engine::SpriteRenderer* Undies(int child) const {
        return doll->undies->transform().GetChild(child)->object().GetComponent<engine::SpriteRenderer>();
    }
    Paperdoll* doll = nullptr;
};

TEST_F(PaperdollTest, WornPiecesSortByWearingOrderAroundTheHair) {
    struct Case {
        const char* what;
        std::vector<bool> overHair;  // in wearing order
        std::vector<int> orders;
    };
    // Regular and over-hair pieces have separate counters, so false, true, false, true gives S +
    // 2, S + 10, S + 3, S + 11. The regular counter does not stop at the hair: the eighth piece
    // gets S + 2 + 7 = S + 9, the hair's own order, and the ninth S + 10.
    const std::vector<Case> cases = {
        {"regular pieces count up from S + 2", {false, false, false}, {S + 2, S + 3, S + 4}},
        {"over-hair pieces count up from S + 10 on their own", {false, true, false, true}, {S + 2, S + 10, S + 3, S + 11}},
        {"the eighth regular piece reaches the hair's order and the ninth goes above it",
         {false, false, false, false, false, false, false, false, false},
         {S + 2, S + 3, S + 4, S + 5, S + 6, S + 7, S + 8, S + 9, S + 10}},
    };
    for (const Case& c : cases) {
        // Equipping a worn piece takes it off, which empties the body for the next case. The loop
        // walks a copy because EquipItem changes doll->equipped while it runs.
        for (const auto& worn : std::vector<engine::Ref<Equipment>>(doll->equipped)) doll->EquipItem(worn.get());
        // The limit is exactly the number of pieces in the case; a smaller one would refuse the
        // last pieces and they would get no order.
        doll->maxEquipped = static_cast<int>(c.overHair.size());
        std::vector<Equipment*> pieces;
        for (bool over : c.overHair) {
            pieces.push_back(over ? OverHair() : Regular());
            doll->EquipItem(pieces.back());
        }
        std::vector<int> orders;
        for (Equipment* p : pieces) orders.push_back(OrderOf(p));
        EXPECT_EQ(orders, c.orders) << c.what;
    }
    EXPECT_EQ(doll->GetHairSortOrder(), S + 9);

    // Taking a piece off closes the gap: the rest move down.
    doll->maxEquipped = 5;
    for (const auto& worn : std::vector<engine::Ref<Equipment>>(doll->equipped)) doll->EquipItem(worn.get());
    Equipment* first = Regular();
    Equipment* second = Regular();
    Equipment* over = OverHair();
    for (Equipment* p : {first, second, over}) doll->EquipItem(p);
    // Takes the first piece off again. The second then moves from S + 3 to S + 2, while the
    // over-hair piece keeps S + 10 because its counter does not depend on the regular pieces.
    doll->EquipItem(first);
    EXPECT_EQ(OrderOf(second), S + 2);
    EXPECT_EQ(OrderOf(over), S + 10);
}

TEST_F(PaperdollTest, HairAndUnderwearTakeTheirLayers) {
    Hair* hair = Hair::SimpleShort();
    doll->SetHair(hair);
    EXPECT_EQ(hair->mainHair->sortingOrder, S + 9);
    EXPECT_EQ(hair->superHair->sortingOrder, S + 9);
    EXPECT_EQ(hair->transform().parent(), &doll->transform());

    doll->SetUndies(2);
    ASSERT_TRUE(doll->undies);
    EXPECT_EQ(doll->undies->name(), "UnderwearSet2");
    EXPECT_EQ(doll->undies->transform().parent(), &doll->equipmentHolder->transform());
    ASSERT_EQ(doll->undies->transform().childCount(), 2);
    const auto* top = doll->undies->transform().GetChild(0)->object().GetComponent<Equipment>();
    const auto* bottom = doll->undies->transform().GetChild(1)->object().GetComponent<Equipment>();
    EXPECT_EQ(top->data.type, EquipmentType::UNDIES_SPORTS_BRA);
    EXPECT_EQ(bottom->data.type, EquipmentType::UNDIES_HIGHRISE_BOTTOM);
    EXPECT_EQ(Undies(0)->sortingOrder, S + 1);
    EXPECT_EQ(Undies(1)->sortingOrder, S + 1);

    // Taken before the swap, since doll->undies points to the new set afterwards. The reference
    // reads as false once its object is destroyed, which happens only after a frame; until then
    // the old set must at least be inactive.
    engine::Ref<engine::Object> old = doll->undies;
    doll->SetUndies(0);
    EXPECT_FALSE(old->activeSelf()) << "the old set goes at once from view";
    RunFrames(1);
    EXPECT_FALSE(old);
    EXPECT_EQ(doll->underwearType, 0);
    ASSERT_EQ(doll->undies->transform().childCount(), 1);
    EXPECT_EQ(doll->undies->transform().GetChild(0)->object().GetComponent<Equipment>()->data.type,
              EquipmentType::UNDIES_STANDARD);
}

TEST_F(PaperdollTest, CoveringPiecesHideTheUnderwearAndHairTheyCover) {
    Hair* hair = Hair::Bob();
    doll->SetHair(hair);
    doll->SetUndies(1);
    struct Case {
        Replace replace;
        bool topShown, bottomShown, hairShown;
    };
    // HAIR is the only kind that hides the hair. OVER_HAIR leaves it shown because such a piece is
    // drawn above it, from S + 10 over the hair's S + 9.
    const std::vector<Case> cases = {
        {Replace::NONE, true, true, true},
        {Replace::UNDERWEAR_TOP, false, true, true},
        {Replace::UNDERWEAR_BOTTOM, true, false, true},
        {Replace::UNDERWEAR_ALL, false, false, true},
        {Replace::HAIR, true, true, false},
        {Replace::OVER_HAIR, true, true, true},
    };
    for (const Case& c : cases) {
        Equipment* piece = MakePiece(static_cast<EquipmentType>(44), c.replace);
        doll->EquipItem(piece);
        EXPECT_EQ(Undies(0)->enabled(), c.topShown) << static_cast<int>(c.replace);
        EXPECT_EQ(Undies(1)->enabled(), c.bottomShown) << static_cast<int>(c.replace);
        EXPECT_EQ(hair->mainHair->enabled(), c.hairShown) << static_cast<int>(c.replace);
        EXPECT_EQ(hair->IsHidden(), !c.hairShown);
        // Taking the piece off also resets the body, so each row starts with nothing covered.
        doll->EquipItem(piece);
        EXPECT_TRUE(Undies(0)->enabled() && Undies(1)->enabled()) << "taking it off shows them again";
        EXPECT_TRUE(hair->mainHair->enabled());
    }

    // The standard set has one piece, its bottom: a top cover leaves it.
    doll->SetUndies(0);
    doll->EquipItem(MakePiece(static_cast<EquipmentType>(44), Replace::UNDERWEAR_TOP));
    // Child 0 was the top in set 1 but is the bottom here, so this fails if covering goes by a
    // child's position rather than by what the piece is.
    EXPECT_TRUE(Undies(0)->enabled());
}

TEST_F(PaperdollTest, EquipItemTogglesAndAFullBodyTakesNothingMore) {
    // The body is turned before anything is worn, so a piece can get its x scale of -1 only from
    // being put on.
    doll->Sprite->transform().SetLocalScale({-1, 1, 1});
    doll->maxEquipped = 2;
    Equipment* a = Regular();
    Equipment* b = Regular();
    Equipment* c = Regular();
    doll->EquipItem(a);
    EXPECT_EQ(a->transform().parent(), &doll->equipmentHolder->transform());
    EXPECT_EQ(a->transform().localScale().x, -1) << "a piece put on faces the body's way";
    doll->EquipItem(b);
    EXPECT_FALSE(doll->CanEquipItem(c));
    // A refused piece must be left untouched: not listed, and with no parent.
    doll->EquipItem(c);
    EXPECT_FALSE(doll->IsEquipped(c));
    EXPECT_EQ(c->transform().parent(), nullptr);
    ASSERT_EQ(doll->equipped.size(), 2u);

    // Moved off the origin so that the reset of its position on removal can be seen.
    a->transform().SetLocalPosition({3, 4, 0});
    doll->EquipItem(a);
    EXPECT_FALSE(doll->IsEquipped(a)) << "a worn piece comes off even when the body is full";
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(a->transform().position(), (engine::Vec3{0, 0, 0}));
    EXPECT_TRUE(doll->CanEquipItem(c));
    ASSERT_EQ(doll->equipped.size(), 1u);
    EXPECT_EQ(doll->equipped[0].get(), b);

    // A destroyed worn piece holds no slot.
    scene.Destroy(&b->object());
    RunFrames(1);
    EXPECT_TRUE(doll->CanEquipItem(c));
    doll->EquipItem(c);
    // The limit is still 2 and c is already on, so this piece fits only if the destroyed b no
    // longer counts.
    doll->EquipItem(a);
    EXPECT_TRUE(doll->IsEquipped(c) && doll->IsEquipped(a));
}

TEST_F(PaperdollTest, UniqueTypesCountEachListedTypeOnce) {
    doll->maxEquipped = 7;
    for (EquipmentType t : {EquipmentType::EARRING, EquipmentType::EARRING, EquipmentType::EYEPATCH,
                            EquipmentType::PIRATE_HAT, EquipmentType::PYJAMA_HAT}) {
        doll->EquipItem(MakePiece(t));
    }
    // The two earrings are one kind and the eyepatch is the other. The pirate hat counts only in
    // the list of hats, and the pyjama hat in neither.
    EXPECT_EQ(doll->GetUniqueTypesEquipped(Paperdoll::PirateClothes()), 2);
    EXPECT_EQ(doll->GetUniqueTypesEquipped(Paperdoll::PirateHats()), 1);
    EXPECT_EQ(doll->GetUniqueTypesEquipped({EquipmentType::SNORKEL}), 0);
}

TEST_F(PaperdollTest, PlayGoesOnWithAStateAlreadyPlayingAndReachesEveryTaggedPart) {
    host.SetFrameStep(0.1);
    Hair* hair = Hair::Afro();
    Equipment* piece = Regular();
    engine::Object* loose = Make("Untagged", &doll->transform());
    auto* untagged = loose->AddComponent<engine::Animator>();
    // It gets the same kind of controller as the body, so it could play the state; only the
    // missing body part tag keeps it out.
    untagged->controller = bodytest::BodyController();
    doll->SetHair(hair);
    doll->EquipItem(piece);

    doll->Play(Animation::WALK);
    EXPECT_EQ(doll->GetCurrentAnim(), Animation::WALK);
    for (engine::Animator* a : {doll->Anim.get(), piece->GetComponent<engine::Animator>(),
                                hair->mainHair->GetComponent<engine::Animator>(),
                                hair->superHair->GetComponent<engine::Animator>()}) {
        EXPECT_TRUE(a->IsInState(Animation::WALK)) << a->object().name();
    }
    EXPECT_TRUE(untagged->currentState().empty()) << "an untagged animator is no body part";

    for (int i = 0; i < 3; ++i) {
        RunFrames(1);
        doll->Play(Animation::WALK);
    }
    // Three frames of 0.1 s read as 0.6, so GetAnimTime does not count in seconds. Had Play
    // restarted the state, the last call in the loop would have put the time back to 0.
    EXPECT_NEAR(doll->GetAnimTime(), 0.6f, 1e-4) << "playing the same state every frame does not restart it";
    EXPECT_TRUE(doll->IsAnimPlaying(Animation::WALK));
    // IsAnimTime asks whether the time has reached the value: 0.6 is past 0.55 but short of 0.65.
    EXPECT_TRUE(doll->IsAnimTime(0.55f));
    EXPECT_FALSE(doll->IsAnimTime(0.65f));
}

TEST_F(PaperdollTest, PlayBuildsTheAnimatorListWhenThereIsNoneYet) {
    // No frame is run for this body, so its list is still empty when Play is called. Play has to
    // fill it first, or the state would reach no animator.
    Paperdoll* fresh = MakeBody("Fresh");
    EXPECT_TRUE(fresh->allAnimators.empty());
    fresh->Play(Animation::IDLE);
    ASSERT_EQ(fresh->allAnimators.size(), 1u);
    EXPECT_TRUE(fresh->allAnimators[0]->IsInState(Animation::IDLE));
}

TEST(PaperdollAnimationNames, ThereAreSeventyOneDistinctNames) {
    // A set drops duplicates, so its size is the number of distinct names. The spellings below are
    // pinned because animator states are found by name, and a changed text would no longer match
    // its state.
    std::set<std::string> names(Animation::All().begin(), Animation::All().end());
    EXPECT_EQ(names.size(), 71u);
    EXPECT_EQ(Animation::ANIMATION_FPS, 12);
    EXPECT_EQ(Animation::ATK_THOUSANDFANGPUNCH6, "Atk_ThousandFangPunch6");
    EXPECT_EQ(Animation::POWER_LANDING, "PowerLanding");
    EXPECT_EQ(Animation::All().back(), "ArmsRight");
}

// Uses a controller that blends from one state into the next. The constructor only makes the body,
// so the test runs the first frame itself.
class BlendingBodyTest : public BodyTest {
protected:
    BlendingBodyTest() { doll = MakeBody("Body", bodytest::BodyController(0.3f)); }
    Paperdoll* doll = nullptr;
};

TEST_F(BlendingBodyTest, IsAnimTimeStaysFalseWhileBlendingIntoTheState) {
    host.SetFrameStep(0.1);
    RunFrames(1);
    doll->Play(Animation::IDLE);
    RunFrames(1);
    doll->Play(Animation::ATK_PUNCH1);
    // Two steps of 0.1 s leave the blend still running; after the two further steps below it is
    // over. In between, the new state already counts as playing and its time is well past 0.1, so
    // only the blend can keep IsAnimTime false.
    RunFrames(2);
    EXPECT_TRUE(doll->IsAnimPlaying(Animation::ATK_PUNCH1));
    EXPECT_GE(doll->GetAnimTime(), 0.39f);
    EXPECT_FALSE(doll->IsAnimTime(0.1f)) << "still blending";
    RunFrames(2);
    EXPECT_TRUE(doll->IsAnimTime(0.1f));
    // Set directly instead of through Play, so the animator stays in the punch while the intended
    // state differs. Even a time of 0, which any running state has reached, must then give false.
    doll->intendedAnimation = Animation::IDLE;
    EXPECT_FALSE(doll->IsAnimTime(0)) << "the main animator must be in the intended state";
}

TEST_F(PaperdollTest, FacingTurnsOnlyTopLevelAnimatedParts) {
    Equipment* piece = Regular();
    engine::Object* nested = Tag(Make("Nested", &piece->transform()));
    nested->AddComponent<engine::SpriteRenderer>();
    nested->AddComponent<engine::Animator>()->controller = bodytest::BodyController();
    // A scale unlike that of the other parts shows any interference: turning this part, or
    // resetting it to 1, would change it. Its parent's scale already mirrors it, so a turn of its
    // own would cancel that.
    nested->transform().SetLocalScale({2, 2, 1});
    Hair* hair = Hair::Dreads();
    doll->SetHair(hair);
    doll->EquipItem(piece);

    doll->FaceLeft();
    EXPECT_FALSE(doll->IsFacingRight());
    EXPECT_EQ(doll->Sprite->transform().localScale(), (engine::Vec3{-1, 1, 1}));
    EXPECT_EQ(piece->transform().localScale(), (engine::Vec3{-1, 1, 1}));
    EXPECT_EQ(hair->mainHair->transform().localScale(), (engine::Vec3{-1, 1, 1})) << "the hair object carries no animator";
    EXPECT_EQ(nested->transform().localScale(), (engine::Vec3{2, 2, 1})) << "a nested part follows its parent";
    // Only the parts turn. If the body's own transform were mirrored too, each part would be
    // flipped twice and look unturned.
    EXPECT_EQ(doll->transform().localScale(), (engine::Vec3{1, 1, 1}));
    doll->FaceRight();
    EXPECT_TRUE(doll->IsFacingRight());
    EXPECT_EQ(piece->transform().localScale(), (engine::Vec3{1, 1, 1}));
}

TEST_F(PaperdollTest, TheFrameNumberEndsTheSpriteName) {
    // The number is the whole text after the last underscore, or the whole name if there is none:
    // "Body_Spritesheet_0_61" gives 61 and "0" gives 0. An empty tail, a letter, a sign, a blank
    // or a value too large for an int gives -1, which leaves 0 free as a real frame number.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Body_Spritesheet_0_61", 61}, {"Hair_Bob_7", 7}, {"0", 0},     {"Idle", -1},
        {"Frame_", -1},                {"Frame_12a", -1}, {"Frame_-3", -1}, {"Frame_ 4", -1},
        {"Frame_99999999999", -1},
    };
    for (const auto& [name, number] : cases) {
        doll->Sprite->sprite = engine::MakeSprite(name);
        EXPECT_EQ(doll->GetCurrentFrameNumber(), number) << name;
    }
    doll->Sprite->sprite = nullptr;
    EXPECT_EQ(doll->GetCurrentFrameNumber(), -1);

    // The animator names the frames it shows.
    auto controller = std::make_shared<engine::AnimatorController>();
    // Two frames share a 0.4 s clip, so each shows for 0.2 s. After two steps of 0.1 s the second
    // frame is on; after three more the clip is at 0.5 s, which is 0.1 s into its next round and
    // on the first frame again.
    controller->states.push_back({"Idle", 0.4f, true, {engine::MakeSprite("Body_4"), engine::MakeSprite("Body_5")}});
    doll->Anim->controller = controller;
    host.SetFrameStep(0.1);
    doll->Anim->Play("Idle");
    EXPECT_EQ(doll->GetCurrentFrameNumber(), 4);
    RunFrames(2);
    EXPECT_EQ(doll->GetCurrentFrameNumber(), 5);
    RunFrames(3);
    EXPECT_EQ(doll->GetCurrentFrameNumber(), 4) << "the clip loops";
}

TEST_F(PaperdollTest, AWhiteBodyStartsWithTheDefaultSkin) {
    Paperdoll* white = MakeBody("White");
    Paperdoll* tanned = MakeBody("Tanned");
    // The colour is set before the first frame, when the body decides about its skin, and the
    // sprite is therefore looked up by name. White is what marks a body as having no skin colour
    // yet, so this one keeps its own.
    tanned->object().transform().Find("Sprite")->object().GetComponent<engine::SpriteRenderer>()->color = {0.5f, 0.4f, 0.3f, 1};
    RunFrames(1);
    EXPECT_EQ(engine::Color32::FromColor(white->Sprite->color), (engine::Color32{255, 185, 124, 255}));
    EXPECT_EQ(tanned->Sprite->color, (engine::Color{0.5f, 0.4f, 0.3f, 1}));
    EXPECT_EQ(white->Anim.get(), white->Sprite->GetComponent<engine::Animator>());
    EXPECT_EQ(white->equipmentHolder->name(), "Equipment");
    EXPECT_EQ(white->desiredMaterial, registry->materialSpriteLit);
}

TEST_F(PaperdollTest, SettingTheSameHairAgainKeepsIt) {
    Hair* hair = Hair::Mohawk();
    doll->SetHair(hair);
    // Spoils the order so that the second SetHair is seen to apply it again. The frame after that
    // call would carry out a destruction, which shows that the same hair was not thrown away as a
    // replaced one.
    hair->SetSortOrder(0);
    doll->SetHair(hair);
    RunFrames(1);
    ASSERT_TRUE(doll->hair);
    EXPECT_EQ(doll->hair.get(), hair);
    EXPECT_EQ(hair->mainHair->sortingOrder, S + 9);

    Hair* next = Hair::Manbun();
    engine::Ref<Hair> old(hair);
    doll->SetHair(next);
    EXPECT_FALSE(hair->object().activeSelf());
    RunFrames(1);
    EXPECT_FALSE(old);
    EXPECT_EQ(doll->hair.get(), next);
}

TEST_F(PaperdollTest, OutlinesCopyEveryShownBodyPartInvisiblyBelowTheBody) {
    Equipment* piece = Regular();
    // This child has a renderer but no body part tag, so it must appear neither as a copy of its
    // own nor inside the copy of the piece.
    Make("Detail", &piece->transform())->AddComponent<engine::SpriteRenderer>();
    doll->EquipItem(piece);
    Hair* hair = Hair::Swept();
    doll->SetHair(hair);  // its super hair is off: no copy of it

    ASSERT_TRUE(doll->outlinesHolder);
    engine::Transform& holder = doll->outlinesHolder->transform();
    EXPECT_EQ(holder.parent(), &doll->transform());
    std::vector<std::string> copies;
    for (engine::Transform* copy : holder.children()) {
        copies.push_back(copy->object().name());
        auto* r = copy->object().GetComponent<engine::SpriteRenderer>();
        EXPECT_EQ(r->sortingOrder, S - 1);
        EXPECT_EQ(r->sharedMaterial, doll->powerUpOutlineMaterial);
        EXPECT_EQ(r->color, engine::Color::Clear());
        EXPECT_EQ(copy->object().tag(), Paperdoll::BODY_PART_TAG);
        // Destruction waits for the end of the frame and none has run since the copies were made,
        // so a child already marked for destruction is accepted as gone.
        EXPECT_TRUE(copy->object().IsBeingDestroyed() || copy->childCount() == 0 ||
                    copy->GetChild(0)->object().IsBeingDestroyed())
            << "a copy keeps no children";
    }
    EXPECT_EQ(copies, (std::vector<std::string>{"Sprite", piece->object().name(), "Base"}));
    // The material is the body's own because brightness is written into its colour; with the
    // registry's material, a change on one body would show on each one using it.
    ASSERT_NE(doll->powerUpOutlineMaterial, registry->materialPowerUpOutline) << "each body has its own";
    EXPECT_EQ(doll->powerUpOutlineMaterial->GetColor("_Color"), (engine::Color{1, 1, 1, 0}));
    EXPECT_EQ(registry->materialPowerUpOutline->GetColor("_Color"), engine::Color::Black());
    EXPECT_EQ(doll->allAnimators.size(), 3u + 4u) << "sprite, piece, two hair parts and the three copies";

    doll->SetWhiteOutlineBrightness(0.5f);
    // Brightness becomes the alpha of a white colour: 0.5 * 255 = 127.5 rounds to 128. A value
    // above 1 is held at 1, as the call with 3 shows.
    EXPECT_EQ(engine::Color32::FromColor(*doll->powerUpOutlineMaterial->GetColor("_Color")),
              (engine::Color32{255, 255, 255, 128}));
    doll->SetWhiteOutlineBrightness(3);
    EXPECT_EQ(doll->powerUpOutlineMaterial->GetColor("_Color")->a, 1);

    // Rebuilding leaves one holder; the old copies are not copied again.
    engine::Ref<engine::Object> old = doll->outlinesHolder;
    // The old holder lives until the frame ends and its copies carry the body part tag, so a
    // rebuild that took in each tagged renderer would make six copies instead of three.
    doll->RecreateOutlines();
    EXPECT_EQ(doll->outlinesHolder->transform().childCount(), 3);
    RunFrames(1);
    EXPECT_FALSE(old);
}

TEST_F(PaperdollTest, BodiesOtherThanThePlayersTakeTheirOwnLitMaterial) {
    auto own = std::make_shared<engine::Material>("enemy lit", "Sprites/Lit");
    Paperdoll* enemy = MakeBody("Enemy");
    // Set before the first frame, because starting up is what hands the material to the parts.
    enemy->desiredMaterial = own;
    engine::Object* plain = Tag(Make("Default part", &enemy->transform()));
    auto* plainRenderer = plain->AddComponent<engine::SpriteRenderer>();
    plainRenderer->sharedMaterial = std::make_shared<engine::Material>("another default", "Sprites/Default");
    plain->AddComponent<engine::Animator>()->controller = bodytest::BodyController();
    RunFrames(1);
    EXPECT_EQ(enemy->Sprite->sharedMaterial, own);
    EXPECT_EQ(plainRenderer->sharedMaterial, own) << "the default shader counts, whichever material carries it";
    EXPECT_EQ(enemy->Sprite->maskInteraction, engine::SpriteRenderer::MaskInteraction::VISIBLE_OUTSIDE_MASK);

    auto flash = std::make_shared<engine::Material>("flash", "Flash");
    // Put back to a registry material first: SwitchMaterial replaces only those, so with its own
    // material the sprite would be passed over just as the other part is.
    enemy->Sprite->sharedMaterial = registry->materialSpriteDefault;
    enemy->SwitchMaterial(flash);
    EXPECT_EQ(enemy->desiredMaterial, flash);
    EXPECT_EQ(enemy->Sprite->sharedMaterial, flash);
    EXPECT_EQ(plainRenderer->sharedMaterial, own) << "only the registry's two materials are switched";
}

TEST_F(PaperdollTest, MouthAndEyesOpenAndCloseWhenTheBodyHasThem) {
    doll->CloseMouth();  // none yet: nothing happens
    doll->mouth = Make("Mouth", &doll->transform())->AddComponent<engine::SpriteRenderer>();
    doll->eyes = Make("Eyes", &doll->transform())->AddComponent<engine::SpriteRenderer>();
    doll->CloseMouth();
    doll->CloseEyes();
    EXPECT_FALSE(doll->mouth->enabled());
    EXPECT_FALSE(doll->eyes->enabled());
    doll->OpenMouth();
    doll->OpenEyes();
    EXPECT_TRUE(doll->mouth->enabled() && doll->eyes->enabled());
}

// ===== Outfit achievements =========================================================================

class OutfitTest : public BodyTest {
protected:
    OutfitTest() {
        player = MakeBody<Player>("Player");
        // More than the eight pieces of the longest case, so no piece is refused for lack of room.
        player->maxEquipped = 9;
    }
    void SetUp() override {
        BodyTest::SetUp();
        RunFrames(1);
        // The event belongs to no single body and passes only the achievement, so this list
        // gathers what any body raises.
        AchievementEvents::onEarned.Add([this](Outfit a) { earned.push_back(a); });
    }
    // The defaults describe a piece that covers nothing and is of basic quality, so it can count
    // only towards the number of worn pieces. A case names just the fields it depends on.
    struct Spec {
        EquipmentType type = static_cast<EquipmentType>(44);
        Replace replace = Replace::NONE;
        Quality quality = Quality::BASIC;
        const char* asset = "Armour_Gi";
    };
    Equipment* Piece(const Spec& s) { return MakePiece(s.type, s.replace, s.quality, s.asset); }

    Player* player = nullptr;
    std::vector<Outfit> earned;
};

TEST_F(OutfitTest, ThePieceThatCompletesAnOutfitEarnsItsAchievement) {
    const Spec hat{static_cast<EquipmentType>(55), Replace::HAIR};
    const Spec pants{static_cast<EquipmentType>(8), Replace::NONE, Quality::BASIC, "Pants_Long"};
    const Spec undies{EquipmentType::UNDIES_STANDARD, Replace::UNDERWEAR_BOTTOM, Quality::BASIC, "Pants_Undies"};
    const Spec plain{};
    const Spec elite{static_cast<EquipmentType>(44), Replace::NONE, Quality::ELITE};
    const Spec royal{static_cast<EquipmentType>(44), Replace::NONE, Quality::ROYAL};
    const Spec earring{EquipmentType::EARRING, Replace::OVER_HAIR};
    const Spec eyepatch{EquipmentType::EYEPATCH};
    const Spec pirateHat{EquipmentType::PIRATE_HAT, Replace::HAIR};
    const Spec pyjamaHat{EquipmentType::PYJAMA_HAT, Replace::HAIR};
    const Spec pyjamaTop{EquipmentType::PYJAMA_SHIRT};
    const Spec pyjamaPants{EquipmentType::PYJAMA_PANTS};
    const Spec slippers{EquipmentType::PYJAMA_SHOES};
    struct Case {
        const char* what;
        std::vector<Spec> before;
        Spec added;
        std::set<Player::Achievement> attained;
        // Compared as a list, so the order in which one EquipItem call raises its achievements is
        // part of what is checked.
        std::vector<Outfit> expected;
    };
    // One added piece can meet several rules. The third royal is also a further piece better than
    // basic, but the weighted achievement is already attained and stays silent; ROYAL_GEAR is not,
    // so it is raised again along with LOTS_OF_ROYALS. SEVEN_SLOTS needs exactly seven pieces, and
    // outfits count kinds: a hat, two equal tops and pants are three pyjama kinds, not four.
    const std::vector<Case> cases = {
        {"a fourth hat", {hat, hat, hat}, hat, {}, {Outfit::FOUR_HATS}},
        {"a third hat is not enough", {hat, hat}, hat, {}, {}},
        {"undies over pants", {pants}, undies, {}, {Outfit::UNDIES_OUTSIDE}},
        {"pants over undies earn nothing: the undies must come last", {undies}, pants, {}, {}},
        {"the seventh piece", {plain, plain, plain, plain, plain, plain}, plain, {}, {Outfit::SEVEN_SLOTS}},
        {"an eighth piece is past seven", {plain, plain, plain, plain, plain, plain, plain}, plain, {}, {}},
        {"a second piece better than basic", {elite}, elite, {}, {Outfit::WEIGHTED_GEAR}},
        {"already weighted", {elite}, elite, {static_cast<Player::Achievement>(15)}, {}},
        {"a basic piece beside one better piece", {elite}, plain, {}, {}},
        {"a royal piece", {}, royal, {}, {Outfit::ROYAL_GEAR}},
        {"a second royal is still one short of lots, but is weighted",
         {royal},
         royal,
         {},
         {Outfit::WEIGHTED_GEAR, Outfit::ROYAL_GEAR}},
        {"a third royal",
         {royal, royal},
         royal,
         {static_cast<Player::Achievement>(15)},
         {Outfit::ROYAL_GEAR, Outfit::LOTS_OF_ROYALS}},
        {"a seventh royal",
         {royal, royal, royal, royal, royal, royal},
         royal,
         {static_cast<Player::Achievement>(15)},
         {Outfit::SEVEN_SLOTS, Outfit::ROYAL_GEAR, Outfit::LOTS_OF_ROYALS, Outfit::ALL_ROYALS}},
        {"two pirate clothes and a pirate hat", {earring, pirateHat}, eyepatch, {}, {Outfit::PIRATE}},
        {"the hat last", {earring, eyepatch}, pirateHat, {}, {Outfit::PIRATE}},
        {"two of the same pirate clothes are one kind", {earring, pirateHat}, earring, {}, {}},
        {"already a pirate", {earring, pirateHat}, eyepatch, {static_cast<Player::Achievement>(14)}, {}},
        {"the four pyjamas", {pyjamaHat, pyjamaTop, pyjamaPants}, slippers, {}, {Outfit::VERY_COMFY}},
        {"three pyjamas", {pyjamaHat, pyjamaTop, pyjamaTop}, pyjamaPants, {}, {}},
    };
    for (const Case& c : cases) {
        for (const auto& worn : std::vector<engine::Ref<Equipment>>(player->equipped)) player->EquipItem(worn.get());
        // Raising an achievement does not add it here: the player keeps the set given by the case,
        // which is why a second royal piece raises ROYAL_GEAR once more.
        player->achievements.attained = c.attained;
        for (const Spec& s : c.before) player->EquipItem(Piece(s));
        // The pieces put on beforehand may earn something themselves, as a first royal does, so
        // only what the added piece raises is kept.
        earned.clear();
        player->EquipItem(Piece(c.added));
        EXPECT_EQ(earned, c.expected) << c.what;
    }
}

TEST_F(OutfitTest, OnlyThePlayerEarnsOutfitsAndTakingOffEarnsNothing) {
    Paperdoll* preview = MakeBody("Preview");
    preview->maxEquipped = 9;
    RunFrames(1);
    // Four such hats earn FOUR_HATS on the player, so the empty list comes from the body being no
    // player and not from the outfit.
    for (int i = 0; i < 4; ++i) preview->EquipItem(Piece({static_cast<EquipmentType>(55), Replace::HAIR}));
    EXPECT_TRUE(earned.empty());

    Equipment* royal = Piece({static_cast<EquipmentType>(44), Replace::NONE, Quality::ROYAL});
    player->EquipItem(royal);
    // Drops what putting the royal piece on has earned, so that the next call, which takes it off,
    // is judged alone.
    earned.clear();
    player->EquipItem(royal);
    EXPECT_TRUE(earned.empty());
}

TEST_F(OutfitTest, TheAchievementTrackerQueuesWhatTheOutfitEarns) {
    // No frame runs between adding the tracker and equipping, so it must be listening as soon as
    // it is added.
    auto* tracker = Make("Achievements")->AddComponent<AchievementHelper>();
    player->EquipItem(Piece({static_cast<EquipmentType>(44), Replace::NONE, Quality::ROYAL}));
    ASSERT_EQ(tracker->waitingToSend.size(), 1u);
    EXPECT_EQ(static_cast<int>(*tracker->waitingToSend.begin()), 16);
}

}  // namespace
