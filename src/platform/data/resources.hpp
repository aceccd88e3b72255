// Resources by name under the assets folder: template objects and raw text, never outside that folder.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace magnetar {

class GameObject;
class Scene;

/// True for names like "levels/Level01": relative, no "..", no empty or hidden segments, no backslashes.
bool IsSafeResourceName(std::string_view name);

class Resources {
public:
    explicit Resources(std::filesystem::path assetsRoot);
    ~Resources();

    const std::filesystem::path& root() const { return root_; }
    /// The file of a resource name with the given extension (".json"); nullopt for unsafe names.
    std::optional<std::filesystem::path> Resolve(std::string_view name, std::string_view extension) const;
    /// A template object loaded from "<name>.json", kept for the whole run; nullptr (and an error
    /// logged and kept in lastError()) when the name is unsafe, missing or malformed.
    GameObject* LoadTemplate(std::string_view name);
    std::optional<std::string> ReadText(std::string_view name, std::string_view extension) const;
    const std::string& lastError() const { return lastError_; }
    /// The scene that holds templates: never live, never ticked.
    Scene& store() { return *store_; }

private:
    std::filesystem::path root_;
    std::unique_ptr<Scene> store_;
    std::map<std::string, GameObject*, std::less<>> templates_;
    std::set<std::string, std::less<>> loading_;  // guards against templates that include themselves
    std::string lastError_;
};

}  // namespace magnetar
