#!/bin/sh
# The monitor look's shaders, as the window and the page compile them, pass
# glslangValidator: GLSL 1.20 for OpenGL 2.1, GLSL ES 1.00 for OpenGL ES 2
# and WebGL.
set -eu
writer=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$writer" "$dir"
for f in "$dir"/monitor-gl2.vert "$dir"/monitor-gl2.frag "$dir"/monitor-es2.vert "$dir"/monitor-es2.frag; do
    glslangValidator "$f"
done
echo "4 shaders valid"
