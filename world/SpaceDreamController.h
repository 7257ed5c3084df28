#pragma once
// The dream level. This is the least form the start screen needs so far: its checkpoints, kept in
// the save record as dreamIntroCheckpoint. The dream level fills in the rest.
class SpaceDreamController {
public:
    // At PRETEXT the dream level fades the camera in itself.
    enum class Checkpoint { PRETEXT = 0, BEGINNING = 1, AFTER_FIRE = 2, POWERED_UP = 3 };
};
