// Reading scene and template files into objects; bad data stops with one clear message.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/data/fields.hpp"

namespace magnetar {

class GameObject;
class Scene;
class Resources;

struct LoadOutcome {
    std::vector<GameObject*> roots;
    std::string error;  // "<file>: at <json path>: expected <what>" when the load failed
    bool ok() const { return error.empty(); }
};

/// A check over a whole loaded tree (each root of a scene or template file), run after every
/// component's own Validate; it reports bad data with ctx.Fail. Engine modules add theirs when
/// installed (adding the same check twice keeps one).
using TreeCheck = void (*)(GameObject& root, LoadContext& ctx);
void AddTreeCheck(TreeCheck check);

/// Builds the objects of a parsed scene document ({"name", "objects": [...]}) or template document
/// (one object) into `scene`, not live yet. On error nothing is left behind.
LoadOutcome BuildObjects(const Json& doc, bool isTemplate, const std::string& fileLabel, Scene& scene,
                         Resources* resources);
/// Reads and parses a file, then builds it as above. Parse errors name the line and column.
LoadOutcome LoadObjectsFile(const std::filesystem::path& file, bool isTemplate, Scene& scene, Resources* resources);
/// Parses JSON text; on failure returns false and sets `error` to "<label>: line L, column C: ...".
bool ParseJson(const std::string& text, const std::string& label, Json& out, std::string& error);

}  // namespace magnetar
