// Messages from the developer that ride on the player record.
#include "engine/Log.h"
#include "engine/RichText.h"
#include "server/CloudHelper.h"
#include "server/PlayerRecords.h"
#include "kit/AlertMessage.h"

void CloudHelper::ShowDevMessage(const ServerPlayerData& spd) {
    if (!spd.devMessage) return;
    // The text comes from the server: it is shown as written, never read as markup.
    const std::string text = DEV_MESSAGE_HEADING + "\r\n\r\n" + engine::RichText::Escape(*spd.devMessage);
    if (!AlertMessage::instance) {
        engine::Log::Error("CloudHelper: No alert to show the developer message");
        return;
    }
    AlertMessage::instance->ShowMessage(text, "Ok", [] { AcceptDevMessage(); });
}

void CloudHelper::AcceptDevMessage() {
    DoCheckedCloudscriptCall("AcceptDevMessage", platform::Json::object(), NO_RESULT, [] {});
}
