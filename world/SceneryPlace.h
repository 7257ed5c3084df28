#pragma once
// The living scenery, as place "scenery": each stage scenery's ambient light, the caves' lanterns
// that dim where they overlap, the lightning over the tomato fields, and the beach's tide, clouds
// and gulls (clouds drift over the plains too). It adds them to the combat screen's "Level_"
// sceneries, so every stage of a scenery carries its own.
class SceneryPlace {
public:
    static void Register();
};
