/*
 * Draws frames with OpenGL: a frame becomes a texture, and a shader program paints it over one
 * rectangle of the window. Opening creates the context, loads the GL functions through SDL, then
 * builds the program and the fixed drawing state, in that order, because each step uses the one
 * before. That state stays bound in the context, so a draw only converts the pixels, uploads them,
 * clears to the border colour and paints one quad. Drawing fills the back buffer; showing it is a
 * separate call, and reading pixels back belongs between the two, since a swap leaves the back
 * buffer's contents undefined.
 */
#include "gl_monitor.h"

#include "look.h"

#include <SDL_opengl.h>

#include <cstring>

namespace console {

namespace {

// One row per GL function: its name without the "gl" prefix, its result, then its parameter types.
// The list is expanded twice in Gl, once to declare the pointers and once to load them, so a new
// function needs just a row here.
#define GL_FUNCTIONS(X)                                                                                \
    X(GetString, const GLubyte*, GLenum)                                                               \
    X(GetError, GLenum, void)                                                                          \
    X(Finish, void, void)                                                                              \
    X(Viewport, void, GLint, GLint, GLsizei, GLsizei)                                                  \
    X(ClearColor, void, GLfloat, GLfloat, GLfloat, GLfloat)                                            \
    X(Clear, void, GLbitfield)                                                                         \
    X(Disable, void, GLenum)                                                                           \
    X(GenTextures, void, GLsizei, GLuint*)                                                             \
    X(DeleteTextures, void, GLsizei, const GLuint*)                                                    \
    X(BindTexture, void, GLenum, GLuint)                                                               \
    X(ActiveTexture, void, GLenum)                                                                     \
    X(TexParameteri, void, GLenum, GLenum, GLint)                                                      \
    X(TexImage2D, void, GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)    \
    X(TexSubImage2D, void, GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) \
    X(PixelStorei, void, GLenum, GLint)                                                                \
    X(ReadPixels, void, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)                         \
    X(DrawArrays, void, GLenum, GLint, GLsizei)                                                        \
    X(CreateShader, GLuint, GLenum)                                                                    \
    X(ShaderSource, void, GLuint, GLsizei, const GLchar* const*, const GLint*)                         \
    X(CompileShader, void, GLuint)                                                                     \
    X(GetShaderiv, void, GLuint, GLenum, GLint*)                                                       \
    X(GetShaderInfoLog, void, GLuint, GLsizei, GLsizei*, GLchar*)                                      \
    X(DeleteShader, void, GLuint)                                                                      \
    X(CreateProgram, GLuint, void)                                                                     \
    X(AttachShader, void, GLuint, GLuint)                                                              \
    X(BindAttribLocation, void, GLuint, GLuint, const GLchar*)                                         \
    X(LinkProgram, void, GLuint)                                                                       \
    X(GetProgramiv, void, GLuint, GLenum, GLint*)                                                      \
    X(GetProgramInfoLog, void, GLuint, GLsizei, GLsizei*, GLchar*)                                     \
    X(DeleteProgram, void, GLuint)                                                                     \
    X(UseProgram, void, GLuint)                                                                        \
    X(GetUniformLocation, GLint, GLuint, const GLchar*)                                                \
    X(Uniform1i, void, GLint, GLint)                                                                   \
    X(Uniform2f, void, GLint, GLfloat, GLfloat)                                                        \
    X(GenBuffers, void, GLsizei, GLuint*)                                                              \
    X(DeleteBuffers, void, GLsizei, const GLuint*)                                                     \
    X(BindBuffer, void, GLenum, GLuint)                                                                \
    X(BufferData, void, GLenum, GLsizeiptr, const void*, GLenum)                                       \
    X(VertexAttribPointer, void, GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)               \
    X(EnableVertexAttribArray, void, GLuint)

// Four x, y pairs on the unit square. Their order makes the strip's two triangles cover it, and
// the count must match the 4 in draw's DrawArrays.
constexpr float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};  // a triangle strip over the picture

}  // namespace

// Holds one pointer per row of GL_FUNCTIONS, null until load() fills it. A failed load leaves the
// later ones null, so build() discards the whole object then.
struct GlMonitor::Gl {
#define GL_FUNCTION_POINTER(name, result, ...) result(APIENTRY* name)(__VA_ARGS__) = nullptr;
    GL_FUNCTIONS(GL_FUNCTION_POINTER)
#undef GL_FUNCTION_POINTER

    // False, naming the first one missing, when any is.
    bool load(std::string& missing) {
// The lookup runs with the context current, which some platforms require before they give out GL
// addresses.
#define LOAD_GL_FUNCTION(name, result, ...)                                                     \
    name = reinterpret_cast<result(APIENTRY*)(__VA_ARGS__)>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                                                \
        missing = "gl" #name;                                                                   \
        return false;                                                                           \
    }
        GL_FUNCTIONS(LOAD_GL_FUNCTION)
#undef LOAD_GL_FUNCTION
        return true;
    }
};

// On any failure the half-built object is destroyed on return, and its destructor releases what
// was made so far. The window stays the caller's and must outlive the result.
std::unique_ptr<GlMonitor> GlMonitor::open(SDL_Window* window, std::string& why_not) {
    std::unique_ptr<GlMonitor> m(new GlMonitor());
    m->window_ = window;
    m->context_ = SDL_GL_CreateContext(window);
    if (!m->context_) {
        why_not = SDL_GetError();
        return nullptr;
    }
    if (!m->build(why_not)) return nullptr;
    // Frames are drawn when the picture changes, never waiting for the display.
    SDL_GL_SetSwapInterval(0);
    return m;
}

// Copes with a partly built object: without a context there is nothing to free, and if build()
// failed, gl_ is still null and the program, texture and buffer go with the context.
GlMonitor::~GlMonitor() {
    if (!context_) return;
    // The delete calls act on whichever context is current, so this one is made current first; if
    // that fails, they are skipped.
    if (gl_ && SDL_GL_MakeCurrent(window_, context_) == 0) {
        if (program_) gl_->DeleteProgram(program_);
        if (texture_) gl_->DeleteTextures(1, &texture_);
        if (buffer_) gl_->DeleteBuffers(1, &buffer_);
    }
    SDL_GL_DeleteContext(context_);
}

bool GlMonitor::build(std::string& why_not) {
    auto gl = std::make_unique<Gl>();
    std::string missing;
    if (!gl->load(missing)) {
        why_not = "the GL function " + missing + " is missing";
        return false;
    }
    const auto* version = gl->GetString(GL_VERSION);
    // GetString may return null, which must not reach std::string, so the version is then empty.
    version_ = version ? reinterpret_cast<const char*>(version) : "";
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    // The shader source has to suit the kind of context SDL really made: an ES profile gets the ES
    // 2 dialect, anything else desktop GL's.
    const ShaderDialect dialect = profile == SDL_GL_CONTEXT_PROFILE_ES ? ShaderDialect::es2 : ShaderDialect::gl2;
    if (!build_program(*gl, dialect, why_not) || !set_up_drawing(*gl, why_not)) return false;
    // Stored only once everything has succeeded, so a non-null gl_ tells draw(), finish() and
    // read() that the set-up is complete.
    gl_ = std::move(gl);
    return true;
}

bool GlMonitor::build_program(const Gl& gl, ShaderDialect dialect, std::string& why_not) {
    // Returns the shader's name, or 0 with the compiler's log in why_not after deleting the failed
    // shader.
    auto compile = [&](GLenum type, ShaderStage stage) -> GLuint {
        const GLuint shader = gl.CreateShader(type);
        const std::string source = monitor_shader(stage, dialect);
        const char* text = source.c_str();
        gl.ShaderSource(shader, 1, &text, nullptr);
        gl.CompileShader(shader);
        GLint ok = 0;
        gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[512] = {};
            gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
            why_not = std::string("the shader does not compile: ") + log;
            gl.DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, ShaderStage::vertex);
    if (!vertex) return false;
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, ShaderStage::fragment);
    if (!fragment) {
        gl.DeleteShader(vertex);
        return false;
    }
    program_ = gl.CreateProgram();
    gl.AttachShader(program_, vertex);
    gl.AttachShader(program_, fragment);
    // Must come before linking, which is when attribute locations are fixed. Location 0 is the one
    // set_up_drawing() feeds with the corners.
    gl.BindAttribLocation(program_, 0, "a_position");
    gl.LinkProgram(program_);
    // A shader still attached is only marked for deletion and goes when the program does, so
    // nothing else has to keep these names.
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    GLint linked = 0;
    gl.GetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[512] = {};
        gl.GetProgramInfoLog(program_, sizeof log, nullptr, log);
        why_not = std::string("the shader does not link: ") + log;
        return false;
    }
    // Uniform calls act on the program in use. It is never switched afterwards, so draw() need not
    // select it again.
    gl.UseProgram(program_);
    u_frame_ = gl.GetUniformLocation(program_, "u_frame");
    u_source_ = gl.GetUniformLocation(program_, "u_source");
    u_output_ = gl.GetUniformLocation(program_, "u_output");
    // Texture unit 0, the one set_up_drawing() makes active and binds the texture to.
    gl.Uniform1i(u_frame_, 0);
    return true;
}

bool GlMonitor::set_up_drawing(const Gl& gl, std::string& why_not) {
    gl.GenBuffers(1, &buffer_);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    // With a buffer bound, the null pointer means offset 0 in it; stride 0 means the pairs are
    // packed, 8 bytes apart.
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl.EnableVertexAttribArray(0);

    gl.GenTextures(1, &texture_);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    // The default minifying filter expects mipmaps. Only level 0 is ever uploaded, so without this
    // the texture would be incomplete and not sample the frame.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    // GL keeps an error flagged until it is asked for, so this also catches errors from
    // build_program().
    if (gl.GetError() != GL_NO_ERROR) {
        why_not = "the GL context refused the shader's set-up";
        return false;
    }
    return true;
}

void GlMonitor::draw(const Frame& frame, std::uint32_t border_rgb, int w, int h, const Rect& picture) {
    if (!gl_ || !frame_is_valid(frame) || w <= 0 || h <= 0) return;
    SDL_GL_MakeCurrent(window_, context_);
    const Gl& gl = *gl_;
    rgba_.resize(frame.pixels.size() * 4);
    cga_to_rgba(frame.pixels.data(), frame.pixels.size(), rgba_.data());
    // Storage is allocated anew only when the frame's size changes, as between the 320- and
    // 640-pixel modes; otherwise the pixels are replaced in place.
    if (frame.width != texture_w_ || frame.height != texture_h_) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
        texture_w_ = frame.width;
        texture_h_ = frame.height;
    } else {
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
    }
    gl.Viewport(0, 0, w, h);
    // Each 8-bit channel is scaled to 0..1: 0x0000AA gives red 0, green 0 and blue 170 / 255,
    // about 0.67.
    gl.ClearColor(static_cast<float>(border_rgb >> 16 & 255) / 255.0f,
                  static_cast<float>(border_rgb >> 8 & 255) / 255.0f, static_cast<float>(border_rgb & 255) / 255.0f,
                  1.0f);
    // Clearing ignores the viewport and fills the whole buffer; what the picture does not cover
    // remains as the border. An empty picture therefore leaves border alone.
    gl.Clear(GL_COLOR_BUFFER_BIT);
    if (picture.w <= 0 || picture.h <= 0) return;
    // GL counts y from the bottom, the picture from the top. With h 528, picture.y 60 and
    // picture.h 400, the lower edge lies at 528 - 60 - 400 = 68.
    gl.Viewport(picture.x, h - picture.y - picture.h, picture.w, picture.h);
    gl.Uniform2f(u_source_, static_cast<float>(frame.width), static_cast<float>(frame.height));
    gl.Uniform2f(u_output_, static_cast<float>(picture.w), static_cast<float>(picture.h));
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GlMonitor::show() { SDL_GL_SwapWindow(window_); }

void GlMonitor::finish() const {
    if (gl_) gl_->Finish();
}

// Gives an empty vector when the set-up is incomplete or a size is not positive.
std::vector<std::uint32_t> GlMonitor::read(int w, int h) const {
    std::vector<std::uint32_t> rgb;
    if (!gl_ || w <= 0 || h <= 0) return rgb;
    SDL_GL_MakeCurrent(window_, context_);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    gl_->ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // ReadPixels delivers the bottom row first, so the rows are taken in reverse: with h 528,
        // output row 0 comes from row 527.
        const std::uint8_t* row = &data[static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) * 4];
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = row + x * 4;
            // Bytes 0x12, 0x34, 0x56 become 0x123456; the fourth, alpha, is dropped.
            rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        }
    }
    return rgb;
}

}  // namespace console
