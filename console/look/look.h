// How the window and the page present the console's picture: sharp (the
// pixels scaled, as the dumps have them) or monitor (a shader that draws it
// as a colour monitor of its time did). The shader's one source serves the
// window's OpenGL and the page's WebGL alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

enum class Look { sharp, monitor };
std::optional<Look> look_from_name(std::string_view name);
std::string_view look_name(Look look);

enum class ShaderStage { vertex, fragment };
// gl2: GLSL 1.20 (OpenGL 2.1 and later); es2: GLSL ES 1.00 (OpenGL ES 2,
// WebGL 1 and WebGL 2).
enum class ShaderDialect { gl2, es2 };

// The monitor look's shader for one stage in one dialect: the shared source
// with its version line and stage in front. Its vertex input is
// a_position (the picture's corners, 0-1 from the top left); its uniforms
// u_frame (the frame, one texel a pixel, nearest), u_source (the frame's
// size) and u_output (the picture's size in device pixels).
std::string monitor_shader(ShaderStage stage, ShaderDialect dialect);

}  // namespace console
