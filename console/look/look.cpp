/*
 * Turns look names into values and back, and builds the monitor shader by putting a short prologue
 * before the shared source.
 */
#include "look.h"

#include "monitor_glsl.h"

namespace console {

std::optional<Look> look_from_name(std::string_view name) {
    // The match is exact, case included.
    if (name == "sharp") return Look::sharp;
    if (name == "monitor") return Look::monitor;
    return std::nullopt;
}

std::string_view look_name(Look look) { return look == Look::monitor ? "monitor" : "sharp"; }

std::string monitor_shader(ShaderStage stage, ShaderDialect dialect) {
    // The version line has to come first in GLSL. The ES dialect also needs a float precision,
    // since its fragment stage has no default one.
    std::string text = dialect == ShaderDialect::gl2 ? "#version 120\n"
                                                     : "#version 100\n"
                                                       "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                                                       "precision highp float;\n"
                                                       "#else\n"
                                                       "precision mediump float;\n"
                                                       "#endif\n";
    text += stage == ShaderStage::vertex ? "#define VERTEX\n" : "#define FRAGMENT\n";
    text += monitor_glsl;
    return text;
}

}  // namespace console
