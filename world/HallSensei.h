#pragma once
// The hall sensei. This is the least form the server client needs so far: his place in the
// story, sent and stored as its integer value. The hub fills in his placement and dialogue.
class HallSensei {
public:
    enum class SenseiState {
        NOT_MET = 0,
        WAITING_IN_HALL = 1,
        WAITING_FOR_PLAYER_TO_EQUIP_GEAR = 2,
        WAITING_IN_GYM = 3,
        STANDARD = 4,
        NECROMANCER_NAP = 5,
        NECROMANCER_DEFEATED = 6,
    };
};
