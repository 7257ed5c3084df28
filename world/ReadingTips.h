#pragma once
// The reading tips of the world that no level builds: the hall sensei's word on where the gi and
// the belt go, and the one the dream's waking shows as the fire takes the fighter. Each is a panel
// of the tip overlay that closes with its OK; they are built with the popups (ShellPlaces'
// TIP_PANELS_FOLDER).
class ReadingTips {
public:
    static void Register();
};
