// Stand-ins for the rank and story operations until the stage calls bring them.
#include "fighters/Player.h"
#include "server/CloudHelper.h"

void CloudHelper::CheckForRankUp(const platform::Json& json) {
    const int rank = ParseJsonInt(json, "rank");
    if (Player::instance) Player::instance->SetRank(rank);
}

void CloudHelper::UpdateStoryState(StoryState ss) { storyState = ss; }
