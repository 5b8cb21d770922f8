// Where the player can get to: a breadth-first search over the move rules of
// the game, run on a drawn screen.
#pragma once

#include <console>

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace maze_search {

using Position = std::pair<int, int>;  // centre x, y

// The colour number 0-3 of a pixel of the 320x200 screen (its default
// palette shows 0, 1, 2, 3 as black, light cyan, light magenta, white);
// -1 off the screen, -2 for any other display colour.
int colour_at(const console::Snapshot& screen, int x, int y);

struct Reach {
    std::set<Position> positions;  // every accepted player position
    bool goal = false;             // some accepted move ends in the goal
};

// Every position the player can reach from (160, 190). With erode, pixels
// covered by the player anywhere it can stand count as erased, over and
// over until nothing more opens up: the player draws over wall pixels and
// erases them when it moves on, so this bounds what any sequence of keys
// can reach.
Reach reachable(const console::Snapshot& screen, bool erode);

// The keys of a shortest clean walk from (160, 190) to target on this
// screen, in key script notation: the player never covers a lit pixel on
// the way, so the walk changes nothing on the screen but the player.
// nullopt when there is no such walk.
std::optional<std::string> walk_keys(const console::Snapshot& screen, Position target);

}  // namespace maze_search
