#include "social/VorrelChatHelper.h"

void VorrelChatHelper::Reauthorise(bool reconnect) {
    ++reauthorisations;
    lastReconnect = reconnect;
}
