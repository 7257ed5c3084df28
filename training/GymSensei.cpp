#include "training/GymSensei.h"

#include "fighters/Player.h"
#include "kit/SaveFile.h"
#include "server/CloudHelper.h"

void GymSensei::FlushLevelUpsEvent() {
    if (levelOnEnteringGym <= 0 || !Player::instance) return;
    const int level = Player::instance->level;
    if (level <= levelOnEnteringGym) return;
    const int gained = level - levelOnEnteringGym;
    levelOnEnteringGym = level;
    CloudHelper::OnLevelUp(gained);
}

void GymSensei::Awake() {
    const engine::Ref<GymSensei> self(this);
    auto flush = [self] {
        if (self) self->FlushLevelUpsEvent();
    };
    pausedListener_ = SaveFile::onApplicationPaused.Add(flush);
    focusLostListener_ = SaveFile::onFocusLost.Add(flush);
}

void GymSensei::OnDestroy() {
    SaveFile::onApplicationPaused.Remove(pausedListener_);
    SaveFile::onFocusLost.Remove(focusLostListener_);
}
