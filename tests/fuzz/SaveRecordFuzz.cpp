// The save file's reader and writer: a stream either reads as one whole record, which then writes
// and reads back unchanged, or fails and leaves the record as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/Log.h"
#include "platform/Nrbf.h"
#include "kit/SaveFile.h"
#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {
namespace {

// A record whose every field differs from a new record's, so that a read that changed only some
// fields before failing would show.
SaveFile::Data Marked() {
    SaveFile::Data record;
    int n = 1;
    SaveFile::Data::ForEachField(record, [&](const char*, auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>) {
            field = !field;
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            field = "marked " + std::to_string(n);
        } else {
            field = static_cast<T>(-1000 - n);
        }
        ++n;
    });
    return record;
}

// The record as the stream reader's member list, as the save file builds it.
platform::NrbfRecord AsNrbf(const SaveFile::Data& record) {
    platform::NrbfRecord nrbf{SaveFile::RECORD_CLASS_NAME, {}};
    SaveFile::Data::ForEachField(record, [&](const char* name, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, int>)
            nrbf.members.push_back({name, static_cast<std::int32_t>(field)});
        else
            nrbf.members.push_back({name, field});
    });
    return nrbf;
}

}  // namespace

int SaveRecord(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    const std::string_view bytes = Text(data, size);

    const SaveFile::Data marked = Marked();
    const std::string markedBytes = SaveFile::WriteRecord(marked);

    // The stream reader alone keeps the same promise for its member list.
    platform::NrbfRecord nrbf = AsNrbf(marked);
    std::string nrbfError;
    const bool nrbfRead = platform::Nrbf::Read(bytes, nrbf, &nrbfError);
    if (!nrbfRead) {
        Expect(platform::Nrbf::Write(nrbf, SaveFile::RECORD_LIBRARY_NAME) == markedBytes,
               "a failed stream read leaves the member list untouched");
    }
    SaveFile::Data record = marked;
    std::string error;
    if (!SaveFile::ReadRecord(bytes, record, &error)) {
        Expect(!error.empty(), "a failed read says why");
        Expect(!nrbfRead, "the save file and the stream reader agree on what reads");
        Expect(SaveFile::WriteRecord(record) == markedBytes, "a failed read leaves the record untouched");
        return 0;
    }
    Expect(error.empty(), "a read that succeeds reports no error");
    Expect(nrbfRead, "the save file and the stream reader agree on what reads");

    // Compared as written bytes: a float field may hold a NaN, which never equals itself.
    const std::string written = SaveFile::WriteRecord(record);
    SaveFile::Data again = marked;
    std::string againError;
    Expect(SaveFile::ReadRecord(written, again, &againError), "a written record reads back: " + againError);
    Expect(SaveFile::WriteRecord(again) == written, "a written record reads back with every field as it was");
    return 0;
}

}  // namespace fuzz
