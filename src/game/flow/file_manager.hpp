// Makes sure the (empty) save file exists in the data folder before the first frame.
#pragma once

#include <filesystem>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

/// Sits on the game manager's object. The file carries no data; progress lives in the settings.
class FileManager : public Component {
    MAGNETAR_COMPONENT(FileManager)
public:
    /// The file name with its leading separator, appended to the data folder.
    std::string dataPath = "/file.data";

    /// Data folder + dataPath.
    std::filesystem::path FilePath() const;
    /// Creates the file empty (cutting an existing one); failures go to the error log.
    void Save();
    /// Opens the existing file and closes it without reading; failures go to the error log.
    void Load();
    /// Deletes the file; true when no file is left (a missing file is fine).
    bool Delete();

    void Start() override;

    static void Fields(FieldTable<FileManager>&) {}
};

}  // namespace magnetar
