#include "programs.h"

#include "adventure.h"
#include "maze.h"
#include "menu.h"
#include "quiz.h"
#include "standins.h"
#include "tintomat.h"

namespace {

constexpr console::Program programs[] = {
    {"zorblatt", run_zorblatt}, {"quizzard", run_quizzard}, {"mazelock", run_mazelock},
    {"glittrix", run_glittrix}, {"tintomat", run_tintomat}, {"return", run_return},
    {"eraser", run_eraser},     {"zilwok", run_zilwok},
};

}  // namespace

std::span<const console::Program> collection_programs() { return programs; }
