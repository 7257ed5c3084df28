// The rubble at a powering-up fighter's feet: nothing rises in the first 1.6 s or at speed 0, the
// pieces rise to their hover and jiggle there, all fall once the power-up stops, land and vanish,
// and the container ends 15 s after the last rise.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/Random.h"
#include "engine/Ref.h"
#include "statemachine/RubbleContainer.h"
#include "statemachine/RubblePiece.h"
#include "tests/statemachine/PowerUpTestFighters.h"

namespace poweruptest {
namespace {

// A fighter that powers up while told to.
class Riser : public engine::Component {
public:
    bool poweringUp = true;
    bool IsPoweringUp() const { return poweringUp; }
};

class RubbleTest : public PowerUpTest {
protected:
    RubbleTest() {
        engine::Random::Seed(7);
        riser = Make("Riser")->AddComponent<Riser>();
        riser->transform().SetPosition({100, 50, 0});
    }
    RubbleContainer* Create(float speed) {
        RubbleContainer* made = RubbleContainer::Create(*riser);
        made->speedMulti = speed;
        container = engine::Ref<RubbleContainer>(made);
        RunFrames(1);  // the container and its pieces start
        for (RubblePiece* piece : made->object().GetComponentsInChildren<RubblePiece>()) pieces.emplace_back(piece);
        return made;
    }
    static float Y(const RubblePiece& piece) { return piece.transform().position().y; }
    int Alive() const {
        return static_cast<int>(std::count_if(pieces.begin(), pieces.end(), [](const auto& p) { return bool(p); }));
    }
    // Runs for the seconds given, noting the highest any piece stood above its ground.
    float HighestRiseOver(double seconds) {
        float highest = 0;
        const double until = engine::Time::time() + seconds;
        while (engine::Time::time() < until) {
            RunFrames(1);
            for (const auto& p : pieces) {
                if (p) highest = std::max(highest, Y(*p) - p->groundY);
            }
        }
        return highest;
    }

    Riser* riser = nullptr;
    engine::Ref<RubbleContainer> container;
    std::vector<engine::Ref<RubblePiece>> pieces;
};

TEST_F(RubbleTest, TheRubbleSitsBelowAndBesideTheFighterWithItsPiecesGrounded) {
    RubbleContainer* made = Create(40);
    EXPECT_EQ(made->transform().position(), (engine::Vec3{100 + 14.59f, 50 - 14.59f, 0}));
    ASSERT_EQ(pieces.size(), static_cast<std::size_t>(PIECES));
    for (const auto& p : pieces) {
        EXPECT_EQ(p->state, RubblePiece::State::GROUNDED);
        EXPECT_FLOAT_EQ(p->groundY, 50 - 14.59f);
        EXPECT_GE(p->topY - p->groundY, 50);
        EXPECT_LT(p->topY - p->groundY, 85);
        EXPECT_TRUE(p->isVibrating);
    }
}

TEST_F(RubbleTest, AStopWithinTheFirst1_6SecondsLetsNothingRiseAndThePiecesVanish) {
    Create(40);
    EXPECT_EQ(HighestRiseOver(1.2), 0);
    riser->poweringUp = false;
    EXPECT_EQ(HighestRiseOver(1.2), 0);
    EXPECT_EQ(Alive(), 0);
    // The empty container waits out its 15 s from the start.
    ASSERT_TRUE(container);
    RunSeconds(12.4);
    EXPECT_TRUE(container);
    RunSeconds(0.4);
    EXPECT_FALSE(container);
}

TEST_F(RubbleTest, AtSpeedZeroThePiecesJiggleOnTheGroundUntilTheContainerEnds) {
    Create(0);
    std::vector<std::set<float>> spots(pieces.size());
    const double until = engine::Time::time() + 10;
    while (engine::Time::time() < until) {
        RunFrames(1);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_FLOAT_EQ(Y(*pieces[i]), pieces[i]->groundY);
            spots[i].insert(pieces[i]->transform().localPosition().x);
        }
    }
    for (std::size_t i = 0; i < spots.size(); ++i) {
        // Two spots 1 apart, half a step either side of where the piece was placed.
        ASSERT_EQ(spots[i].size(), 2u);
        EXPECT_FLOAT_EQ(*spots[i].rbegin() - *spots[i].begin(), 1);
        EXPECT_FLOAT_EQ(*spots[i].begin(), static_cast<float>(4 * i) - 0.5f);
    }
    // Never told to rise, the container lasts 15 s from its start, powering up or not.
    RunSeconds(5.1);
    EXPECT_FALSE(container);
}

TEST_F(RubbleTest, PiecesRiseToTheirHoverAndFallBackOnceThePowerUpStops) {
    Create(40);
    EXPECT_EQ(HighestRiseOver(1.5), 0);
    RunSeconds(4);
    for (const auto& p : pieces) {
        EXPECT_EQ(p->state, RubblePiece::State::TOP);
        EXPECT_GE(Y(*p), p->topY);
        EXPECT_LT(Y(*p), p->topY + 1);
        EXPECT_FLOAT_EQ(p->riseSpeedMulti, 40);
        EXPECT_TRUE(p->isVibrating);
        // Told again, a hovering piece stays where it is.
        const float y = Y(*p);
        p->Rise();
        EXPECT_EQ(p->state, RubblePiece::State::TOP);
        EXPECT_EQ(Y(*p), y);
    }

    riser->poweringUp = false;
    RunFrames(1);
    const float lastRise = container->lastRise;
    EXPECT_TRUE(container->hasFallen);
    for (const auto& p : pieces) EXPECT_EQ(p->state, RubblePiece::State::FALLING);
    // From at most 85 up, at 30 to 45 units per second per second and after a wait of up to 0.5 s,
    // every piece is down within 3 s.
    std::vector<bool> landed(pieces.size(), false);
    while (std::count(landed.begin(), landed.end(), true) < PIECES && Now() < lastRise + 4) {
        RunFrames(1);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            RubblePiece* p = pieces[i].get();
            if (landed[i] || !p || !p->hasFallen) continue;
            landed[i] = true;
            EXPECT_EQ(p->state, RubblePiece::State::GROUNDED);
            EXPECT_LE(Y(*p), p->groundY);
            EXPECT_GT(Y(*p), p->groundY - 2);
        }
    }
    ASSERT_EQ(std::count(landed.begin(), landed.end(), true), PIECES);
    RunSeconds(0.55);
    EXPECT_EQ(Alive(), 0);

    while (Now() <= lastRise + 14.9f) RunFrames(1);
    EXPECT_TRUE(container);
    RunSeconds(0.2);
    EXPECT_FALSE(container);
}

TEST_F(RubbleTest, APieceStoppedMidRiseFallsFromWhereItIs) {
    Create(40);
    // After 1.6 s plus the longest start delay, every piece is on its way up but none at the top.
    RunSeconds(2.4);
    std::vector<float> heights;
    for (const auto& p : pieces) {
        ASSERT_EQ(p->state, RubblePiece::State::RISING);
        ASSERT_GT(Y(*p), p->groundY);
        heights.push_back(Y(*p));
    }
    riser->poweringUp = false;
    RunFrames(1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i]->state, RubblePiece::State::FALLING);
        EXPECT_LE(Y(*pieces[i]), heights[i] + 40.0f / 60 * 1.2f);
    }
    RunSeconds(3);
    EXPECT_EQ(Alive(), 0);
}

TEST_F(RubbleTest, AFighterThatIsGoneCountsAsNoLongerPoweringUp) {
    Create(40);
    scene.Destroy(&riser->object());
    RunFrames(2);
    EXPECT_TRUE(container->hasFallen);
}

}  // namespace
}  // namespace poweruptest
