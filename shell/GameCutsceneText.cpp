// The cutscene text and the impatient wait of Game.
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RichText.h"
#include "engine/Time.h"
#include "shell/ShellPlayer.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "kit/TapHandler.h"
#include "kit/TypewriterText.h"

namespace {

// Seconds the finished text stays when the caller of the short DoShowCutsceneText gives no pause
// of its own.
constexpr float SLOW_TYPING_PAUSE = 2.0f;
constexpr float PLAIN_PAUSE = 2.5f;
constexpr float BETWEEN_PARTS_WAIT = 1.1f;
constexpr int IMPATIENT_TAPS = 3;
constexpr float LETTER_TIME = 0.065f;
constexpr int FAST_FORWARD_LETTERS_PER_TAP = 5;
constexpr float SOFT_CLICK_VOLUME = 0.35f;
constexpr float SOFT_CLICK_MIN_PITCH = 0.9f;
constexpr float SOFT_CLICK_MAX_PITCH = 1.1f;

constexpr std::string_view NAME_MARKER = "{name}";
constexpr std::string_view PAUSE_MARKER = "{pause}";

std::string ReplaceAll(std::string text, std::string_view from, const std::string& to) {
    std::size_t at = 0;
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // marker is not expanded again and cannot loop forever.
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Split at every marker; an empty piece still counts.
std::vector<std::string> SplitAll(const std::string& text, std::string_view marker) {
    // Holds one part more than there are markers: "a{pause}b" gives "a" and "b", "{pause}a" gives
    // "" and "a", and a text without markers comes back whole.
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(marker, from)) != std::string::npos; from = at + marker.size()) {
        parts.push_back(text.substr(from, at - from));
    }
    parts.push_back(text.substr(from));
    return parts;
}

// Characters that TypePart shows without a click or a wait.
bool IsSilent(const std::string& character) {
    return character == " " || character == "\n" || character == "\r";
}

void SetAlpha(const engine::Ref<engine::Text>& text, float alpha) {
    // The text is checked on every call because it can be destroyed while a fade waits for its
    // next frame.
    if (text) text->color.a = alpha;
}

}  // namespace

void Game::PlaySoftClick() {
    if (!ShellPlayer::current || !Prefabs::instance) return;
    // The pitch varies a little from click to click, so a row of typed letters does not sound
    // mechanical.
    ShellPlayer::current->PlayPlayerSound(Prefabs::instance->softClickSound, SOFT_CLICK_VOLUME,
                                engine::Random::Range(SOFT_CLICK_MIN_PITCH, SOFT_CLICK_MAX_PITCH));
}

engine::Routine Game::DoShowCutsceneText(std::string message, bool withSlowTyping) {
    return DoShowCutsceneText(std::move(message), withSlowTyping, withSlowTyping ? SLOW_TYPING_PAUSE : PLAIN_PAUSE,
                              true, true);
}

engine::Routine Game::DoShowCutsceneText(std::string message, bool withSlowTyping, float pauseAfterText, bool fadeOut,
                                         bool fadeIn) {
    // The routine is static and takes a Ref to this Game, so it can notice between waits that Game
    // is gone. It owns its copy of the message.
    return CutsceneTextRoutine(this, std::move(message), withSlowTyping, pauseAfterText, fadeOut, fadeIn);
}

engine::Routine Game::WaitUnlessTappingImpatiently(float waitTime, int impatientTapsRequired) {
    const double end = engine::Time::time() + waitTime;
    int taps = 0;
    while (true) {
        // Checked before the taps, so a wait of zero or less ends at once, without a click or a
        // lost frame.
        if (engine::Time::time() >= end) co_return;
        if (TapHandler::IsAnyButtonPressed()) {
            ++taps;
            PlaySoftClick();
        }
        // Strictly more: with 3 required, the fourth tap ends the wait. At most one tap is counted
        // per frame.
        if (taps > impatientTapsRequired) co_return;
        co_await engine::NextFrame();
    }
}

// Types one part letter by letter. The typer is held by reference across the waits, so the caller
// must keep it alive until this routine ends.
engine::Routine Game::TypePart(engine::Ref<Game> self, TypewriterText& typer, std::string part) {
    typer.BeginPart(part);
    int fastForward = 0;
    while (self && typer.TypeNext()) {
        const engine::Ref<engine::Text> text = self->cutsceneText;
        if (text) text->text = typer.Shown();
        // Silent characters take no time and use up none of the fast-forward letters.
        if (!IsSilent(typer.lastCharacter())) {
            PlaySoftClick();
            if (fastForward > 0) {
                --fastForward;
                co_await engine::NextFrame();
            } else {
                co_await engine::Seconds(LETTER_TIME);
            }
        }
        // Read once per character, after its wait, so several taps during one letter count as one.
        // Each counted tap makes 5 more letters take a frame instead of 0.065 s, and taps add up:
        // two in quick succession leave up to 10 fast letters.
        if (self->hasTappedToSkipCutsceneText) {
            fastForward += FAST_FORWARD_LETTERS_PER_TAP;
            self->hasTappedToSkipCutsceneText = false;
        }
    }
}

engine::Routine Game::CutsceneTextRoutine(engine::Ref<Game> self, std::string message, bool withSlowTyping,
                                          float pauseAfterText, bool fadeOut, bool fadeIn) {
    const engine::Ref<engine::Text> text = self->cutsceneText;
    if (!text) {
        engine::Log::Error("Game: no cutscene text to show \"" + message + "\" on");
        co_return;
    }
    // Emptied before the object is activated, so the previous message is not seen again. The alpha
    // must be restored too, since the last run left it at 0.
    text->text.clear();
    SetAlpha(text, 1);
    text->object().SetActive(true);
    // One typer serves all parts and lives in this routine, which outlasts each TypePart it waits
    // for.
    TypewriterText typer;
    // The name comes from outside the game: escaped, it can never open markup.
    const std::string name = ShellPlayer::current ? engine::RichText::Escape(ShellPlayer::current->PlayerName()) : std::string();
    message = ReplaceAll(std::move(message), NAME_MARKER, name);
    // Update sets the flag on taps during normal play too; a stale one would speed up the first
    // letters or double the final pause.
    self->hasTappedToSkipCutsceneText = false;

    if (withSlowTyping) {
        const std::vector<std::string> parts = SplitAll(message, PAUSE_MARKER);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            co_await TypePart(self, typer, parts[i]);
            // Only between parts: three parts get two waits, and the last is followed by
            // pauseAfterText instead.
            if (i + 1 < parts.size()) {
                co_await WaitUnlessTappingImpatiently(BETWEEN_PARTS_WAIT, IMPATIENT_TAPS);
                // Taps made during the wait must not fast-forward the next part.
                self->hasTappedToSkipCutsceneText = false;
            }
        }
    } else {
        text->text = message;
        if (fadeIn) {
            float opacity = 0;
            while (opacity < 1) {
                // The first step comes before any wait, so the text is not drawn at full alpha
                // first. The last step may overshoot 1, hence the exact value set after the loop.
                opacity += engine::Time::deltaTime();
                SetAlpha(text, opacity);
                co_await engine::NextFrame();
            }
            SetAlpha(text, 1);
        }
    }

    // TypePart uses up the taps made while typing, so this concerns the fade-in: a tap there turns
    // a 2.5 s pause into 5 s.
    if (self->hasTappedToSkipCutsceneText) pauseAfterText *= 2;
    co_await WaitUnlessTappingImpatiently(pauseAfterText, IMPATIENT_TAPS);

    if (fadeOut) {
        float opacity = 1;
        while (opacity > 0) {
            opacity -= engine::Time::deltaTime();
            SetAlpha(text, opacity);
            co_await engine::NextFrame();
        }
    }
    // Also corrects the fade's last step, which can fall below 0, and hides the text when no
    // fade-out was asked for.
    SetAlpha(text, 0);
    if (text) text->object().SetActive(false);
}
