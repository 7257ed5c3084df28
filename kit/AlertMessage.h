#pragma once
// The shared modal message box with one button. While a message is open the game clock stands
// still (time scale 0); closing it puts back the time scale that was in force when it opened.
// One further message can wait behind the open one and opens 2 s of game time after the open one
// closes; any message beyond that is refused with an error log line, and its after-close callback
// runs at once so nobody waits on it for ever.
//
// Reached through AlertMessage::instance. Showing, closing and the waiting message do not depend
// on the component's own object being active (it may sit on the box itself). Main thread only.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Text.h"

class AlertMessage : public engine::Singleton<AlertMessage> {
public:
    static constexpr const char* DEFAULT_BUTTON_LABEL = "CLOSE";
    static constexpr float QUEUED_MESSAGE_DELAY = 2;

    // Scene-set: the box (a message is open while it is active), its body text and button caption.
    engine::Ref<engine::Object> msgBox;
    engine::Ref<engine::Text> message;
    engine::Ref<engine::Text> buttonLabel;

    // Run once when the open message closes; may be empty.
    std::function<void()> afterClose;
    // The time scale set when the open message was shown (Time::requestedTimeScale: a screen's
    // pause held meanwhile keeps the clock stopped on its own).
    float timeScale = 1;
    // The waiting message (a message without text waits too: see hasQueued_).
    std::string queueMsg;
    std::string queueLabel;
    std::function<void()> queueAfterClose;

    // Shows the message now, queues it behind the open one, or refuses it (see above).
    void ShowMessage(const std::string& msg);
    void ShowMessage(const std::string& msg, const std::string& btnLabel);
    void ShowMessage(const std::string& msg, const std::string& btnLabel, std::function<void()> afterClose);
    // Closes the open message (the box's button calls it); nothing when none is open. A message
    // that the after-close callback opens keeps its own callback.
    void Close();
    bool IsOpen() const { return msgBox && msgBox->activeSelf(); }
    // Shows the waiting message now (Close has it shown QUEUED_MESSAGE_DELAY seconds of game time
    // after the open one closed).
    void ShowQueuedMessage();

    void Awake() override;

private:
    // Checks once a frame until the waiting message is due and the box is free, then shows it.
    static void WaitForQueuedMessage(engine::Ref<AlertMessage> self);

    double queueDueTime_ = 0;  // game time
    bool waitingForQueue_ = false;

    // The queue slot is taken. Kept apart from queueMsg, so a message without text still waits
    // its turn and its callback is neither lost nor overwritten.
    bool hasQueued_ = false;
};
