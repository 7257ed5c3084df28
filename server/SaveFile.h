#pragma once
// The local save record and its subscribers. This is the least form the shell needs so far: the
// record's volume and button-layout fields, subscription and hydration. The save file's loading,
// saving, autosave and the rest of the record complete it.
#include <functional>
#include <vector>

#include "engine/Component.h"

class SaveFile : public engine::Component {
public:
    // The one save record; fields in file order.
    struct Data {
        float masterVolume = 1;
        float sfxVolume = 1;
        float musicVolume = 1;
        float dpadAdjustmentX = 0;
        float dpadAdjustmentY = 0;
        float abxAdjustmentX = 0;
        float abxAdjustmentY = 0;
    };

    // A subscriber: with isLoading it copies its state out of the record, otherwise into it.
    // Subscribers outlive nothing: one bound to a component must check that it is still alive.
    using Drink = std::function<void(Data& record, bool isLoading)>;

    // The scene's save file; empty until its component wakes and again once it is destroyed.
    static inline SaveFile* instance = nullptr;

    // True once the record has been loaded (or reset) at start.
    bool isLoaded = false;
    Data data;

    // Appends the subscriber; when the save file exists and is loaded it is called at once with
    // (record, true).
    static void Subscribe(Drink mouth);
    // Every subscriber, in subscription order, with the save file's record and the loading flag.
    // Nothing happens without a save file.
    static void HydrateTheBoys();
    // Every subscriber, in subscription order, with the given record and flag.
    static void CallSubscribers(Data& record, bool isLoading);
    // Forgets every subscriber (between tests).
    static void ClearSubscribers();

    void Awake() override;
    void OnDestroy() override;

private:
    static std::vector<Drink>& ThirstyBoys();
};
