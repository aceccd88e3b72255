/*
 * Checks the log's two outputs, a file and a bounded in-memory history, plus rotation and the
 * choice of default file. Each test starts with an empty history and a log file in its own
 * temporary folder, logs some lines, then compares what the history and the file hold. The log is
 * process-wide, so its file must be reset before that folder disappears.
 */
#include "platform/services/log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/services/paths.hpp"
#include "temp_dir.hpp"

namespace magnetar {
namespace {
namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearRecent();
        Log::SetFile(dir / "test.log");
    }
    // Runs before dir is destroyed, so the log has left the folder by the time it is deleted.
    void TearDown() override { Log::SetFile({}); }
    testing::TempDir dir;
};

TEST_F(LogTest, LinesCarryLevelAndReachFileAndHistory) {
    Log::Info("hello");
    Log::Warn("careful");
    Log::Error("broken");
    const std::vector<std::string> expected = {"[info] hello", "[warn] careful", "[error] broken"};
    EXPECT_EQ(Log::Recent(), expected);

    const std::string text = ReadWholeFile(dir / "test.log").value_or("");
    for (const std::string& line : expected) EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(LogTest, HistoryKeepsOnlyTheNewestLines) {
    for (int i = 0; i < 100; ++i) Log::Info("line " + std::to_string(i));
    const auto recent = Log::Recent();
    ASSERT_EQ(recent.size(), Log::kRecentLines);
    // 100 lines were logged and the last 64 remain: 100 - 64 = 36 is the oldest.
    EXPECT_EQ(recent.front(), "[info] line 36");
    EXPECT_EQ(recent.back(), "[info] line 99");
}

TEST_F(LogTest, UnopenableFileIsReportedAndLinesStillKept) {
    Log::SetFile(dir / "missing-folder" / "x.log");
    Log::Error("still here");
    Log::Error("and here");
    EXPECT_TRUE(Log::RecentContains("cannot open log file"));
    EXPECT_TRUE(Log::RecentContains("[error] and here"));
    int reports = 0;
    for (const auto& line : Log::Recent()) reports += line.find("cannot open") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(LogTest, LargeFileIsRotatedAtOpen) {
    const fs::path file = dir / "big.log";
    // The file must exceed the limit before SetFile, since rotation is tested at opening, not
    // while lines are added.
    ASSERT_TRUE(WriteFileDurably(file, std::string(Log::kRotateBytes + 10, 'x')));
    Log::SetFile(file);
    Log::Info("fresh");
    EXPECT_TRUE(FileExists(dir / "big.log.old"));
    EXPECT_LT(fs::file_size(file), 100u);
}

TEST_F(LogTest, DefaultFileFollowsTheDataFolder) {
    const fs::path previous = CurrentDataFolder();
    Log::SetFile({});
    SetDataFolder(dir / "data");
    Log::Info("into the data folder");
    // The folder setting outlives the test while dir does not, so the old value goes back.
    SetDataFolder(previous);
    const std::string text = ReadWholeFile(dir / "data" / "magnetar.log").value_or("");
    EXPECT_NE(text.find("into the data folder"), std::string::npos);
}

}  // namespace
}  // namespace magnetar
