/*
 * Resolves the folder for the game's data and wraps file operations so that failures come back as
 * return values, some with an error text. The current folder lives in one mutex-guarded slot,
 * filled by SetDataFolder or by the first read. Durable writing is layered: WriteAll pushes out
 * the bytes, WriteFileSynced adds fsync and close, and WriteFileDurably applies that to a
 * temporary file before renaming it. The sync must come before the rename, or a crash could leave
 * the final name on incomplete contents.
 */
#include "platform/services/paths.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace magnetar {
namespace fs = std::filesystem;

namespace {

bool IsUsableDir(const char* value) {
    return value != nullptr && value[0] != '\0' && fs::path(value).is_absolute();
}

std::mutex& CurrentMutex() {
    static std::mutex m;
    return m;
}

std::optional<fs::path>& CurrentSlot() {
    static std::optional<fs::path> slot;
    return slot;
}

void SetError(std::string* error, const std::string& what) {
    // Callers report before they clean up, since a later close or unlink could overwrite errno.
    if (error) *error = what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        // write may take fewer bytes than asked: with 10 left and n = 4, data moves on by 4 and
        // the next round offers the other 6.
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            // A signal arrived before anything was written, so the same bytes are offered again.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

fs::path ResolveDataFolder(const std::optional<fs::path>& overrideDir, const char* xdgDataHome,
                           const char* home) {
    // An empty override counts as none, so SetDataFolder with an empty path selects the default
    // location.
    if (overrideDir && !overrideDir->empty()) {
        std::error_code ec;
        fs::path absolute = fs::absolute(*overrideDir, ec);
        // If the path cannot be made absolute, the override is kept as given.
        return ec ? *overrideDir : absolute;
    }
    if (IsUsableDir(xdgDataHome)) return fs::path(xdgDataHome) / "magnetar";
    if (IsUsableDir(home)) return fs::path(home) / ".local" / "share" / "magnetar";
    return fs::path("magnetar-data");
}

fs::path DataFolder(const std::optional<fs::path>& overrideDir) {
    fs::path folder =
        ResolveDataFolder(overrideDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

void SetDataFolder(const fs::path& folder) {
    // Resolved before locking, so the mutex is not held while folders are created.
    fs::path resolved = DataFolder(folder);
    std::lock_guard lock(CurrentMutex());
    CurrentSlot() = std::move(resolved);
}

const fs::path& CurrentDataFolder() {
    std::lock_guard lock(CurrentMutex());
    auto& slot = CurrentSlot();
    if (!slot) slot = DataFolder(std::nullopt);
    return *slot;
}

bool FileExists(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

bool CreateEmptyFile(const fs::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out);
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
    if (!FileExists(file)) return std::nullopt;  // a folder opens fine but reads nothing
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // For an empty file this sets failbit on text, not on in, so the result is an empty string
    // rather than nullopt.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

bool RemoveFile(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    return !ec;
}

bool WriteFileSynced(const fs::path& file, std::string_view contents, std::string* error) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, "cannot create " + file.string());
        return false;
    }
    bool ok = WriteAll(fd, contents);
    if (!ok) SetError(error, "cannot write " + file.string());
    if (ok && ::fsync(fd) != 0) {
        SetError(error, "cannot sync " + file.string());
        ok = false;
    }
    // close runs even after a failure, to release the descriptor, but its own error is reported
    // only when nothing failed earlier, so the first cause is kept.
    if (::close(fd) != 0 && ok) {
        SetError(error, "cannot close " + file.string());
        ok = false;
    }
    return ok;
}

bool SyncDirectory(const fs::path& folder) {
    // The parent path of a bare file name is empty, which open would reject; it stands for the
    // current directory.
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteFileDurably(const fs::path& file, std::string_view contents, std::string* error) {
    fs::path temp = file;
    // The temporary file sits beside the target because rename cannot cross file systems.
    temp += ".tmp";
    if (!WriteFileSynced(temp, contents, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        SetError(error, "cannot rename " + temp.string() + " to " + file.string());
        ::unlink(temp.c_str());
        return false;
    }
    SyncDirectory(file.parent_path());
    return true;
}

}  // namespace magnetar
