// Writes the player's machine models as marble sets: a finished-model template and an assembly template each.
//
// usage: magnetar_make_models [assets folder]   (default: the source tree's assets/)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "marble_shapes.hpp"
#include "platform/services/random.hpp"

using Json = nlohmann::ordered_json;
using namespace magnetar::tools;

namespace {

// Pads to three digits, so 'M' and 7 give M007. Object names and the reference paths to them are
// both made here, which keeps them matching.
std::string MarbleName(char prefix, size_t i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%03zu", prefix, i);
    return buf;
}

// Rounds to thousandths in double precision. A float 0.3 widened directly would be written as
// 0.30000001192092896; this writes 0.3.
Json Vec(glm::vec3 v) {
    auto round = [](float f) { return std::round(static_cast<double>(f) * 1000.0) / 1000.0; };
    return Json::array({round(v.x), round(v.y), round(v.z)});
}

// The diameter becomes the scale on all three axes, so half the scale is the marble's radius
// wherever its extent is worked out.
Json MarbleObject(const std::string& name, glm::vec3 position, float diameter, const std::string& colour) {
    return Json{{"name", name},
                {"position", Vec(position)},
                {"scale", Vec(glm::vec3(diameter))},
                {"components", Json::array({Json{{"type", "MeshRenderer"}, {"mesh", "sphere"}, {"color", colour}}})}};
}

/// The finished model: inactive in the template, shown by the assembly (or placed active in a scene).
Json FinishedTemplate(const MachineShape& shape) {
    Json marbles = Json::array(), refs = Json::array();
    for (size_t i = 0; i < shape.marbles.size(); ++i) {
        const Marble& m = shape.marbles[i];
        marbles.push_back(MarbleObject(MarbleName('M', i), m.position, shape.diameter, m.colour));
        // References are paths that begin with the root's own name, so a change to the root name
        // or the nesting must be made in both places.
        refs.push_back(shape.name + "/" + MarbleName('M', i));
    }
    Json children = Json::array({Json{{"name", "GunPos"}, {"position", Vec(shape.gunMount)}}});
    for (auto& m : marbles) children.push_back(std::move(m));
    return Json{{"name", shape.name},
                {"active", false},
                {"components", Json::array({Json{{"type", "ModelMagnets"}, {"models", refs}, {"gunPos", shape.name + "/GunPos"}}})},
                {"children", children}};
}

/// The assembly: the same marbles start scattered around and above and glide to their places.
Json AssemblyTemplate(const MachineShape& shape, uint64_t seed) {
    // The scatter depends on nothing but the seed and the order of draws: the same seed and shape
    // give the same file again, while an extra draw shifts the marbles after it.
    magnetar::Random rng(seed);
    const std::string root = shape.name + "Assembly";
    Json places = Json::array(), gliders = Json::array(), placeRefs = Json::array(), gliderRefs = Json::array();
    for (size_t i = 0; i < shape.marbles.size(); ++i) {
        const Marble& m = shape.marbles[i];
        glm::vec3 offset = rng.OnUnitSphere();
        // Folding y upwards and adding 0.3 puts it between 0.3 and 1.3. After scaling by 0.8 to
        // 1.6, a marble starts between 0.24 and 2.08 above its place.
        offset.y = std::abs(offset.y) + 0.3f;
        const glm::vec3 start = m.position + offset * rng.Range(0.8f, 1.6f);
        Json glider = MarbleObject(MarbleName('G', i), start, shape.diameter, m.colour);
        glider["components"].push_back(Json{{"type", "MovingTarget"}, {"speed", 2.5}});
        gliders.push_back(std::move(glider));
        places.push_back(Json{{"name", MarbleName('P', i)}, {"position", Vec(m.position)}});
        // Glider i belongs to place i. The two reference lists pair up by index, so both must grow
        // together in this loop.
        gliderRefs.push_back(root + "/Marbles/" + MarbleName('G', i));
        placeRefs.push_back(root + "/Places/" + MarbleName('P', i));
    }
    // The model entry names the finished template that main writes under models/ with the same
    // shape name, so the two files belong together.
    return Json{{"name", root},
                {"components", Json::array({Json{{"type", "SmoothPart"},
                                                 {"marbleObject", gliderRefs},
                                                 {"marbleMoving", placeRefs},
                                                 {"model", "@models/" + shape.name}}})},
                {"children", Json::array({Json{{"name", "Places"}, {"children", places}},
                                          Json{{"name", "Marbles"}, {"children", gliders}}})}};
}

bool Write(const std::filesystem::path& file, const Json& doc) {
    std::ofstream out(file);
    out << doc.dump(1) << '\n';
    // A stream that failed to open ignores the output and stays in its failed state, so this one
    // test covers both opening and writing.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path assets = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(MAGNETAR_SOURCE_DIR) / "assets";
    const std::filesystem::path folder = assets / "models";
    std::filesystem::create_directories(folder);
    // Each machine takes the next seed (101, 102, 103), so putting a new one earlier in the list
    // changes the scatter of those after it.
    uint64_t seed = 101;
    for (const MachineShape& shape : PlayerMachines()) {
        // Stops at the first failed write; files written before it stay in place.
        if (!Write(folder / (shape.name + ".json"), FinishedTemplate(shape))) return 1;
        if (!Write(folder / (shape.name + "Assembly.json"), AssemblyTemplate(shape, seed++))) return 1;
        std::printf("%s: %zu marbles, %.2f wide, %.2f long, %.2f high\n", shape.name.c_str(), shape.marbles.size(),
                    shape.size.x, shape.size.z, shape.size.y);
    }
    return 0;
}
