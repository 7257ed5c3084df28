#include "social/VorrelChatHelper.h"

#include "engine/SceneStatics.h"
#include "shell/SettingsScreen.h"

namespace {
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] {
        VorrelChatHelper::sentEmotes.clear();
        VorrelChatHelper::chatToken.clear();
        VorrelChatHelper::chatTokenExpiry = 0;
        VorrelChatHelper::isConnected = false;
        VorrelChatHelper::disconnects = 0;
    });
}  // namespace

void VorrelChatHelper::SendEmote(ChatChannel channel, const std::string& text) {
    sentEmotes.emplace_back(channel, text);
}

void VorrelChatHelper::Reauthorise(bool reconnect) {
    ++reauthorisations;
    lastReconnect = reconnect;
}

void VorrelChatHelper::Awake() {
    deletionListener_ = SettingsScreen::onDeletionConfirmed.Add([] { Disconnect(false); });
}

void VorrelChatHelper::OnDestroy() { SettingsScreen::onDeletionConfirmed.Remove(deletionListener_); }
