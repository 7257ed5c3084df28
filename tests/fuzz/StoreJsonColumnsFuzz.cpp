// The store's JSON columns, read back by the local backend's functions: the first byte picks the
// column of a checked-in player's rows, the rest is what it holds. Every call that reads it is
// answered (a column that does not read fails the call cleanly), and a call that fails leaves the
// column as it was.
#include <sqlite3.h>

#include <string>

#include "engine/Log.h"
#include "platform/LocalBackendMeta.h"
#include "platform/LocalBackendPlayer.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/fuzz/LocalBackendCalls.h"

namespace fuzz {
namespace {

struct Column {
    const char* table;
    const char* column;
};
constexpr Column COLUMNS[] = {
    {"player_items", "record"},  {"player_progress", "next_drop"}, {"player_growth", "record"},
    {"player_growth", "hidden"}, {"player_meta", "state"},
};

// The column of every row of the player, as the store holds it; none when no row has one.
std::optional<std::string> Held(platform::LocalBackend& backend, const Column& c) {
    std::optional<std::string> text;
    backend.WithStore([&](platform::SqliteDatabase& store) {
        const std::string sql = std::string("SELECT ") + c.column + " FROM " + c.table + " LIMIT 1";
        platform::SqliteStatement read = store.Prepare(sql.c_str());
        if (read.Step() && !read.ColumnIsNull(0)) text = read.ColumnText(0);
    });
    return text;
}

}  // namespace

int StoreJsonColumns(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    std::string_view bytes = Text(data, size);
    const Column& column = COLUMNS[bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % std::size(COLUMNS)];
    if (!bytes.empty()) bytes.remove_prefix(1);
    const std::string text(bytes);

    LocalBackendCalls calls;
    if (calls.LogIn("fuzz-player")) {
        Fail("a new account cannot log in");
        return 0;
    }
    // Rows in every table a column belongs to: the starting outfit, a drop waiting, the growth
    // and the meta state.
    calls.MustRun("CheckIn", LocalBackendCalls::CheckInParameters());
    calls.MustRun("AddPlayerExperience", platform::Json{{"expGained", 0}, {"requestId", "fuzz-sync"}});
    calls.MustRun("FlagForDeletion", std::nullopt);

    // Written as text, as the backend writes them; programmed SQL with the column named in code.
    bool written = false;
    calls.backend().WithStore([&](platform::SqliteDatabase& store) {
        const std::string sql = std::string("UPDATE ") + column.table + " SET " + column.column + " = ?1";
        store.Prepare(sql.c_str()).Bind(1, std::string_view(text)).Step();
        written = sqlite3_changes(store.handle()) > 0;
    });
    if (!written) return 0;

    // The store's own readers of the columns, then the first call of every session, which reads
    // them all into the player's record.
    std::string account;
    calls.backend().WithStore([&](platform::SqliteDatabase& store) {
        platform::SqliteStatement read = store.Prepare("SELECT account_id FROM account_logins");
        if (read.Step()) account = read.ColumnText(0);
    });
    const std::optional<std::string> before = Held(calls.backend(), column);
    calls.backend().WithStore([&](platform::SqliteDatabase& store) {
        namespace lb = platform::local_backend;
        const auto reading = [&](auto read) {
            try {
                read();
            } catch (const platform::SqliteError&) {
                // A column that does not read is a damaged store, said as such.
            }
        };
        reading([&] { lb::LoadItems(store, account); });
        reading([&] { lb::LoadProgress(store, account); });
        reading([&] { lb::LoadGrowth(store, account); });
        reading([&] { lb::LoadMeta(store, account); });
        reading([&] { lb::PlayerRecordJson(store, account); });
    });
    Expect(Held(calls.backend(), column) == before, "reading a column never writes it");
    const LocalBackendCalls::Outcome checkIn = calls.Run("CheckIn", LocalBackendCalls::CheckInParameters());
    const auto* result = std::get_if<platform::ExecuteFunctionResult>(&checkIn);
    if (!result || result->error) Expect(Held(calls.backend(), column) == before, "a failed check-in writes nothing");
    bool inventoryAnswered = false;
    calls.backend().GetUserInventory([&](const platform::UserInventoryResult&) { inventoryAnswered = true; },
                                     [&](const platform::BackendError&) { inventoryAnswered = true; });
    calls.Until([&] { return inventoryAnswered; });
    return 0;
}

}  // namespace fuzz
