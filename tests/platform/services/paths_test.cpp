/*
 * Checks how the data folder is chosen and created, and how the file helpers report failure. The
 * choice is tested as a pure function on a table of inputs, then once through the real
 * environment. The helpers run on a temporary folder and answer with false or an empty optional
 * when a path can't be used.
 */
#include "platform/services/paths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "temp_dir.hpp"

namespace magnetar {
namespace {
namespace fs = std::filesystem;

// Null pointers stand for unset variables and nullopt for no override, both distinct from values
// that are set but empty.
struct FolderCase {
    const char* name;
    std::optional<fs::path> overrideDir;
    const char* xdg;
    const char* home;
    fs::path expected;
};

TEST(DataFolder, ResolvesOverrideThenXdgThenHome) {
    // A relative XDG path is skipped in favour of home, whereas a relative override is kept and
    // resolved against the current directory.
    const FolderCase cases[] = {
        {"override wins", fs::path("/games/mine"), "/xdg", "/home/u", "/games/mine"},
        {"xdg", std::nullopt, "/xdg", "/home/u", "/xdg/magnetar"},
        {"empty xdg ignored", std::nullopt, "", "/home/u", "/home/u/.local/share/magnetar"},
        {"relative xdg ignored", std::nullopt, "rel", "/home/u", "/home/u/.local/share/magnetar"},
        {"no xdg", std::nullopt, nullptr, "/home/u", "/home/u/.local/share/magnetar"},
        {"empty override ignored", fs::path(), "/xdg", "/home/u", "/xdg/magnetar"},
        {"nothing set", std::nullopt, nullptr, nullptr, "magnetar-data"},
        {"relative override made absolute", fs::path("rel/dir"), nullptr, nullptr,
         fs::current_path() / "rel/dir"},
    };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(ResolveDataFolder(c.overrideDir, c.xdg, c.home), c.expected) << c.name;
    }
}

TEST(DataFolder, ReadsEnvironmentAndCreatesTheFolder) {
    testing::TempDir dir;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copies the text, because the setenv below may invalidate the pointer from getenv.
    const std::optional<std::string> saved = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);

    const fs::path folder = DataFolder(std::nullopt);
    EXPECT_EQ(folder, dir / "magnetar");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_directory(DataFolder(dir / "a/b/c")));

    if (saved) ::setenv("XDG_DATA_HOME", saved->c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
}

TEST(FileHelpers, CreateReadRemoveWithoutThrowing) {
    testing::TempDir dir;
    const fs::path file = dir / "note.txt";
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(ReadWholeFile(file).has_value());
    EXPECT_TRUE(RemoveFile(file)) << "deleting a missing file leaves no file: success";

    ASSERT_TRUE(CreateEmptyFile(file));
    EXPECT_TRUE(FileExists(file));
    // An existing empty file gives an engaged optional with an empty string, unlike the missing
    // file above, which gives no value.
    EXPECT_EQ(ReadWholeFile(file), std::string());

    // The explicit length 3 keeps the bytes after the embedded zero, which would otherwise end the
    // string at "a".
    ASSERT_TRUE(WriteFileDurably(file, std::string("a\0b", 3)));
    EXPECT_EQ(ReadWholeFile(file), std::string("a\0b", 3));
    EXPECT_FALSE(FileExists(dir / "note.txt.tmp"));

    EXPECT_TRUE(RemoveFile(file));
    EXPECT_FALSE(FileExists(file));

    EXPECT_FALSE(FileExists(dir.path())) << "a folder is not a file";
    EXPECT_FALSE(ReadWholeFile(dir.path()).has_value());
    EXPECT_FALSE(CreateEmptyFile(dir / "no/such/folder/x"));
    EXPECT_FALSE(WriteFileDurably(dir / "no/such/folder/x", "data"));
}

}  // namespace
}  // namespace magnetar
