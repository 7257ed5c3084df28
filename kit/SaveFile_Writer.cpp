// The save file's writer: one thread of its own writes the records handed to it, in order, each
// whole and synced (Files::WriteAtomically), so no frame waits for the disk. Failures go back to
// the main thread; the component waits for the writer when it goes.
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "kit/AlertMessage.h"
#include "kit/SaveFile.h"
#include "platform/Files.h"
#include "platform/WorkerThread.h"

class SaveFile::Writer {
public:
    // Any number of writes may wait; each one runs after the ones handed over before it.
    void Write(std::string path, std::string bytes) {
        {
            std::lock_guard lock(shared_->mutex);
            ++shared_->pending;
        }
        thread_.Post([shared = shared_, path = std::move(path), bytes = std::move(bytes)] {
            std::string error;
            const bool written = platform::Files::WriteAtomically(
                path, bytes, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, &error);
            {
                std::lock_guard lock(shared->mutex);
                shared->outcomes.push_back(written ? std::nullopt : std::optional<std::string>(std::move(error)));
                --shared->pending;
            }
            shared->done.notify_all();
            engine::Scene::PostToMainThread([weak = std::weak_ptr<Shared>(shared)] {
                if (const auto s = weak.lock()) s->Report();
            });
        });
    }

    void Finish() {
        {
            std::unique_lock lock(shared_->mutex);
            shared_->done.wait(lock, [this] { return shared_->pending == 0; });
        }
        shared_->Report();
    }

private:
    // What the writer's jobs share with the main thread; the jobs never hold the writer itself.
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        int pending = 0;
        // Each write's outcome, in order: none for a save that reached the file, else its error.
        std::vector<std::optional<std::string>> outcomes;

        // Main thread: the outcomes that came in, once each.
        void Report() {
            std::vector<std::optional<std::string>> taken;
            {
                std::lock_guard lock(mutex);
                taken.swap(outcomes);
            }
            for (const std::optional<std::string>& error : taken) {
                if (error) {
                    SaveFile::ReportSaveFailure(*error);
                } else {
                    SaveFile::ReportSaveWritten();
                }
            }
        }
    };

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    // Last, so that it finishes first: its jobs run to the end before anything else goes.
    platform::WorkerThread thread_;
};

void SaveFile::HandToWriter(std::string bytes) {
    if (!writer_) writer_ = std::make_shared<Writer>();
    writer_->Write(SAVE_FILE_PATH, std::move(bytes));
}

void SaveFile::FinishWriting() {
    if (writer_) writer_->Finish();
}

void SaveFile::OnDestroy() {
    // Nothing handed over is lost, and its failures are still told.
    FinishWriting();
    writer_.reset();
}

void SaveFile::ReportSaveFailure(const std::string& error, const char* toldPlayer) {
    engine::Log::Error("SaveFile: Error saving! " + error);
    onSaveError(error, SAVE_FILE_NAME);
    // The log alone is not enough: the player learns that his game is not being kept, once.
    if (!instance || instance->saveTroubleTold_) return;
    instance->saveTroubleTold_ = true;
    if (AlertMessage::instance) {
        AlertMessage::instance->ShowMessage(toldPlayer);
    } else {
        engine::Log::Error(std::string("SaveFile: No alert to tell the player: ") + toldPlayer);
    }
}

void SaveFile::ReportSaveWritten() {
    if (instance) instance->saveTroubleTold_ = false;
}
