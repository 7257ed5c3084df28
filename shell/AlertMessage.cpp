/*
 * Shows one message at a time with the game clock stopped and holds at most one more. Showing
 * saves the time scale before setting it to 0; closing restores it, hides the box and runs the
 * callback. A held message then follows through a delayed routine that goes back through
 * ShowMessage.
 */
#include "shell/AlertMessage.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"

void AlertMessage::Awake() { afterClose = {}; }

void AlertMessage::ShowMessage(const std::string& msg) { ShowMessage(msg, DEFAULT_BUTTON_LABEL, {}); }

void AlertMessage::ShowMessage(const std::string& msg, const std::string& btnLabel) { ShowMessage(msg, btnLabel, {}); }

void AlertMessage::ShowMessage(const std::string& msg, const std::string& btnLabel,
                               std::function<void()> afterCloseCallback) {
    // Checked before IsOpen because the slot stays taken during the delay after a close; a message
    // asked for then is not shown, but its callback still runs.
    if (hasQueued_) {
        engine::Log::Error(
            "AlertMessage doesn't support more than 1 queued alert; running afterClose to ensure nothing gets stuck");
        if (afterCloseCallback) afterCloseCallback();
        return;
    }
    if (IsOpen()) {
        queueMsg = msg;
        queueLabel = btnLabel;
        queueAfterClose = std::move(afterCloseCallback);
        hasQueued_ = true;
        return;
    }
    if (!msgBox) {
        engine::Log::Error("AlertMessage: no message box to show \"" + msg + "\"");
        if (afterCloseCallback) afterCloseCallback();
        return;
    }
    if (message) message->text = msg;
    if (buttonLabel) buttonLabel->text = btnLabel;
    afterClose = std::move(afterCloseCallback);
    msgBox->SetActive(true);
    // Reached only with the box closed, so the saved scale is not the 0 set below.
    timeScale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0);
}

void AlertMessage::Close() {
    if (!IsOpen()) return;
    engine::Time::SetTimeScale(timeScale);
    msgBox->SetActive(false);
    // Taken out before it runs: a message it opens stores its own callback, which must survive.
    std::function<void()> callback = std::exchange(afterClose, nullptr);
    if (callback) callback();
    if (hasQueued_) StartRoutine(ShowQueuedMessage());
}

engine::Routine AlertMessage::ShowQueuedMessage() { return ShowQueuedMessageRoutine(this); }

// Takes a Ref instead of using this, so the check after the wait notices a component destroyed
// meanwhile.
engine::Routine AlertMessage::ShowQueuedMessageRoutine(engine::Ref<AlertMessage> self) {
    co_await engine::Seconds(QUEUED_MESSAGE_DELAY);
    if (!self) co_return;
    std::string msg = std::exchange(self->queueMsg, std::string());
    std::string label = std::exchange(self->queueLabel, std::string());
    std::function<void()> callback = std::exchange(self->queueAfterClose, nullptr);
    // Freed before ShowMessage, which would otherwise refuse this very message as one too many.
    self->hasQueued_ = false;
    self->ShowMessage(msg, label, std::move(callback));
}
