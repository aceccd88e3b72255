// Keeps every test of this binary away from the real data folder and quiet on stderr.
#include <gtest/gtest.h>

#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"
#include "temp_dir.hpp"

namespace {

class ServicesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<magnetar::testing::TempDir>();
        magnetar::SetDataFolder(dir_->path() / "data");
        magnetar::Log::SetQuiet(true);
    }
    void TearDown() override { dir_.reset(); }

private:
    std::unique_ptr<magnetar::testing::TempDir> dir_;
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

}  // namespace
