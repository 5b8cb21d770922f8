/*
 * Replays the game's move rules on a copied screen to find where the player can get. Both entry
 * points turn the snapshot into a grid of colour numbers and run the same breadth-first search
 * from the fixed start. reachable searches without parent links and can repeat the search after
 * wiping the covered pixels; walk_keys asks for the links and follows them back from the target to
 * spell out the keys.
 */
#include "maze_search.h"

#include <array>
#include <cstdlib>
#include <deque>
#include <map>
#include <vector>

namespace maze_search {

int colour_at(const console::Snapshot& screen, int x, int y) {
    switch (screen.pixel(x, y)) {
        case -1: return -1;
        case 0: return 0;
        case 11: return 1;
        case 13: return 2;
        case 15: return 3;
        default: return -2;
    }
}

namespace {

struct Direction {
    int dx, dy;
    const char* key;
};

// Left, right, up, down: the keys "5", Alt and =, Ctrl and Home, Shift and F1.
constexpr std::array<Direction, 4> directions{
    {{-2, 0, "5"}, {2, 0, "<Alt-=>"}, {0, -2, "<Ctrl-Home>"}, {0, 2, "<Shift-F1>"}}};

// Both coordinates are even and a step is 2 pixels, so centres stay even; a wall on an odd line is
// met by the look-ahead alone.
constexpr Position start{160, 190};

struct Pixels {
    std::vector<int> p;
    // Off the screen this gives -1, never 3, so a look-ahead past the edge refuses nothing and the
    // bounds test decides.
    int at(int x, int y) const {
        if (x < 0 || x >= 320 || y < 0 || y >= 200) return -1;
        return p[static_cast<std::size_t>(y * 320 + x)];
    }
    void clear(int x, int y) {
        if (x >= 0 && x < 320 && y >= 0 && y < 200) p[static_cast<std::size_t>(y * 320 + x)] = 0;
    }
};

Pixels pixels_of(const console::Snapshot& screen) {
    Pixels px;
    px.p.resize(320 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) px.p[static_cast<std::size_t>(y * 320 + x)] = colour_at(screen, x, y);
    return px;
}

enum class Outcome { refused, goal, moved };

// One key press from `from` in direction d, by the rules of the game.
Outcome try_move(const Pixels& px, Position from, const Direction& d, Position& to) {
    const int nx = from.first + d.dx, ny = from.second + d.dy;
    if (px.at(nx + d.dx / 2, ny + d.dy / 2) == 3) return Outcome::refused;  // look-ahead
    if (ny < 1 || ny > 198 || nx < 1 || nx > 318) return Outcome::refused;
    if (px.at(nx, ny) == 3) return Outcome::refused;
    // From (160, 10) a step up gives y = 8 and ends in the goal; from x = 138 the distance is 22,
    // an ordinary move. The goal is not stored in `to`.
    if (ny < 10 && std::abs(nx - 160) < 21) return Outcome::goal;
    to = {nx, ny};
    return Outcome::moved;
}

// True when the player's plus sign at p covers a lit pixel.
bool covers_wall(const Pixels& px, Position p) {
    const auto [x, y] = p;
    return px.at(x, y) == 3 || px.at(x - 1, y) == 3 || px.at(x + 1, y) == 3 || px.at(x, y - 1) == 3 ||
           px.at(x, y + 1) == 3;
}

// Breadth-first search; parents maps each reached position to the one it
// was first reached from and the direction taken.
Reach search(const Pixels& px, std::map<Position, std::pair<Position, int>>* parents) {
    Reach r;
    std::deque<Position> queue{start};
    r.positions.insert(start);
    while (!queue.empty()) {
        const Position at = queue.front();
        queue.pop_front();
        for (int i = 0; i < 4; ++i) {
            Position to;
            switch (try_move(px, at, directions[static_cast<std::size_t>(i)], to)) {
                case Outcome::refused: break;
                case Outcome::goal: r.goal = true; break;
                case Outcome::moved:
                    // Stricter than try_move, which reads just the new centre and the tip ahead:
                    // here the side arms must be clear too.
                    if (parents && covers_wall(px, to)) break;  // clean walks only
                    if (r.positions.insert(to).second) {
                        if (parents) (*parents)[to] = {at, i};
                        queue.push_back(to);
                    }
                    break;
            }
        }
    }
    return r;
}

}  // namespace

Reach reachable(const console::Snapshot& screen, bool erode) {
    Pixels px = pixels_of(screen);
    Reach r = search(px, nullptr);
    while (erode) {
        for (const auto& [x, y] : r.positions) {
            px.clear(x, y);
            px.clear(x - 1, y);
            px.clear(x + 1, y);
            px.clear(x, y - 1);
            px.clear(x, y + 1);
        }
        Reach wider = search(px, nullptr);
        // Wiping only opens the grid, so the reached set can only grow; equal sizes therefore mean
        // equal sets, and the loop ends.
        if (wider.positions.size() == r.positions.size() && wider.goal == r.goal) break;
        r = std::move(wider);
    }
    return r;
}

std::optional<std::string> walk_keys(const console::Snapshot& screen, Position target) {
    std::map<Position, std::pair<Position, int>> parents;
    const Reach r = search(pixels_of(screen), &parents);
    if (!r.positions.contains(target)) return std::nullopt;
    std::vector<int> steps;
    // start has no parent entry, so the loop must stop there; a target equal to start gives an
    // empty string, not nullopt.
    for (Position at = target; at != start; at = parents.at(at).first) steps.push_back(parents.at(at).second);
    std::string keys;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) keys += directions[static_cast<std::size_t>(*it)].key;
    return keys;
}

}  // namespace maze_search
