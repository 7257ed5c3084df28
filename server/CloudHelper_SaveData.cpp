/*
 * Turns the save record into the JSON copy kept on the server and reads that copy back. Both
 * directions walk the fields through ForEachField, so they share the field names. Saving events
 * lead to an upload while the player is logged in; a downloaded copy is parsed as a whole and
 * reaches SaveFile only if each field present could be read. Upload failures are reported as
 * events.
 */
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "server/CloudHelper.h"


namespace {

template <typename T>
bool FitsIn(const platform::Json& value) {
    // The unsigned case comes first since is_number_integer also holds for unsigned values, which
    // could wrap when read as int64.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
    }
    return false;
}

// One field from its JSON value; false when the value has the wrong type for the field.
template <typename T>
bool ReadField(const platform::Json& value, T& field) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) return false;
        field = value.get<bool>();
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::int64_t>) {
        // The range is checked before the cast, so a number too large for the field is refused and
        // not cut down to some other value.
        if (!FitsIn<T>(value)) return false;
        field = value.is_number_unsigned() ? static_cast<T>(value.get<std::uint64_t>()) : static_cast<T>(value.get<std::int64_t>());
    } else if constexpr (std::is_same_v<T, float>) {
        // A non-finite float is written as null by older copies: it keeps the new record's value,
        // which the field already holds.
        if (value.is_null()) return true;
        // A number beyond a float's range has no float value (converting it is undefined).
        if (!value.is_number()) return false;
        const auto number = value.get<double>();
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused as well. 1e300 is a valid double but fails here.
        if (!(std::abs(number) <= std::numeric_limits<float>::max())) return false;
        field = static_cast<float>(number);
    } else {
        if (value.is_null()) {
            // Null is a proper value for these fields and clears them; it is not treated as a
            // wrong type.
            field.reset();
        } else if (value.is_string()) {
            field = value.get<std::string>();
        } else {
            return false;
        }
    }
    return true;
}

void ReportSaveError(const std::string& context, const std::string& message) {
    // Save errors can occur before the log-in, and then no event is sent.
    if (!CloudHelper::isLoggedIn) return;
    CloudHelper::EventProperties properties = CloudHelper::EventProperties::object();
    properties["Context"] = context;
    properties["Message"] = message;
    CloudHelper::SubmitEvent("SaveFile_SaveError", properties);
}

}  // namespace

platform::Json CloudHelper::SaveDataToJson(const SaveFile::Data& data) {
    // JSON has no NaN or infinity: such a float (ki over a maximum not known yet) is written as a
    // new record's value, so the copy stays readable.
    const SaveFile::Data fresh;
    platform::Json object = platform::Json::object();
    // The first pass fills in each field from a new record, the second overwrites it with the real
    // value. A float skipped by the second pass thus keeps its default, and no key is missing.
    SaveFile::Data::ForEachField(fresh, [&](const char* name, const auto& field) { object[name] = platform::ToJson(field); });
    SaveFile::Data::ForEachField(data, [&](const char* name, const auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, float>) {
            if (!std::isfinite(field)) return;
        }
        object[name] = platform::ToJson(field);
    });
    // A legacy password waiting for protected storage stays on the device.
    object["password"] = nullptr;
    return object;
}

// Gives a complete record or none. Keys missing from the text keep a new record's values, and keys
// the record does not know are ignored, so copies with fewer or more fields can still be read.
std::optional<SaveFile::Data> CloudHelper::JsonToSaveData(std::string_view text, std::string* error) {
    std::string why;
    const auto json = platform::ParseJson(text, &why);
    if (!json || !json->is_object()) {
        if (error) *error = json ? "not a JSON object" : why;
        return std::nullopt;
    }
    SaveFile::Data data;
    std::string badKey;
    SaveFile::Data::ForEachField(data, [&](const char* name, auto& field) {
        // The walk over the fields cannot be broken off from here, so the rest are passed over
        // once one has failed. The error names the first bad field.
        if (!badKey.empty()) return;
        const auto it = json->find(name);
        if (it != json->end() && !ReadField(*it, field)) badKey = name;
    });
    if (!badKey.empty()) {
        if (error) *error = "the value of " + badKey + " has the wrong type";
        return std::nullopt;
    }
    return data;
}

void CloudHelper::UpdateExternalSaveData(const SaveFile::Data& data) {
    try {
        // Thrown so that a missing client takes the same path as other failures: the catch logs it
        // and reports it, and the caller is not interrupted.
        if (!backend) throw std::runtime_error("no backend client");
        platform::UpdateUserDataRequest request;
        request.data[PLAYER_DATA_KEY_EXTRA_SAVE_DATA] = platform::JsonText(SaveDataToJson(data));
        backend->UpdateUserData(
            request, [](const platform::NoResult&) {},
            [](const platform::BackendError& error) {
                ReportSaveError("Failed to call UpdateUserData in CloudHelper.UpdateExternalSaveData",
                                error.errorMessage);
            });
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("CloudHelper: Error in UpdateExternalSaveData. ") + e.what());
        ReportSaveError("Exception in CloudHelper.UpdateExternalSaveData", e.what());
    }
}

// The log-in is tested when an event arrives, not when the listeners are added, so they can be set
// up before the player logs in.
void CloudHelper::ListenToSaveFile() {
    const auto serverCopy = SaveFile::onServerCopyDue.Add([](const SaveFile::Data& data) {
        if (isLoggedIn) UpdateExternalSaveData(data);
    });
    const auto saveError = SaveFile::onSaveError.Add([](const std::string& message, const std::string& fileName) {
        if (!isLoggedIn) return;
        EventProperties properties = EventProperties::object();
        properties["Message"] = message;
        properties["Stack"] = "SaveFile::Save writing " + fileName;
        SubmitEvent("SaveFile_SaveError", properties);
    });
    // Each entry undoes one registration with the id that Add returned. Running them is what
    // detaches the two listeners.
    saveFileListeners_ = {
        [serverCopy] { SaveFile::onServerCopyDue.Remove(serverCopy); },
        [saveError] { SaveFile::onSaveError.Remove(saveError); },
    };
}

void CloudHelper::ParseExtraSaveData(const std::string& data) {
    std::string error;
    const auto record = JsonToSaveData(data, &error);
    // An unreadable copy is logged and dropped before SaveFile is touched, so the local record
    // stays as it was.
    if (!record) {
        engine::Log::Error("CloudHelper: The server copy of the save record is unreadable: " + error);
        return;
    }
    SaveFile::UpdateFromServer(*record);
}
