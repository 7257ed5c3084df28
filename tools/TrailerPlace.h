#pragma once
// The trailer helper's set, as place "trailer": the villain's close-up picture and its two laugh
// frames, the farm backdrop with the small villain figure and its two frames, the laugh, and the
// farm beat's eight words on the UI canvas, all put away; the helper gets every one of them, and
// an audio source for the laughs and the words' hits. Built after the UI canvas.
class TrailerPlace {
public:
    static void Register();
};
