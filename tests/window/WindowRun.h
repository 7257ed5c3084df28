#pragma once
// The whole program's run on the window host, in a test: a data folder of its own and a captured
// log; what a run leaves behind in the process (the backend, the analytics default, the save
// file's subscribers, a quit asked for) is put back after each run and at the end.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "kit/SaveFile.h"
#include "platform/Analytics.h"
#include "platform/Quit.h"
#include "server/CloudHelper.h"
#include "tests/support/TempFolder.h"

namespace testwindow {

class WindowRunTest : public ::testing::Test {
protected:
    ~WindowRunTest() override { ResetAfterRun(); }
    static void ResetAfterRun() {
        CloudHelper::backend.reset();
        platform::Analytics::SetDefault(nullptr);
        SaveFile::ClearSubscribers();
        platform::Quit::Reset();
    }
    testsupport::TempFolder folder{true};
    engine::LogCapture log;
};

}  // namespace testwindow
