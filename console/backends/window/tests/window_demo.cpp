// A look at the window back-end with the real console on it.
//
//   window_demo shots PREFIX   shows a few screens (text 80 and 40 columns,
//                              320x200 and 640x200 graphics) and writes what
//                              the window shows to PREFIX-1.png ... PREFIX-4.png
//   window_demo idle SECONDS   waits for a key by busy polling, like the
//                              programs do, then prints the CPU time used and
//                              the resident memory
//   window_demo keys SECONDS   prints the key text of every key pressed, in hex
//   window_demo sound          plays a rising run of short tones and a melody
#include "window_backend_sdl.h"

#include <console>

#include <png.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace console;

namespace {

// Writes the surface as an 8-bit RGB PNG, converting it row by row. The result is false if the
// file can't be opened, if libpng reports an error, or if the final close fails.
bool write_png(const std::string& path, SDL_Surface* s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // lands in this branch, which frees both structs and closes the file. The order of the tests
    // matters: png_jmpbuf needs a png that was really created.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s->w), static_cast<png_uint_32>(s->h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(s->w) * 3);
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            Uint32 v = 0;
            // Rows are stepped by pitch, since a surface may pad them beyond w * bpp. Copying bpp
            // bytes into a zeroed Uint32 works for pixel sizes up to four bytes and at any
            // alignment.
            std::memcpy(&v, static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * bpp,
                        static_cast<std::size_t>(bpp));
            Uint8 r = 0, g = 0, b = 0;
            // The surface's own format decides where each channel sits, so the PNG gets R, G, B
            // order whatever the window's layout.
            SDL_GetRGB(v, s->format, &r, &g, &b);
            row[static_cast<std::size_t>(x) * 3] = r;
            row[static_cast<std::size_t>(x) * 3 + 1] = g;
            row[static_cast<std::size_t>(x) * 3 + 2] = b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a full disk can first show up as a failed
    // close.
    return std::fclose(f) == 0;
}

void show(Console& con) { con.spend(Work::delay_loop_step, 200); }  // 60 ms: a few frames

void text_screen(Console& con, int columns) {
    con.set_screen_mode(TEXT);
    con.set_width(columns);
    con.set_colour(15, 1, 3);
    con.clear_screen();
    con.locate(2, 3);
    con.print_text("The window back-end: text in " + std::to_string(columns) + " columns", true);
    for (int c = 0; c < 16; ++c) {
        con.locate(4 + c, 3);
        // Black text on black would vanish, so colour 0 alone gets background 7.
        con.set_colour(c, c == 0 ? 7 : 0);
        con.print_text(" colour " + std::to_string(c) + " \xDB\xDB\xB2\xB1\xB0 ");
    }
    con.set_colour(14, 1);
    con.locate(22, 3);
    // A hex escape takes in every hex digit that follows it, so each one here must be followed by
    // a backslash, a space or the closing quote.
    con.print_text("\xC9\xCD\xCD\xBB \x01 \x02 \x03 \x04 \x05 \x06 \xE0\xE1\xE2\xE3 \xAB\xAC");
    con.locate(24, 3, true);
    con.print_text("Press a key ");
}

void graphics_medium(Console& con) {
    con.set_screen_mode(GRAPHICS_MEDIUM);
    con.set_colour(std::nullopt, 0, 1);
    // The ends move in opposite directions: i = 0 joins (0,0) to (319,199), i = 39 joins (0,195)
    // to (319,4). The colour cycles through 1, 2, 3 and is never 0.
    for (int i = 0; i < 40; ++i) con.draw_line(0, i * 5, 319, 199 - i * 5, 1 + i % 3);
    con.draw_circle(160, 100, 80, 3);
    con.draw_circle(160, 100, 40, 2);
    con.locate(1, 1);
    con.print_text("320x200: a circle stays round");
}

void graphics_high(Console& con) {
    con.set_screen_mode(GRAPHICS_HIGH);
    con.draw_circle(320, 100, 160, 1);
    // Every second pixel of the bottom row, x = 0 to 638, so merged or uneven window columns would
    // show up in the picture.
    for (int x = 0; x < 640; x += 2) con.set_pixel(x, 199, 1);
    con.locate(2, 2);
    con.print_text("640x200: one window column for each pixel, 80 columns of text");
}

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Returns the whole first line that starts with key, label included, or an empty string if no line
// matches or the file can't be opened, as on systems without Linux's /proc.
std::string status_line(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return line;
    return {};
}

}  // namespace

// Exit status: 2 for a missing or unknown mode, 1 if the window can't be opened or a picture can't
// be written, otherwise 0.
int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what != "shots" && what != "idle" && what != "keys" && what != "sound") {
        std::fprintf(stderr, "usage: window_demo shots PREFIX | idle SECONDS | keys SECONDS | sound\n");
        return 2;
    }
    WindowOptions options;
    options.title = "ZORBLATT - window demo";
    auto backend = WindowBackend::open(options);
    if (!backend) return 1;
    int status = 0;
    try {
        // The console uses *backend and lives only inside the try block, so it is destroyed before
        // finish() is called below.
        Console con(*backend, ConsoleOptions{});
        if (what == "shots") {
            const std::string prefix = argc > 2 ? argv[2] : "window_demo";
            // Lambdas without captures convert to plain function pointers, so they can share this
            // array with the named functions. The full-screen entry stays last because its key
            // event switches the window's state for whatever follows.
            void (*screens[])(Console&) = {[](Console& c) { text_screen(c, 80); },
                                           [](Console& c) { text_screen(c, 40); }, graphics_medium, graphics_high,
                                           [](Console& c) {
                                               // Alt+Enter, as the keyboard would give it: full screen.
                                               SDL_Event e{};
                                               e.type = SDL_KEYDOWN;
                                               e.key.keysym.scancode = SDL_SCANCODE_RETURN;
                                               e.key.keysym.sym = SDLK_RETURN;
                                               e.key.keysym.mod = KMOD_LALT;
                                               // SDL copies the event into its queue, so the local
                                               // e may go out of scope. The switch happens only
                                               // once the queue is pumped.
                                               SDL_PushEvent(&e);
                                               text_screen(c, 80);
                                               // Five times the steps of show(), which is 300 ms by
                                               // the figure given there, on top of show() itself.
                                               c.spend(Work::delay_loop_step, 1000);
                                           }};
            int n = 0;
            for (auto* screen : screens) {
                screen(con);
                show(con);
                const std::string path = prefix + "-" + std::to_string(++n) + ".png";
                // The surface is fetched anew for each picture, because SDL invalidates the old
                // one when the window changes size. A failed write sets the exit status, but the
                // remaining screens still run.
                if (!write_png(path, SDL_GetWindowSurface(backend->window()))) {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                    status = 1;
                }
                std::printf("%s\n", path.c_str());
            }
        } else if (what == "idle") {
            const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
            text_screen(con, 80);
            const auto start = std::chrono::steady_clock::now();
            rusage before{};
            getrusage(RUSAGE_SELF, &before);
            // The loop has no sleep of its own, so a low CPU figure has to come from inside the
            // console calls. The limit is read from the console's clock, while the percentage
            // below uses steady_clock.
            while (con.read_key().empty() && con.now_ms() < seconds * 1000.0) {}
            rusage after{};
            getrusage(RUSAGE_SELF, &after);
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // User plus system time spent between the two samples: 0.05 s over 10 s of wall time
            // prints as 0.50%.
            const double cpu = seconds_of(after.ru_utime) - seconds_of(before.ru_utime) + seconds_of(after.ru_stime) -
                               seconds_of(before.ru_stime);
            std::printf("idle %.1f s: cpu %.3f s (%.2f%% of a core); %s; %s\n", wall, cpu, 100.0 * cpu / wall,
                        status_line("VmRSS").c_str(), status_line("VmHWM").c_str());
        } else if (what == "keys") {
            const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
            text_screen(con, 80);
            // Unlike in idle mode, a key doesn't end the loop; only the time limit or a
            // ProgramStop does.
            while (con.now_ms() < seconds * 1000.0) {
                const std::string k = con.read_key();
                if (k.empty()) continue;
                // unsigned char keeps bytes from 0x80 up at two digits; a signed char holding E0
                // would print as FFFFFFE0.
                for (unsigned char ch : k) std::printf("%02X", ch);
                std::printf("\n");
                // Shows each key at once even when stdout is a pipe or a file, where it is fully
                // buffered.
                std::fflush(stdout);
            }
        } else {
            // 174 tones in steps of 10, from 200 up to 200 + 10 * 173 = 1930.
            for (int i = 0; i < 174; ++i) con.sound_tone(200.0f + 10.0f * static_cast<float>(i), 0.1f);
            con.sound_tone(0, 4);
            const float melody[] = {523.25f, 587.33f, 659.25f, 698.46f, 783.99f};
            for (float hz : melody) con.sound_tone(hz, 3);
            con.beep();
        }
    } catch (const ProgramStop&) {}
    // Reached after a normal end and after a ProgramStop alike; the latter leaves status as it
    // was.
    backend->finish(0);
    return status;
}
