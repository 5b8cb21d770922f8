// Writes the monitor look's shaders as the window and the page compile them,
// DIR/monitor-{gl2,es2}.{vert,frag}, for glslangValidator.
#include "look.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_monitor_shaders DIR\n");
        return 2;
    }
    using console::ShaderDialect;
    using console::ShaderStage;
    // The two loops pair each dialect with each stage: DIR "out" gives out/monitor-gl2.vert first
    // and out/monitor-es2.frag last.
    for (const auto& [dialect, name] : {std::pair{ShaderDialect::gl2, "gl2"}, std::pair{ShaderDialect::es2, "es2"}}) {
        for (const auto& [stage, ext] :
             {std::pair{ShaderStage::vertex, "vert"}, std::pair{ShaderStage::fragment, "frag"}}) {
            const std::string path = std::string(argv[1]) + "/monitor-" + name + "." + ext;
            std::ofstream out(path, std::ios::binary);
            out << console::monitor_shader(stage, dialect);
            // Flushing here brings a full disk to light while it can still be reported. A failed
            // open shows here too, because the stream stays in its failed state.
            if (!out.flush()) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
