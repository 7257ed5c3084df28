#pragma once
// The alleyway's story pieces, as place "alleyway": the wake-up opening on the alleyway's
// scenery (every stage of that scenery carries it; it keeps itself only on the first), and its
// credits line and title logo on the UI.
class AlleywayPlace {
public:
    static void Register();
};
