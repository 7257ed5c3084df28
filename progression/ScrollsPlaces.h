#pragma once
// The scrolls' places: the Scrolls of Wisdom screen as the main menu's "SCROLLS" tab ("Scrolls
// screen": "Scroll grid", "Scribe button", the selection panel, "Scroll choices", "Stats button"
// and "Stats page"), and the meditation rug in the hall hub ("Meditation rug", left of the
// healing tank, with its menu "Rug menu" on the UI: "Meditate button", "Power nap button",
// "Rug close button", "Nugget gain").
class ScrollsPlaces {
public:
    // Registers "scrolls-tab" (built under the UI after the menu) and "meditation-rug" (built
    // under the UI once the hub exists).
    static void Register();
};
