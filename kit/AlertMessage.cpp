#include "kit/AlertMessage.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace {

// Clock comparisons forgive rounding, as the engine's own do.
constexpr double CLOCK_EPSILON = 1e-9;

}  // namespace

void AlertMessage::Awake() { afterClose = {}; }

void AlertMessage::ShowMessage(const std::string& msg) { ShowMessage(msg, DEFAULT_BUTTON_LABEL, {}); }

void AlertMessage::ShowMessage(const std::string& msg, const std::string& btnLabel) { ShowMessage(msg, btnLabel, {}); }

void AlertMessage::ShowMessage(const std::string& msg, const std::string& btnLabel,
                               std::function<void()> afterCloseCallback) {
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
    // The box first: a component that sits on it wakes now, and waking clears the callback.
    msgBox->SetActive(true);
    afterClose = std::move(afterCloseCallback);
    timeScale = engine::Time::requestedTimeScale();
    engine::Time::SetTimeScale(0);
}

void AlertMessage::Close() {
    if (!IsOpen()) return;
    engine::Time::SetTimeScale(timeScale);
    msgBox->SetActive(false);
    // Taken out before it runs: a message it opens stores its own callback, which must survive.
    std::function<void()> callback = std::exchange(afterClose, nullptr);
    if (callback) callback();
    if (hasQueued_ && !IsOpen()) {
        queueDueTime_ = engine::Time::time() + QUEUED_MESSAGE_DELAY;
        if (!waitingForQueue_) {
            waitingForQueue_ = true;
            WaitForQueuedMessage(this);
        }
    }
}

void AlertMessage::WaitForQueuedMessage(engine::Ref<AlertMessage> self) {
    // A main-thread task each frame rather than a routine: a routine would stop, or never start,
    // while the component's object is inactive (it may sit on the box it hides), and the queue
    // slot would stay taken for good.
    engine::Scene::PostToMainThread([self] {
        if (!self) return;
        if (!self->hasQueued_) {
            self->waitingForQueue_ = false;
            return;
        }
        if (engine::Time::time() + CLOCK_EPSILON < self->queueDueTime_ || self->IsOpen()) {
            WaitForQueuedMessage(self);
            return;
        }
        self->waitingForQueue_ = false;
        self->ShowQueuedMessage();
    });
}

void AlertMessage::ShowQueuedMessage() {
    std::string msg = std::exchange(queueMsg, std::string());
    std::string label = std::exchange(queueLabel, std::string());
    std::function<void()> callback = std::exchange(queueAfterClose, nullptr);
    hasQueued_ = false;
    ShowMessage(msg, label, std::move(callback));
}
