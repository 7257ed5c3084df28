#include "social/VorrelChatHelper.h"

#include "engine/Ref.h"
#include "engine/SceneStatics.h"
#include "fighters/AntiCheat.h"
#include "social/WorldChatScreen.h"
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
    const engine::Ref<VorrelChatHelper> self(this);
    powerListener_ = AntiCheat::onHighestBasePowerSynced.Add([self](engine::Decimal before, engine::Decimal after) {
        const engine::Decimal& chatPower = WorldChatScreen::BASE_POWER_FOR_CHAT;
        if (self && before < chatPower && after >= chatPower) self->Reauthorise(false);
    });
    deletionListener_ = SettingsScreen::onDeletionConfirmed.Add([] { Disconnect(false); });
}

void VorrelChatHelper::OnDestroy() {
    AntiCheat::onHighestBasePowerSynced.Remove(powerListener_);
    SettingsScreen::onDeletionConfirmed.Remove(deletionListener_);
}
