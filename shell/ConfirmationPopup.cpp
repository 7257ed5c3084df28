/*
 * Asks one yes-or-no question at a time and passes the answer to the asker's callback. Show first
 * answers a question still open with no, then fills and opens the dialog; the buttons go through
 * Answer, which closes it before calling back.
 */
#include "shell/ConfirmationPopup.h"

#include <utility>

#include "engine/Log.h"
#include "kit/Extensions.h"
#include "shell/Game.h"

namespace {
constexpr int MAX_REPLACED_ANSWERS = 4;
}  // namespace

void ConfirmationPopup::Show(const std::string& message, int mtCost, std::function<void(bool)> onFinish) {
    ConfirmationPopup* popup = instance;
    if (!popup || !popup->messageBox) {
        engine::Log::Error("ConfirmationPopup: no dialog to ask \"" + message + "\"; answering no");
        if (onFinish) onFinish(false);
        return;
    }
    popup->AnswerOpenQuestionWithNo();
    if (popup->message) popup->message->text = message;
    popup->onFinish = std::move(onFinish);
    if (popup->mtCost) {
        // A cost of 0 or less hides the label, so its old text does not matter.
        if (mtCost > 0) popup->mtCost->text = Extensions::ToStringKzr(mtCost);
        popup->mtCost->object().SetActive(mtCost > 0);
    }
    popup->messageBox->SetActive(true);
}

void ConfirmationPopup::AnswerOpenQuestionWithNo() {
    // A callback answered with no may call Show again and leave a new question here, so the loop
    // repeats; the limit stops callbacks that keep asking.
    for (int i = 0; i < MAX_REPLACED_ANSWERS && IsOpen() && onFinish; ++i) {
        // Emptied before the call, so a nested Show does not answer the same question twice.
        std::function<void(bool)> previous = std::exchange(onFinish, nullptr);
        previous(false);
    }
}

void ConfirmationPopup::Answer(bool yes) {
    Game::PlayButtonClickSound();
    // Hidden before the callback runs, or a follow-up question it opens would be closed again.
    if (messageBox) messageBox->SetActive(false);
    // Taken out first: the answer may ask the next question.
    std::function<void(bool)> callback = std::exchange(onFinish, nullptr);
    if (callback) callback(yes);
}

void ConfirmationPopup::YesClicked() { Answer(true); }
void ConfirmationPopup::NoClicked() { Answer(false); }
