#pragma once
// The backdrops' creatures, as place "creatures": each stage scenery ("Level_..." under the combat
// screen) gets the creatures that live there, so every copy the combat screen makes of it for a
// stage carries them.
class CreaturePlace {
public:
    static void Register();
};
