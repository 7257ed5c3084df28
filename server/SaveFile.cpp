/*
 * Keeps one list of subscribers for the whole program, apart from any save file, so subscribing
 * works before one exists.
 */
#include "server/SaveFile.h"

std::vector<SaveFile::Drink>& SaveFile::ThirstyBoys() {
    static std::vector<Drink> thirstyBoys;
    return thirstyBoys;
}

void SaveFile::Subscribe(Drink mouth) {
    if (!mouth) return;
    ThirstyBoys().push_back(mouth);
    // Calls the parameter rather than the stored entry, which could move if the subscriber adds
    // others.
    if (instance && instance->isLoaded) mouth(instance->data, true);
}

void SaveFile::Unsubscribe(const Drink& mouth) {
    std::erase_if(ThirstyBoys(), [&](const Drink& d) { return d.SameAs(mouth); });
}

void SaveFile::HydrateTheBoys() {
    if (!instance) return;
    CallSubscribers(instance->data, true);
}

void SaveFile::CallSubscribers(Data& record, bool isLoading) {
    // A subscriber may subscribe or unsubscribe others while being called; changes apply to the
    // next pass.
    const std::vector<Drink> snapshot = ThirstyBoys();
    for (const Drink& mouth : snapshot) mouth(record, isLoading);
}

void SaveFile::ClearSubscribers() { ThirstyBoys().clear(); }

void SaveFile::Start() { instance = this; }

void SaveFile::OnDestroy() {
    // Leaves the pointer alone when another save file has already taken it over.
    if (instance == this) instance = nullptr;
}
