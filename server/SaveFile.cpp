#include "server/SaveFile.h"

std::vector<SaveFile::Drink>& SaveFile::ThirstyBoys() {
    static std::vector<Drink> thirstyBoys;
    return thirstyBoys;
}

void SaveFile::Subscribe(Drink mouth) {
    if (!mouth) return;
    ThirstyBoys().push_back(mouth);
    if (instance && instance->isLoaded) mouth(instance->data, true);
}

void SaveFile::HydrateTheBoys() {
    if (!instance) return;
    CallSubscribers(instance->data, true);
}

void SaveFile::CallSubscribers(Data& record, bool isLoading) {
    // A subscriber may subscribe others while being called; they join the next pass.
    const std::vector<Drink> snapshot = ThirstyBoys();
    for (const Drink& mouth : snapshot) mouth(record, isLoading);
}

void SaveFile::ClearSubscribers() { ThirstyBoys().clear(); }

void SaveFile::Awake() { instance = this; }

void SaveFile::OnDestroy() {
    if (instance == this) instance = nullptr;
}
