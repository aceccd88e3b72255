/*
 * At start an existing file is opened and closed again, and a missing one is created empty.
 */
#include "game/flow/file_manager.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"

namespace magnetar {

std::filesystem::path FileManager::FilePath() const {
    // Joins plain strings, so dataPath must bring its own leading separator; the path operator /
    // would instead let an absolute dataPath replace the folder.
    return std::filesystem::path(CurrentDataFolder().string() + dataPath);
}

void FileManager::Start() {
    if (FileExists(FilePath()))
        Load();
    else
        Save();
}

void FileManager::Save() {
    const auto path = FilePath();
    if (!CreateEmptyFile(path)) Log::Error("save file: cannot create " + path.string() + ": " + std::strerror(errno));
}

void FileManager::Load() {
    const auto path = FilePath();
    if (!FileExists(path)) {
        Log::Error("save file: cannot open " + path.string() + ": no such file");
        return;
    }
    // Opening for both in and out neither creates a file nor truncates it.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file.is_open()) Log::Error("save file: cannot open " + path.string() + ": " + std::strerror(errno));
}

bool FileManager::Delete() { return RemoveFile(FilePath()); }

}  // namespace magnetar
