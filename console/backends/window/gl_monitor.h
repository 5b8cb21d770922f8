// The monitor look in the window: the frame as a texture, drawn through the
// look's shader in an OpenGL 2.1 or OpenGL ES 2 context of SDL's. Functions
// are found through SDL_GL_GetProcAddress, so nothing links a GL library.
#pragma once

#include "picture.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace console {

enum class ShaderDialect;  // look.h

class GlMonitor {
public:
    // A context on `window` (made with SDL_WINDOW_OPENGL) and the shader
    // built in it; nullptr with the reason in `why_not` when either fails.
    static std::unique_ptr<GlMonitor> open(SDL_Window* window, std::string& why_not);
    ~GlMonitor();
    GlMonitor(const GlMonitor&) = delete;
    GlMonitor& operator=(const GlMonitor&) = delete;

    // Draws the frame into `picture` (window coordinates from the top left)
    // and the border colour around it, into the back buffer of a drawable
    // of w x h; show() then puts it on screen.
    void draw(const Frame& frame, std::uint32_t border_rgb, int w, int h, const Rect& picture);
    void show();
    void finish() const;  // waits until the drawing is done (for the benchmark)
    // The back buffer's w x h pixels as 0xRRGGBB, top row first.
    std::vector<std::uint32_t> read(int w, int h) const;
    const std::string& version() const { return version_; }  // the context's GL_VERSION

private:
    struct Gl;  // the functions
    GlMonitor() = default;
    bool build(std::string& why_not);
    // The shader program, compiled and linked, its uniforms found.
    bool build_program(const Gl& gl, ShaderDialect dialect, std::string& why_not);
    // The corners' buffer, the frame's texture and the drawing state.
    bool set_up_drawing(const Gl& gl, std::string& why_not);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<Gl> gl_;
    unsigned program_ = 0, texture_ = 0, buffer_ = 0;
    int u_frame_ = -1, u_source_ = -1, u_output_ = -1;
    int texture_w_ = 0, texture_h_ = 0;
    std::vector<std::uint8_t> rgba_;
    std::string version_;
};

}  // namespace console
