// Resource lookup under the assets folder.
#include "platform/data/resources.hpp"

#include <fstream>
#include <sstream>

#include "platform/core/scene.hpp"
#include "platform/data/loader.hpp"
#include "platform/services/log.hpp"

namespace magnetar {

// Maps resource names to files below a root folder and loads them as raw text or as template
// objects. Resolve builds a path only for names that pass the check here. LoadTemplate caches
// finished templates in templates_ and is re-entered through the loader when one template uses
// another, with loading_ holding the names in progress. lastError_ keeps the latest LoadTemplate
// failure and is not cleared by a later success.
bool IsSafeResourceName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/') return false;
    size_t start = 0;
    // Runs while start equals the size so that a trailing slash is caught: "a/" leaves an empty
    // last segment, which is refused.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string_view seg = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty() || seg.front() == '.') return false;  // "", ".", ".." and hidden files
        for (char ch : seg) {
            bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                      ch == '-' || ch == '.' || ch == ' ';
            if (!ok) return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

Resources::Resources(std::filesystem::path assetsRoot)
    : root_(std::move(assetsRoot)), store_(std::make_unique<Scene>("Resources", -1, true)) {}

// Defined here because destroying the unique_ptr needs the complete Scene type, which the header
// only declares.
Resources::~Resources() = default;

std::optional<std::filesystem::path> Resources::Resolve(std::string_view name, std::string_view extension) const {
    if (!IsSafeResourceName(name)) return std::nullopt;
    // The extension is appended, not swapped in, so "a.b" becomes "a.b.json".
    return root_ / (std::string(name) + std::string(extension));
}

std::optional<std::string> Resources::ReadText(std::string_view name, std::string_view extension) const {
    auto path = Resolve(name, extension);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

GameObject* Resources::LoadTemplate(std::string_view name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    auto path = Resolve(name, ".json");
    if (!path) {
        lastError_ = "resource name refused (it must stay inside the assets folder): \"" + std::string(name) + "\"";
        Log::Error(lastError_);
        return nullptr;
    }
    // If a uses b and b uses a, the inner request for a ends here instead of recursing without
    // end.
    if (loading_.count(name)) {
        lastError_ = path->string() + ": the template refers to itself";
        Log::Error(lastError_);
        return nullptr;
    }
    if (!std::filesystem::exists(*path)) {
        lastError_ = "no resource named \"" + std::string(name) + "\" (" + path->string() + ")";
        Log::Error(lastError_);
        return nullptr;
    }
    loading_.emplace(name);
    LoadOutcome out = LoadObjectsFile(*path, true, *store_, this);
    // Done before the outcome is looked at, so a failed template can be requested again; failures
    // are not cached.
    loading_.erase(loading_.find(name));
    if (!out.ok() || out.roots.size() != 1) {
        lastError_ = out.ok() ? path->string() + ": expected one template object" : out.error;
        Log::Error(lastError_);
        return nullptr;
    }
    templates_.emplace(std::string(name), out.roots.front());
    return out.roots.front();
}

}  // namespace magnetar
