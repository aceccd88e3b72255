// A fresh folder under the system temp dir for one test, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace magnetar::testing {

class TempDir {
public:
    TempDir() {
        // Kept in a modifiable string, because mkdtemp replaces the X characters in place with the
        // name it created.
        std::string pattern = (std::filesystem::temp_directory_path() / "magnetar-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::filesystem::filesystem_error(
            "mkdtemp", std::make_error_code(std::errc::io_error));
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without a filesystem exception, which must not
        // escape a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder when destroyed, while the original still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace magnetar::testing
