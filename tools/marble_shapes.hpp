// Shapes of the player's marble machines: a chassis, a cabin and four wheels, in rising sizes.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace magnetar::tools {

struct Marble {
    glm::vec3 position;  ///< model space, y up from the ground, +z forward
    std::string colour;  ///< "#RRGGBB"
};

struct MachineShape {
    std::string name;
    float diameter = 0;      ///< of one marble, world units
    glm::vec3 gunMount{0};   ///< where the gun sits, model space
    glm::vec3 size{0};       ///< bounding box of the marbles' centres plus one diameter
    std::vector<Marble> marbles;
};

/// Proportions of one machine, in marbles.
struct MachineRecipe {
    std::string name;
    int bodyWidth, bodyLength, bodyHeight;
    int cabinWidth, cabinLength, cabinHeight;
    int wheelRadius;  ///< 0: one marble per wheel; k: a disc of marbles within k cells
    float diameter;
};

MachineShape BuildMachine(const MachineRecipe& recipe);
/// The three models the player grows through, smallest first.
std::vector<MachineShape> PlayerMachines();

}  // namespace magnetar::tools
