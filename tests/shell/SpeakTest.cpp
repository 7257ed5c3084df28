/*
 * Runs speech bubbles frame by frame on a simulated clock and checks how they type, blip, react to
 * skips and trigger words, and remove themselves. The fixture supplies a voice with four talk
 * clips, a bubble template and a speaker; Bubble() makes a bubble from these and routes its mouth
 * callback into blips. A test then hands it a message with InstantSpeak, runs frames, and reads
 * Shown(), blips or doneTime. A bubble can be destroyed while frames run, so tests ask the bubble
 * reference, not the raw pointer, whether it still exists.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/RichText.h"
#include "shell/Speak.h"
#include "kit/VoiceManager.h"
#include "tests/shell/ShellFixture.h"

namespace {

using engine::KeyCode;
using VT = VoiceManager::VoiceType;

// A fighter who is not the player.
class Npc : public Character {};

// Stands in for the player where a test needs him struggling.
class StrugglingPlayer : public ShellPlayer {
public:
    // Public so that a test can flip it between two calls of Skip() and change nothing else about
    // the player.
    bool struggling = true;
    std::string PlayerName() const override { return "Kai"; }
    bool IsPlayerStruggling() const override { return struggling; }
    // Stays false so that a refused skip can come from the struggle and not from a pause.
    bool IsPlayerPaused() const override { return false; }
    void PlayIdleAnimation() override {}
    void SetControlScheme(ControlScheme) override {}
    engine::Component* PlayerComponent() override { return nullptr; }
    void PausePlayer(bool) override {}
    void UnpausePlayer() override {}
    void FacePlayerRight() override {}
    void FacePlayerLeft() override {}
    void RefreshPlayerLooks() override {}
    void PlayPlayerSound(const engine::AudioClipPtr&, float, float) override {}
};

class SpeakTest : public shelltest::ShellTest {
protected:
    SpeakTest() {
        voices = Make("Voices")->AddComponent<VoiceManager>();
        for (int i = 0; i < 4; ++i) {
            // Short enough that the next letter may always blip; the lengths tell the clips apart.
            voices->senseiVoice.talk.variants.push_back(engine::MakeAudioClip("talk" + std::to_string(i), 0.01f + 0.001f * i));
        }
        // Template for the bubbles that Speak::Instantiate makes, with the fields the tests read
        // already wired. The renderer starts on the left sprite, so a bubble made for the other
        // side has to swap it.
        prefabs->speak = [](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* root = scene.CreateObject("Speech bubble", parent);
            auto* speak = root->AddComponent<Speak>();
            speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
            speak->fromLeftSprite = engine::MakeSprite("from left");
            speak->fromRightSprite = engine::MakeSprite("from right");
            speak->bubbleSpriteRenderer->sprite = speak->fromLeftSprite;
            speak->audioSource = root->AddComponent<engine::AudioSource>();
            speak->text = scene.CreateObject("Text", &root->transform())->AddComponent<engine::Text>();
            return root;
        };
        npcObject = Make("Sensei");
        npcObject->transform().SetPosition({10, 2, 0});
        npc = npcObject->AddComponent<Npc>();
    }

    // Points bubble at the newest Speak, so Shown() reads that one even while an older bubble is
    // still in the scene. The callback captures the fixture and records the length in seconds of
    // each blip; a test that needs its own mouthOpenAction must set it after this call.
    Speak* Bubble() {
        Speak* s = Speak::Instantiate(*npc);
        bubble = s;
        s->mouthOpenAction = [this](float seconds) { blips.push_back(seconds); };
        return s;
    }
    // The placeholder avoids reading through an empty reference and equals none of the texts the
    // tests expect.
    std::string Shown() const { return bubble ? bubble->text->text : "<gone>"; }
    // The key is down and up again before the frame runs, so the press has to be remembered until
    // that frame. Each call therefore counts as one separate skip and costs one frame.
    void PressSkip() {
        engine::Input::PressKey(KeyCode::SPACE);
        engine::Input::ReleaseKey(KeyCode::SPACE);
        RunFrames(1);
    }

    VoiceManager* voices = nullptr;
    engine::Object* npcObject = nullptr;
    Npc* npc = nullptr;
    // Turns false once the Speak is destroyed, which the raw pointers returned by Bubble() cannot
    // show.
    engine::Ref<Speak> bubble;
    std::vector<float> blips;
};

TEST_F(SpeakTest, ABubbleSitsBesideItsSpeakerAndFollowsHimSideways) {
    Speak* left = Bubble();
    // The speaker stands at (10, 2), so the offset is 39.2 sideways and 18.6 up. On the other side
    // the sideways part changes sign: 10 - 39.2 = -29.2.
    EXPECT_EQ(left->transform().position(), (engine::Vec3{49.2f, 20.6f, 0}));
    EXPECT_EQ(left->source(), npc);
    Speak* right = Speak::Instantiate(*npc, false);
    EXPECT_EQ(right->transform().position(), (engine::Vec3{-29.2f, 20.6f, 0}));
    EXPECT_EQ(right->bubbleSpriteRenderer->sprite->name, "from right");
    left->InstantSpeak("Hello", false, VT::NONE);
    // Speaking raises the bubble by 5, from 20.6 to 25.6.
    EXPECT_FLOAT_EQ(left->transform().position().y, 25.6f) << "lifted once";
    RunFrames(2);
    // Both coordinates change, but only x may be followed: 20 + 39.2 = 59.2, while y stays near
    // 25.6. The tolerance on y leaves room for the bubble's floating of up to MAX_FLOAT.
    npcObject->transform().SetPosition({20, 50, 0});
    RunFrames(3);
    EXPECT_NEAR(left->transform().position().x, 59.2f, 1e-3);
    EXPECT_NEAR(left->transform().position().y, 25.6f, Speak::MAX_FLOAT + 0.01f) << "keeps its own height";
}

TEST_F(SpeakTest, LettersComeOneAFrameAtMostAndMoreThanFiftyMillisecondsApart) {
    // A letter needs more than 0.05 s since the last one. At 1/60 s three frames make just 0.05 s,
    // so it takes four: 60 / 4 = 15. At 0.1 s each frame is long enough, but still gives one
    // letter, not two. At 0.04 s every second frame types, beginning with the first: frames 1, 3,
    // ... 25 make 13.
    const struct {
        double frameStep;
        int frames;
        int letters;
    } cases[] = {{1.0 / 60, 60, 15}, {0.1, 10, 10}, {0.04, 25, 13}};
    for (const auto& c : cases) {
        host.SetFrameStep(c.frameStep);
        Speak* s = Bubble();
        s->InstantSpeak("abcdefghijklmnopqrstuvwxyz0123456789", true, VT::NONE);
        RunFrames(c.frames);
        EXPECT_EQ(s->letterIndex, c.letters) << c.frameStep;
        EXPECT_EQ(Shown(), std::string("abcdefghijklmnopqrstuvwxyz0123456789").substr(0, c.letters));
        // Destroyed before the next case, with a frame for the removal to happen, so that no
        // earlier bubble is still typing.
        scene.Destroy(&s->object());
        RunFrames(1);
    }
    host.SetFrameStep(1.0 / 60);
    engine::Time::SetTimeScale(0);
    Speak* frozen = Bubble();
    frozen->InstantSpeak("abc", true, VT::NONE);
    RunFrames(30);
    EXPECT_EQ(Shown(), "a") << "the first letter is due at once; after it typing stands still with the clock";
    // The time scale is set through a static call and not on this fixture's host, so it is put
    // back before the test ends.
    engine::Time::SetTimeScale(1);
}

TEST_F(SpeakTest, TheMessageStaysItsTimeAfterTheLastLetterThenTheBubbleGoes) {
    Speak* s = Bubble();
    s->InstantSpeak("Hi", true, VT::NONE);
    RunFrames(8);
    ASSERT_EQ(Shown(), "Hi");
    ASSERT_TRUE(s->doneTime.has_value());
    // doneTime is a moment on the scene clock, not a remaining time. The two waits below, 5.95 s
    // and then 0.1 s more, look just before and just after the 6 s are over.
    const double doneAt = *s->doneTime;
    EXPECT_NEAR(doneAt - Now(), 6, 1e-6) << "the last letter came in this frame";
    RunSeconds(5.95);
    EXPECT_TRUE(bubble);
    EXPECT_FALSE(bubble->done);
    RunSeconds(0.1);
    EXPECT_FALSE(bubble);
}

TEST_F(SpeakTest, SkipShowsTheWholeMessageThenEndsIt) {
    Speak* s = Bubble();
    s->InstantSpeak("You must train", true, VT::NONE);
    RunFrames(5);
    PressSkip();
    EXPECT_EQ(Shown(), "You must train");
    ASSERT_TRUE(s->doneTime.has_value());
    EXPECT_NEAR(*s->doneTime - Now(), 12, 1e-6) << "a skipped message stays 12 s, not the standard delay";
    RunFrames(3);
    PressSkip();
    EXPECT_TRUE(bubble) << "the second skip ends the message on the next frame";
    EXPECT_FALSE(s->done);
    RunFrames(1);
    EXPECT_FALSE(bubble) << "with dieAfter the bubble is gone the frame after";

    // Refused: while the player struggles (even with skipping allowed), or when not allowed.
    StrugglingPlayer struggler;
    // The struggler lives on this test's stack, so the old current player must be put back before
    // the test returns. The checks in between are EXPECTs, which do not leave the test early and
    // so cannot miss that step.
    ShellPlayer* previous = ShellPlayer::current;
    Speak* held = Bubble();
    held->InstantSpeak("Hold on", false, VT::NONE);
    RunFrames(2);
    ShellPlayer::current = &struggler;
    EXPECT_FALSE(held->Skip());
    PressSkip();
    EXPECT_NE(Shown(), "Hold on");
    // From here one condition changes at a time: first the struggle ends but allowSkip is off,
    // then allowSkip is on too and the skip succeeds.
    struggler.struggling = false;
    held->allowSkip = false;
    EXPECT_FALSE(held->Skip());
    held->allowSkip = true;
    EXPECT_TRUE(held->Skip());
    EXPECT_EQ(Shown(), "Hold on");
    ShellPlayer::current = previous;

    // Without dieAfter the finished text stays.
    EXPECT_TRUE(held->Skip());
    RunFrames(3);
    EXPECT_TRUE(held->done);
    EXPECT_EQ(Shown(), "Hold on");
    EXPECT_FALSE(held->Skip()) << "nothing left to skip";
}

TEST_F(SpeakTest, EmotesAreShownButSilentAndAStrayAsteriskSilencesOnlyItsOwnMessage) {
    const struct {
        const char* message;
        int blips;
    } messages[] = {
        {"*bows*Hi", 2},     // the emote and its asterisks are silent
        {"ok*sigh", 2},      // open to the end of its message
        {"yes", 3},          // ... and not beyond it
        {"a * b * c", 4},    // blanks blip too
    };
    // One bubble speaks all four messages, so silence left over from the open asterisk in
    // "ok*sigh" would show up as missing blips in "yes". In "a * b * c" the part from the first to
    // the second asterisk is silent, which leaves a, two blanks and c: 4.
    Speak* s = Bubble();
    for (const auto& m : messages) {
        blips.clear();
        s->InstantSpeak(m.message, false, VT::SENSEI);
        RunSeconds(1);
        EXPECT_EQ(Shown(), m.message);
        EXPECT_EQ(static_cast<int>(blips.size()), m.blips) << m.message;
    }
}

TEST_F(SpeakTest, ASequenceOfThreeKeepsTheBubbleUntilTheThirdIsDone) {
    Speak* s = Bubble();
    s->InstantSpeak(std::vector<std::string>{"one", "two", "three"}, true, VT::NONE);
    std::vector<std::string> shownWhileNotDone;
    bool doneBeforeThird = false;
    // The limit of 25 s of frames ends the loop if the bubble never goes; three messages of 6 s
    // each need a little over 18.
    for (int frame = 0; frame < 60 * 25 && bubble; ++frame) {
        RunFrames(1);
        // The bubble may vanish in the frame just run, and both IsDone() and the recorded text
        // need it alive.
        if (!bubble) break;
        if (bubble->IsDone() && Shown() != "three") doneBeforeThird = true;
        if (shownWhileNotDone.empty() || shownWhileNotDone.back() != Shown()) {
            // Texts under three letters are left out, so "one" and "two" are recorded once, when
            // complete, while "three" also passes through "thr" and "thre".
            if (!Shown().empty() && Shown().size() >= 3) shownWhileNotDone.push_back(Shown());
        }
    }
    EXPECT_FALSE(doneBeforeThird);
    EXPECT_EQ(shownWhileNotDone, (std::vector<std::string>{"one", "two", "thr", "thre", "three"}));
    EXPECT_FALSE(bubble) << "removed after the third";
    EXPECT_GT(Now(), 18) << "each message stays its full time";
}

TEST_F(SpeakTest, TheTriggerWordFiresOnceAlsoWhenASkipRevealsIt) {
    int fired = 0;
    Speak* s = Bubble();
    s->triggerWord = "train";
    s->triggerAction = [&] { ++fired; };
    s->InstantSpeak("Go train now", false, VT::NONE);
    RunFrames(4 * 7);  // "Go trai"
    EXPECT_EQ(Shown(), "Go trai");
    EXPECT_EQ(fired, 0);
    RunFrames(4);
    EXPECT_EQ(fired, 1) << "fires as the word is complete";
    // Replaces a message that is still being typed, in the same bubble, so the memory of having
    // fired must outlast a change of message.
    s->InstantSpeak("train, train", false, VT::NONE);
    RunSeconds(2);
    EXPECT_EQ(fired, 1) << "once for the bubble's life";

    int revealed = 0;
    Speak* other = Bubble();
    other->triggerWord = "Train";
    other->triggerAction = [&] { ++revealed; };
    other->InstantSpeak("We will Train", false, VT::NONE);
    RunFrames(1);
    // The word has not been typed yet, since one frame gives at most one letter; the skip itself
    // has to find it in the revealed text.
    EXPECT_TRUE(other->Skip());
    EXPECT_EQ(revealed, 1);
    other->Skip();
    RunSeconds(1);
    EXPECT_EQ(revealed, 1);
}

TEST_F(SpeakTest, EveryTalkVariantPlaysOnceBeforeAnyRepeats) {
    Speak* s = Bubble();
    s->InstantSpeak("abcdefghijkl", false, VT::SENSEI);
    RunSeconds(1.5);
    ASSERT_EQ(blips.size(), 12u);
    for (std::size_t round = 0; round < 3; ++round) {
        std::set<int> variants;
        // Turns a blip length back into the clip's index: 0.013 s gives (0.013 - 0.01) x 1000 = 3.
        // Rounding is needed because the float result may fall just under the whole number.
        for (std::size_t k = round * 4; k < round * 4 + 4; ++k) variants.insert(static_cast<int>(std::lround((blips[k] - 0.01f) * 1000)));
        EXPECT_EQ(variants, (std::set<int>{0, 1, 2, 3})) << "round " << round;
    }
}

TEST_F(SpeakTest, ABlipIsACopyOfTheSourcePlayingAtTheVoicesPitchBackwardsToo) {
    voices->senseiVoice.pitch = -1;
    voices->senseiVoice.talk.variants = {engine::MakeAudioClip("gnirts", 0.5f)};
    voices->senseiVoice.talk.volume = 0.3f;
    Speak* s = Bubble();
    s->InstantSpeak("a", false, VT::SENSEI);
    RunFrames(4);
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_FLOAT_EQ(blips[0], 0.5f);
    std::vector<engine::AudioSource*> copies;
    // The bubble's own source sits on its root and the text child has none, so a source found on a
    // child is a blip's copy.
    for (engine::Transform* child : s->transform().children()) {
        if (auto* a = child->object().GetComponent<engine::AudioSource>()) copies.push_back(a);
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FLOAT_EQ(copies[0]->pitch(), -1);
    EXPECT_FLOAT_EQ(copies[0]->volume, 0.3f);
    EXPECT_TRUE(copies[0]->isPlaying()) << "a backwards blip plays from its end";
    const engine::Ref<engine::AudioSource> copy(copies[0]);
    // The 0.5 s clip plus 0.3 s makes 0.8 s; the two looks, after 0.75 s and 0.85 s, lie on either
    // side of it.
    RunSeconds(0.75);
    EXPECT_TRUE(copy);
    RunSeconds(0.1);
    EXPECT_FALSE(copy) << "removed 0.3 s after the blip";

    // A voice without talk sounds types silently.
    voices->senseiVoice.talk.variants.clear();
    blips.clear();
    s->InstantSpeak("abc", false, VT::SENSEI);
    RunSeconds(1);
    EXPECT_EQ(Shown(), "abc");
    EXPECT_TRUE(blips.empty());
}

TEST_F(SpeakTest, TheBubbleGoesWithItsSpeakerAndCallsNothingAfterwards) {
    Speak* s = Bubble();
    int mouth = 0;
    // Counts in a local variable instead of blips. The speaker is destroyed in mid-message, while
    // letters are still to come.
    s->mouthOpenAction = [&](float) { ++mouth; };
    s->InstantSpeak("Ugh, I am hit", false, VT::SENSEI);
    RunFrames(5);
    const int before = mouth;
    scene.Destroy(npcObject);
    RunFrames(2);
    EXPECT_FALSE(bubble) << "a destroyed speaker ends the bubble";
    EXPECT_EQ(mouth, before);

    Npc* second = Make("Master")->AddComponent<Npc>();
    Speak* t = Speak::Instantiate(*second);
    bubble = t;
    t->InstantSpeak("Still standing", false, VT::NONE);
    RunFrames(2);
    EXPECT_TRUE(bubble);
    // Health above zero can still count as fallen; 0.5 is already low enough.
    second->health = 0.5f;
    RunFrames(2);
    EXPECT_FALSE(bubble) << "a fallen speaker ends the bubble";
}

TEST_F(SpeakTest, ThePlayersNameIsPutInEscapedAndAnEmptyMessageEnds) {
    player->name = "<size=200>Kai";
    Speak* s = Bubble();
    s->InstantSpeak("Well done, {name}!", false, VT::NONE);
    // No frame has run yet, so the skip has to work on a message that was only just handed over.
    s->Skip();
    EXPECT_EQ(Shown(), "Well done, " + engine::RichText::Escape("<size=200>Kai") + "!");
    // Markup in the name would split the text into several runs; a single run shows that the size
    // tag stayed plain characters.
    EXPECT_EQ(s->text->Runs().size(), 1u) << "the name opens no markup";

    Speak* empty = Bubble();
    // Runs the coroutine directly to get a handle on it, because waiting callers depend on it
    // finishing even when there is nothing to type.
    auto routineDone = runner->Run(empty->DoSpeak(std::string(), false, VT::NONE));
    RunFrames(2);
    EXPECT_FALSE(routineDone.IsRunning()) << "an empty message does not hang its caller";
}

}  // namespace
