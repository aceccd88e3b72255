/*
 * Turns a recipe counted in marbles into coloured marble positions on a grid one diameter apart.
 * BuildMachine derives the heights from the wheel radius, then the body, cabin and wheels each
 * append to the same marble list. The cabin step also hands back its front row, which places the
 * gun. Measuring comes last because it reads the finished list.
 */
#include "marble_shapes.hpp"

#include <algorithm>

#include <glm/common.hpp>

namespace magnetar::tools {
namespace {

constexpr const char* kBlue = "#2F7BEA";
constexpr const char* kYellow = "#FFD21F";
constexpr const char* kRed = "#E8363B";
constexpr const char* kGreen = "#2DBE4E";
constexpr const char* kTyre = "#3A3F4B";
constexpr const char* kHub = "#F2F2F2";

// Spreads count cells evenly around 0: four cells of 0.3 run from -0.45 to 0.45, and an odd count
// has its middle cell at 0.
float Centered(int i, int count, float d) { return (static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * d; }

void AddBody(const MachineRecipe& r, float lift, MachineShape& out) {
    const float d = r.diameter;
    for (int y = 0; y < r.bodyHeight; ++y)
        for (int z = 0; z < r.bodyLength; ++z)
            for (int x = 0; x < r.bodyWidth; ++x) {
                const bool edge = x == 0 || x == r.bodyWidth - 1 || z == 0 || z == r.bodyLength - 1;
                const bool top = y == r.bodyHeight - 1;
                // The yellow rim is tested first, so in a body one layer high the front row is
                // yellow, not green.
                const char* colour = top && edge ? kYellow : (z == r.bodyLength - 1 && y == 0 ? kGreen : kBlue);
                out.marbles.push_back({{Centered(x, r.bodyWidth, d), lift + d * static_cast<float>(y), Centered(z, r.bodyLength, d)}, colour});
            }
}

/// The cabin sits on the back half of the body; its front row is the windscreen.
float AddCabin(const MachineRecipe& r, float lift, MachineShape& out) {
    const float d = r.diameter;
    const float base = lift + d * static_cast<float>(r.bodyHeight);
    const float back = Centered(0, r.bodyLength, d);
    for (int y = 0; y < r.cabinHeight; ++y)
        for (int z = 0; z < r.cabinLength; ++z)
            for (int x = 0; x < r.cabinWidth; ++x) {
                const bool front = z == r.cabinLength - 1;
                out.marbles.push_back({{Centered(x, r.cabinWidth, d), base + d * static_cast<float>(y), back + d * static_cast<float>(z)},
                                       front ? kYellow : kRed});
            }
    return back + d * static_cast<float>(r.cabinLength - 1);
}

void AddWheels(const MachineRecipe& r, float axleY, MachineShape& out) {
    const float d = r.diameter;
    // Wheels stand one diameter outside the outermost body column: 0.45 + 0.3 = 0.75 for a body
    // four wide.
    const float side = Centered(r.bodyWidth - 1, r.bodyWidth, d) + d;
    // Pulled in by the wheel radius so the wheel ends level with the body: seven long with radius
    // 1 gives 0.9 - 0.3 = 0.6.
    const float axle = Centered(r.bodyLength - 1, r.bodyLength, d) - d * static_cast<float>(r.wheelRadius);
    for (float sx : {-side, side})
        for (float sz : {-axle, axle})
            for (int a = -r.wheelRadius; a <= r.wheelRadius; ++a)
                for (int b = -r.wheelRadius; b <= r.wheelRadius; ++b) {
                    // Trims the square to a disc; radius 1 keeps 5 of 9 cells.
                    if (a * a + b * b > r.wheelRadius * r.wheelRadius) continue;
                    const bool hub = a == 0 && b == 0 && r.wheelRadius > 0;
                    out.marbles.push_back({{sx, axleY + d * static_cast<float>(a), sz + d * static_cast<float>(b)}, hub ? kHub : kTyre});
                }
}

void Measure(MachineShape& s) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const Marble& m : s.marbles) {
        lo = glm::min(lo, m.position);
        hi = glm::max(hi, m.position);
    }
    // Positions are centres, so half a marble is added at either end. The list must not be empty,
    // or the starting bounds would remain.
    s.size = hi - lo + glm::vec3(s.diameter);
}

}  // namespace

MachineShape BuildMachine(const MachineRecipe& r) {
    MachineShape s;
    s.name = r.name;
    s.diameter = r.diameter;
    const float d = r.diameter;
    const float axleY = 0.5f * d + d * static_cast<float>(r.wheelRadius);  // wheels stand on the ground
    const float lift = axleY;  // the chassis' lowest layer rides at axle height
    AddBody(r, lift, s);
    const float cabinFront = AddCabin(r, lift, s);
    AddWheels(r, axleY, s);
    // The gun rests on the chassis just in front of the cabin.
    const float deck = lift + d * (static_cast<float>(r.bodyHeight) - 0.5f);
    // The deck is the top surface of the body, half a marble above its highest centres. The
    // minimum keeps the gun from passing the body's front row when the cabin is long. Machine01
    // gets y 0.7 and z 0.
    s.gunMount = {0, deck + 0.1f, std::min(cabinFront + d, Centered(r.bodyLength - 1, r.bodyLength, d))};
    Measure(s);
    return s;
}

// The marble counts come to 48, 108 and 214; the level checker demands that each machine has more
// than the last.
std::vector<MachineShape> PlayerMachines() {
    return {
        BuildMachine({"Machine01", 4, 5, 2, 2, 2, 1, 0, 0.3f}),
        BuildMachine({"Machine02", 5, 7, 2, 3, 3, 2, 1, 0.3f}),
        BuildMachine({"Machine03", 6, 9, 3, 4, 4, 2, 1, 0.3f}),
    };
}

}  // namespace magnetar::tools
