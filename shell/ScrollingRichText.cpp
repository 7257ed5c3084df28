/*
 * Keeps the text as a deque of tagged entries and rebuilds the whole string when an entry comes or
 * goes. ScrollIn and ScrollAway are routines that wait between letters; each holds the generation
 * number it was started with, and raising the member makes that number stale, which ends the
 * routine at its next check. Starting one direction raises the other's number. ClearText has an
 * effect only after Start.
 */
#include "shell/ScrollingRichText.h"

#include "engine/Object.h"
#include "engine/RichText.h"

// Looked up on first use, so letters can be added before Start has run.
engine::Text* ScrollingRichText::TextComponent() {
    if (!text) text = GetComponent<engine::Text>();
    return text.get();
}

void ScrollingRichText::Start() {
    started_ = true;
    TextComponent();
    if (!shake) shake = GetComponent<::Shake>();
}

void ScrollingRichText::OnDisable() {
    // Routines stop with the component; their marks must not stay set.
    isScrollingTextIn = false;
    isScrollingTextAway = false;
    // The enabled check alone would let an old routine carry on if the component were enabled
    // again before its wait ended; new numbers make it stale for good.
    ++inGeneration_;
    ++awayGeneration_;
}

void ScrollingRichText::Show() {
    std::string all;
    for (const std::string& c : characters) all += c;
    if (engine::Text* t = TextComponent()) t->text = all;
}

void ScrollingRichText::AddCharacter(const std::string& character) {
    while (maxLetters > 0 && static_cast<int>(characters.size()) >= maxLetters) characters.pop_front();
    characters.push_back(character);
    Show();
}

void ScrollingRichText::AddCharacter(const std::string& character, const std::string& color) {
    // The tags are part of the entry, so dropping it from the window removes the opening and
    // closing tag together and the markup stays balanced.
    AddCharacter("<color=" + color + ">" + character + "</color>");
}

void ScrollingRichText::AddCharacter(const std::string& character, int size) {
    AddCharacter("<size=" + std::to_string(size) + ">" + character + "</size>");
}

void ScrollingRichText::AddCharacter(const std::string& character, const std::string& color, int size) {
    AddCharacter("<color=" + color + "><size=" + std::to_string(size) + ">" + character + "</size></color>");
}

void ScrollingRichText::ScrollTextIn(const std::string& message, const std::string& color, int size) {
    ScrollTextIn(message, color, size, DEFAULT_LETTER_TIME, false);
}

void ScrollingRichText::ScrollTextIn(const std::string& message, const std::string& color, int size,
                                     float timeBetweenLetters) {
    ScrollTextIn(message, color, size, timeBetweenLetters, false);
}

void ScrollingRichText::ScrollTextIn(const std::string& message, const std::string& color, int size,
                                     float timeBetweenLetters, bool scrollAwayAfterward) {
    if (isScrollingTextIn) return;
    StopShaking();
    isScrollingTextAway = false;
    // Makes a running or pending scroll-away stale, so it takes no more letters from the text now
    // scrolling in.
    ++awayGeneration_;
    isScrollingTextIn = true;
    inRoutine_ = StartRoutine(ScrollIn(this, message, color, size, timeBetweenLetters, scrollAwayAfterward, ++inGeneration_));
}

void ScrollingRichText::ScrollTextAway() { ScrollTextAway(DEFAULT_LETTER_TIME); }

void ScrollingRichText::ScrollTextAway(float timeBetweenLetters) {
    if (isScrollingTextAway) return;
    StopShaking();
    isScrollingTextIn = false;
    ++inGeneration_;
    isScrollingTextAway = true;
    awayRoutine_ = StartRoutine(ScrollAway(this, timeBetweenLetters, ++awayGeneration_));
}

// True also means the component exists and is enabled, so a routine may use self until its next
// co_await, after which it must ask again.
bool ScrollingRichText::IsCurrent(const engine::Ref<ScrollingRichText>& self, int generation, bool scrollIn) {
    const ScrollingRichText* me = self.get();
    return me && me->isActiveAndEnabled() && (scrollIn ? me->inGeneration_ : me->awayGeneration_) == generation;
}

engine::Routine ScrollingRichText::ScrollIn(engine::Ref<ScrollingRichText> self, std::string message,
                                            std::string color, int size, float timeBetweenLetters,
                                            bool scrollAwayAfterward, int generation) {
    const std::vector<std::string> letters = engine::RichText::SplitCharacters(message);
    // Leftover entries count as the first letters of this text.
    std::size_t next = self ? static_cast<std::size_t>(self->Length()) : letters.size();
    // The index advances apart from Length(), which stops at maxLetters: with 13 entries shown,
    // the fourteenth letter still comes next. With 2 entries left over, "HELLO" starts at its
    // first "L".
    while (IsCurrent(self, generation, true) && next < letters.size()) {
        self->AddCharacter(letters[next++], color, size);
        co_await engine::Seconds(timeBetweenLetters);
    }
    // The loop ends either because the letters ran out or because the scroll was cancelled; a
    // cancelled one must leave the marks alone.
    if (!IsCurrent(self, generation, true)) co_return;
    self->isScrollingTextIn = false;
    if (!scrollAwayAfterward) co_return;

    self->isScrollingTextAway = true;
    // Taking a number for the pause lets whatever raises it meanwhile, OnDisable included, call
    // off the scroll-away.
    const int awayGeneration = ++self->awayGeneration_;
    co_await engine::Seconds(PAUSE_BEFORE_SCROLL_AWAY);
    // A new scroll-in (or ClearText) meanwhile cancels the pending scroll-away.
    if (!self || self->awayGeneration_ != awayGeneration) co_return;
    // ScrollTextAway returns at once while this mark is set, so it has to be cleared first.
    self->isScrollingTextAway = false;
    self->ScrollTextAway(DEFAULT_LETTER_TIME);
}

engine::Routine ScrollingRichText::ScrollAway(engine::Ref<ScrollingRichText> self, float timeBetweenLetters,
                                              int generation) {
    while (IsCurrent(self, generation, false) && !self->characters.empty()) {
        self->characters.pop_front();
        self->Show();
        // The wait follows the last letter too: 5 entries at 0.1 seconds keep the mark set for
        // about half a second.
        co_await engine::Seconds(timeBetweenLetters);
    }
    if (IsCurrent(self, generation, false)) self->isScrollingTextAway = false;
}

void ScrollingRichText::ClearText() {
    if (!started_) return;
    StopRoutine(inRoutine_);
    StopRoutine(awayRoutine_);
    ++inGeneration_;
    ++awayGeneration_;
    characters.clear();
    StopShaking();
    if (engine::Text* t = TextComponent()) t->text.clear();
    isScrollingTextIn = false;
    isScrollingTextAway = false;
}

void ScrollingRichText::Shake(float magnitude) {
    if (!shake) shake = GetComponent<::Shake>();
    if (!shake) shake = object().AddComponent<::Shake>();
    ::Shake* s = shake.get();
    s->shakeDuration = SHAKE_DURATION;
    s->shakeMagnitude = magnitude;
    // Enabling makes the shake note its resting place. One already running keeps the place it
    // noted and just takes the new duration and strength.
    if (!s->enabled()) s->SetEnabled(true);
}

void ScrollingRichText::StopShaking() {
    // A switched-off shake is already still (and may never have noted where to go back to).
    if (::Shake* s = shake.get(); s && s->enabled()) s->Stop();
}
