#pragma once
// The shout text over a fighter's head: letters scroll in one by one, each wrapped in colour and
// size tags, a window of at most maxLetters entries slides along, the text can shake, and it can
// scroll away letter by letter. All waits are game time.
//
// A scroll-in takes the next letter at the index of the entries already shown, so entries left
// from an earlier text count as its letters: a fresh shout starts with ClearText. Cancelling a
// scroll (by starting the other one, or ClearText) clears its mark; the routine sees that before
// its next letter and ends.
#include <deque>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "shell/Shake.h"

class ScrollingRichText : public engine::Component {
public:
    static constexpr float DEFAULT_LETTER_TIME = 0.1f;
    // The pause between a scroll-in and the scroll-away that follows it.
    static constexpr float PAUSE_BEFORE_SCROLL_AWAY = 0.4f;
    static constexpr float SHAKE_DURATION = 10;

    int maxLetters = 13;
    // Its own text unless set.
    engine::Ref<engine::Text> text;
    // The shown entries, oldest first; each is one letter with its tags.
    std::deque<std::string> characters;
    bool isScrollingTextIn = false;
    bool isScrollingTextAway = false;
    engine::Ref<::Shake> shake;

    // Drops the oldest entry when maxLetters are shown, appends this one and shows them all.
    void AddCharacter(const std::string& character);
    void AddCharacter(const std::string& character, const std::string& color);
    void AddCharacter(const std::string& character, int size);
    void AddCharacter(const std::string& character, const std::string& color, int size);

    void ScrollTextIn(const std::string& message, const std::string& color, int size);
    void ScrollTextIn(const std::string& message, const std::string& color, int size, float timeBetweenLetters);
    // Ignored while a scroll-in runs; otherwise stops the shaking and any scroll-away. A text
    // longer than maxLetters scrolls through the window to its end.
    void ScrollTextIn(const std::string& message, const std::string& color, int size, float timeBetweenLetters,
                      bool scrollAwayAfterward);
    void ScrollTextAway();
    // Ignored while a scroll-away runs or is pending; otherwise stops the shaking and any scroll-in.
    void ScrollTextAway(float timeBetweenLetters);
    // Back to idle: no scrolls, no entries, no shaking, no text.
    void ClearText();

    void Shake(float magnitude);
    void StopShaking();
    int Length() const { return static_cast<int>(characters.size()); }

    void Start() override;
    void OnDisable() override;

private:
    void Show();
    engine::Text* TextComponent();
    static engine::Routine ScrollIn(engine::Ref<ScrollingRichText> self, std::string message, std::string color,
                                    int size, float timeBetweenLetters, bool scrollAwayAfterward, int generation);
    // The scroll of that number is still the one running (and the component still runs).
    static bool IsCurrent(const engine::Ref<ScrollingRichText>& self, int generation, bool scrollIn);
    static engine::Routine ScrollAway(engine::Ref<ScrollingRichText> self, float timeBetweenLetters, int generation);

    // Each scroll started gets its own number, so a routine that was cancelled never clears the
    // mark of one started after it.
    int inGeneration_ = 0;
    int awayGeneration_ = 0;
    engine::RoutineHandle inRoutine_;
    engine::RoutineHandle awayRoutine_;
    bool started_ = false;
};
