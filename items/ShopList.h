#pragma once
// The shop screen's list. This is the least form the server client needs so far: the request to
// fetch the stock anew on the next opening. The shop code fills in the screen.
class ShopList {
public:
    // Set: the next opening fetches the stock from the server.
    static inline bool refreshOnNextOpen = false;
    static void RefreshShopOnNextOpen() { refreshOnNextOpen = true; }
};
