// JSON scene and template files: objects, components, fields, template instances and references.
#include "platform/data/loader.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/scene.hpp"
#include "platform/data/resources.hpp"

namespace magnetar {
namespace {

// Turns JSON text into objects in a scene. LoadObjectsFile reads a file, ParseJson parses it, and
// BuildObjects runs a Builder over the result in a fixed order: create the objects and load their
// fields, resolve references, validate components, then check whole trees. Bad data in any of
// these passes surfaces as a DataError, which BuildObjects turns into an error text after
// discarding the roots made so far. Instances and "@" references go back through Resources, which
// may start a nested load with its own context and Builder. The list of tree checks is shared by
// all loads.
std::vector<TreeCheck>& TreeChecks() {
    static std::vector<TreeCheck> checks;
    return checks;
}

// Remembers where a component's data stood, so that a failure in Validate can still name the place
// after the walk is over.
struct Built {
    Component* component;
    std::string where;
};

class Builder {
public:
    Builder(LoadContext& ctx, Scene& scene, Resources* res) : ctx_(ctx), scene_(scene), res_(res) {}

    // Creates one object with everything below it, calling itself for children. The first failure
    // leaves through ctx_.Fail, with the object half filled.
    GameObject* BuildObject(const Json& j, Transform* parent) {
        if (!j.is_object()) ctx_.Fail("an object description");
        GameObject* go = nullptr;
        // Handled before the key loop because the other keys need an object to act on, and keys
        // such as "active" and "children" sort ahead of "instance".
        if (auto inst = j.find("instance"); inst != j.end()) {
            ctx_.Push("instance");
            go = Instance(*inst, parent);
            ctx_.Pop();
        } else {
            go = scene_.NewObject("GameObject", parent);
        }
        // Recorded before the keys are read, so that BuildObjects can discard the object if one of
        // them fails. Children are left out, as they hang below a root.
        if (!parent) roots_.push_back(go);
        // The JSON library iterates keys in sorted order, not file order: "children", then
        // "components", then "set". Overrides can therefore reach children and components that
        // this same object adds.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            ctx_.Push(key);
            // Already handled above; the empty branch keeps the key from ending up in the
            // unknown-key failure.
            if (key == "instance") {
            } else if (key == "name") {
                detail::LoadString(go->name, v, ctx_);
            } else if (key == "tag") {
                detail::LoadString(go->tag, v, ctx_);
            } else if (key == "layer") {
                long long l = 0;
                detail::LoadInt(l, v, ctx_);
                // Checked before narrowing to int: 0 and 31 pass, -1 and 32 fail.
                if (l < 0 || l > 31) ctx_.Fail("a layer from 0 to 31");
                go->layer = static_cast<int>(l);
            } else if (key == "active") {
                bool a = true;
                detail::LoadBool(a, v, ctx_);
                go->SetActive(a);
            } else if (key == "position") {
                Vec3 p;
                detail::LoadVec(&p.x, 3, v, ctx_);
                go->transform().SetLocalPosition(p);
            } else if (key == "rotation") {
                Vec3 e;
                detail::LoadVec(&e.x, 3, v, ctx_);
                go->transform().SetLocalRotation(math::Euler(e));
            } else if (key == "scale") {
                Vec3 s{1};
                // A single number scales all axes alike: 2 is read into s.x and then spread to (2,
                // 2, 2).
                if (v.is_number()) {
                    detail::LoadNumber(s.x, v, ctx_);
                    s = Vec3(s.x);
                } else {
                    detail::LoadVec(&s.x, 3, v, ctx_);
                }
                go->transform().SetLocalScale(s);
            } else if (key == "components") {
                if (!v.is_array()) ctx_.Fail("an array of components");
                for (size_t i = 0; i < v.size(); ++i) {
                    ctx_.Push(i);
                    AddComponent(*go, v[i]);
                    ctx_.Pop();
                }
            } else if (key == "set") {
                Overrides(*go, v);
            } else if (key == "children") {
                if (!v.is_array()) ctx_.Fail("an array of objects");
                for (size_t i = 0; i < v.size(); ++i) {
                    ctx_.Push(i);
                    BuildObject(v[i], &go->transform());
                    ctx_.Pop();
                }
            } else {
                ctx_.Fail("one of name, tag, layer, active, position, rotation, scale, components, children, instance, set; not \"" + key + "\"");
            }
            ctx_.Pop();
        }
        return go;
    }

    // Runs after the whole file is built, so a reference may name an object that comes later in
    // the file. "Door/Hinge:Light" splits at the last colon into the path "Door/Hinge" and the
    // type "Light"; without a colon the type stays empty. Nested template loads queue into their
    // own context, so the list being iterated does not grow.
    void ResolveRefs() {
        for (auto& p : ctx_.pending()) {
            // Set before anything can fail, so the message names the place where the reference was
            // written.
            ctx_.SetWhere(p.where);
            std::string_view path = p.path;
            std::string_view compType;
            if (size_t colon = path.rfind(':'); colon != std::string_view::npos) {
                compType = path.substr(colon + 1);
                path = path.substr(0, colon);
            }
            GameObject* target = nullptr;
            if (!path.empty() && path.front() == '@') {
                if (!res_) ctx_.Fail("no resource references here");
                // The reference points at the shared template object itself, not at a copy made
                // for this scene.
                target = res_->LoadTemplate(path.substr(1));
                if (!target) ctx_.Fail("a loadable resource \"" + std::string(path.substr(1)) + "\" (" + res_->lastError() + ")");
            } else {
                target = FindLocal(path);
                if (!target) ctx_.Fail("an object path within this file, not \"" + std::string(path) + "\"");
            }
            // Null means that the object exists but has nothing of the wanted type.
            Object* o = p.resolve(target, compType);
            if (!o) ctx_.Fail(std::string(p.expected) + " at \"" + p.path + "\"");
            p.ref->Set(o);
        }
    }

    // Comes after ResolveRefs so that validators see finished references. Components copied from a
    // template are not listed unless "set" touched them; they were validated when the template was
    // loaded.
    void Validate() {
        for (const Built& b : built_) {
            if (!b.component->type().validate) continue;
            ctx_.SetWhere(b.where);
            b.component->type().validate(*b.component, ctx_);
        }
    }

    void CheckTrees(bool isTemplate) {
        for (size_t i = 0; i < roots_.size(); ++i) {
            // Relies on roots_ having the same order as the "objects" array: the second root is
            // reported as "/objects/1". A template has a single root, reported as "/".
            ctx_.SetWhere(isTemplate ? std::string("/") : "/objects/" + std::to_string(i));
            for (TreeCheck check : TreeChecks()) check(*roots_[i], ctx_);
        }
    }

    std::vector<GameObject*>& roots() { return roots_; }

private:
    // Copies the template into this scene, so the keys and overrides that follow change the copy
    // and leave the stored template as it was.
    GameObject* Instance(const Json& v, Transform* parent) {
        // The type test has to come first, because get_ref throws the JSON library's own exception
        // on a value that is not a string, and BuildObjects catches only DataError. A lone "@" is
        // too short and fails here.
        if (!v.is_string() || v.get_ref<const std::string&>().size() < 2 || v.get_ref<const std::string&>()[0] != '@')
            ctx_.Fail("a template resource \"@name\"");
        if (!res_) ctx_.Fail("no template instances here");
        std::string name = v.get<std::string>().substr(1);
        GameObject* t = res_->LoadTemplate(name);
        if (!t) ctx_.Fail("a loadable template \"" + name + "\" (" + res_->lastError() + ")");
        return scene_.CloneUnbuilt(*t, parent);
    }

    // Attaches the component to the object before loading its fields, so a failure part way is
    // cleaned up together with the object.
    void AddComponent(GameObject& go, const Json& j) {
        if (!j.is_object()) ctx_.Fail("a component object with a \"type\"");
        auto t = j.find("type");
        if (t == j.end() || !t->is_string()) ctx_.Fail("a component object with a \"type\" string");
        const TypeInfo* type = FindType(t->get<std::string>());
        if (!type) ctx_.Fail("a known component type, not \"" + t->get<std::string>() + "\"");
        Component* c = go.AddComponent(*type);
        if (auto e = j.find("enabled"); e != j.end()) {
            ctx_.Push("enabled");
            bool on = true;
            detail::LoadBool(on, *e, ctx_);
            c->SetEnabled(on);
            ctx_.Pop();
        }
        // Names the two keys read above, which are not fields of the component.
        LoadFieldsObject(c, type->fields, j, ctx_, {"type", "enabled"});
        built_.push_back({c, ctx_.Where()});
    }

    // "set": {"Type": {...}} or {"Child/Path:Type": {...}} changes fields of an instance's components.
    void Overrides(GameObject& go, const Json& v) {
        if (!v.is_object()) ctx_.Fail("an object of component overrides");
        for (auto it = v.begin(); it != v.end(); ++it) {
            std::string_view key = it.key();
            ctx_.Push(it.key());
            GameObject* target = &go;
            std::string_view typeName = key;
            // "Arm/Hand:Light" looks for the child "Arm/Hand" below the instance and its component
            // "Light"; a bare "Light" means the instance's own component.
            if (size_t colon = key.rfind(':'); colon != std::string_view::npos) {
                Transform* t = go.transform().Find(key.substr(0, colon));
                if (!t) ctx_.Fail("a child path of this instance");
                target = &t->gameObject();
                typeName = key.substr(colon + 1);
            }
            Component* c = nullptr;
            for (const auto& comp : target->components())
                if (comp->type().name == typeName) c = comp.get();
            if (!c) ctx_.Fail("a component of type \"" + std::string(typeName) + "\" on the instance");
            LoadFieldsObject(c, c->type().fields, it.value(), ctx_);
            // Queued for validation because the template's earlier check saw the values before
            // this override.
            built_.push_back({c, ctx_.Where()});
            ctx_.Pop();
        }
    }

    // Searches the roots of this file, not the whole scene. For "A/B" it tries each root named "A"
    // until one has a child "B"; for a plain "A" the first root of that name wins.
    GameObject* FindLocal(std::string_view path) const {
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (GameObject* r : roots_) {
            if (r->name != first) continue;
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    }

    LoadContext& ctx_;
    Scene& scene_;
    Resources* res_;
    std::vector<GameObject*> roots_;
    std::vector<Built> built_;
};

}  // namespace

void AddTreeCheck(TreeCheck check) {
    auto& checks = TreeChecks();
    // Compared by function address. Checks run in the order in which they were added.
    if (std::find(checks.begin(), checks.end(), check) == checks.end()) checks.push_back(check);
}

bool ParseJson(const std::string& text, const std::string& label, Json& out, std::string& error) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        size_t line = 1, col = 1;
        // Turns the parser's byte offset into a line and column. The offset may lie past the end
        // when the text stops too early, hence the second bound. Columns count bytes, so a
        // multi-byte UTF-8 character advances by more than one.
        for (size_t i = 0; i < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string what = e.what();
        // Drops the library's prefix and keeps the message from "syntax error" on; without that
        // phrase the full message is used.
        if (size_t p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        error = label + ": line " + std::to_string(line) + ", column " + std::to_string(col) + ": invalid JSON (" + what + ")";
        return false;
    }
}

LoadOutcome BuildObjects(const Json& doc, bool isTemplate, const std::string& fileLabel, Scene& scene,
                         Resources* resources) {
    LoadContext ctx(fileLabel, resources);
    Builder b(ctx, scene, resources);
    LoadOutcome out;
    try {
        if (isTemplate) {
            b.BuildObject(doc, nullptr);
        } else {
            if (!doc.is_object()) ctx.Fail("a scene object {\"name\": ..., \"objects\": [...]}");
            // Unknown top-level keys are rejected before any object is created.
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "name" && it.key() != "objects") {
                    ctx.Push(it.key());
                    ctx.Fail("only \"name\" and \"objects\" at the top of a scene file");
                }
            auto objs = doc.find("objects");
            // Pushed before the check so that a missing or wrong list is reported at "objects".
            ctx.Push("objects");
            if (objs == doc.end() || !objs->is_array()) ctx.Fail("an array of objects");
            for (size_t i = 0; i < objs->size(); ++i) {
                ctx.Push(i);
                b.BuildObject((*objs)[i], nullptr);
                ctx.Pop();
            }
            ctx.Pop();
        }
        b.ResolveRefs();
        b.Validate();
        b.CheckTrees(isTemplate);
        out.roots = b.roots();
    } catch (const DataError& e) {
        // Discards every root, including those that had loaded completely. Templates loaded along
        // the way belong to Resources and stay there.
        for (GameObject* r : b.roots()) scene.DiscardUnbuilt(r);
        out.roots.clear();
        out.error = e.message;
    }
    return out;
}

LoadOutcome LoadObjectsFile(const std::filesystem::path& file, bool isTemplate, Scene& scene, Resources* resources) {
    LoadOutcome out;
    // Binary mode keeps the bytes as stored, so the offset of a parse error matches the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.error = file.string() + ": cannot be read";
        return out;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    Json doc;
    if (!ParseJson(ss.str(), file.string(), doc, out.error)) return out;
    return BuildObjects(doc, isTemplate, file.string(), scene, resources);
}

}  // namespace magnetar
