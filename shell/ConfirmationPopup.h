#pragma once
// The shared yes/no question, with an optional premium-token cost line. It leaves the game clock
// alone and keeps no queue: a question asked while another is open answers the open one "no" and
// takes its place. Reached through ConfirmationPopup::instance. Main thread only.
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/Text.h"

class ConfirmationPopup : public engine::Singleton<ConfirmationPopup> {
public:
    // Scene-set: the dialog (open while active), the question and the cost line.
    engine::Ref<engine::Object> messageBox;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Text> mtCost;
    // The answer: true for yes. Empty once answered.
    std::function<void(bool)> onFinish;

    // Asks the question; a cost above 0 is shown on the cost line. onFinish is called exactly
    // once with the answer (at once with "no" when the scene has no dialog).
    static void Show(const std::string& message, int mtCost, std::function<void(bool)> onFinish);
    // Bound to the dialog's two buttons: click, close, answer.
    void YesClicked();
    void NoClicked();
    bool IsOpen() const { return messageBox && messageBox->activeSelf(); }

private:
    void Answer(bool yes);
    // Answers an open question "no"; a "no" that asks again is answered too, a few times at most.
    void AnswerOpenQuestionWithNo();
};
