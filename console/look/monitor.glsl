// The monitor look: the console's picture as a colour monitor of its time
// drew it. One source for the window (OpenGL 2.1 or OpenGL ES 2) and the page
// (WebGL 2 or 1); the host puts a version line (and for ES a precision) and
// VERTEX or FRAGMENT in front of it.
//
// Everything adapts to the scale, from two numbers per axis: the source's
// size in pixels (u_source: 320x200 or 640x200) and the picture's in device
// pixels (u_output). With k device pixels a source pixel:
//   lines, k >= 3   each source line is a beam whose spot is a Gaussian
//                   across the line; a bright beam spreads wider, so the
//                   dark gap between two lines is deep under dark colours
//                   and shallow under bright ones. The profile's area is one
//                   line, so a colour's mean light stays the same.
//   lines, k < 3    no gaps (they would fall unevenly on the device's rows):
//                   the lines meet in a short, smooth blend.
//   columns, k >= 3 a light Gaussian blur along the beam and an aperture
//                   grille of red, green and blue device columns.
//   columns, k < 3  each pixel sharp, its edge mixed by the area it covers.
// Then a little bloom around bright colours, and the tube's gamma (a bit
// steeper than the screen's). Light is added up linearly.

#ifdef VERTEX

attribute vec2 a_position;  // the picture's corners, 0-1, from the top left
varying vec2 v_place;

void main() {
    v_place = a_position;
    gl_Position = vec4(a_position.x * 2.0 - 1.0, 1.0 - a_position.y * 2.0, 0.0, 1.0);
}

#else

uniform sampler2D u_frame;  // the source, one texel a pixel, nearest
uniform vec2 u_source;      // its size in pixels
uniform vec2 u_output;      // the picture's size in device pixels
varying vec2 v_place;

const float tube_gamma = 2.4;     // the monitor's
const float screen_gamma = 2.2;   // the screen it is shown on
const float spot_dark = 0.20;     // the beam's spot (sigma, in lines) for a dark colour
const float spot_bright = 0.36;   // and for a full one
const float beam_blur = 0.34;     // sigma along the line, in pixels
const float soft_lines = 0.75;    // below 3: how much softer than a sharp edge lines meet
const float grille_dim = 0.75;    // the two other colours' share in a grille column
const float bloom = 0.12;         // how much of a bright colour's excess spills around it

vec3 tube(vec2 pixel) {
    // Outside the picture there is no beam.
    if (pixel.x < 0.0 || pixel.y < 0.0 || pixel.x >= u_source.x || pixel.y >= u_source.y) return vec3(0.0);
    return pow(texture2D(u_frame, (pixel + 0.5) / u_source).rgb, vec3(tube_gamma));
}

// A sharp pixel's neighbour's share at offset f (-0.5-0.5 from the centre)
// with k device pixels a source pixel, softened by soft (1: area covered).
float edge_share(float f, float k, float soft) {
    return clamp((abs(f) - 0.5) * k * soft + 0.5, 0.0, 1.0);
}

// The weights of the columns left, centre and right for offset fx.
vec3 column_weights(float fx, float k) {
    if (k >= 3.0) {
        vec3 d = (vec3(-1.0, 0.0, 1.0) - fx) / beam_blur;
        vec3 w = exp(-0.5 * d * d);
        return w / (w.x + w.y + w.z);
    }
    float s = edge_share(fx, k, 1.0);
    return fx < 0.0 ? vec3(s, 1.0 - s, 0.0) : vec3(0.0, 1.0 - s, s);
}

vec3 line(float y, float x0, vec3 w) {
    return tube(vec2(x0 - 1.0, y)) * w.x + tube(vec2(x0, y)) * w.y + tube(vec2(x0 + 1.0, y)) * w.z;
}

// A beam of colour c at distance d (in lines) from its line's centre.
vec3 beam(vec3 c, float d) {
    vec3 sigma = mix(vec3(spot_dark), vec3(spot_bright), c);
    vec3 r = d / sigma;
    return c * exp(-0.5 * r * r) / (sigma * 2.5066283);
}

void main() {
    vec2 k = u_output / u_source;
    vec2 p = v_place * u_source;
    vec2 cell = floor(p);
    vec2 f = p - cell - 0.5;
    vec3 wx = column_weights(f.x, k.x);
    vec3 above = line(cell.y - 1.0, cell.x, wx);
    vec3 here = line(cell.y, cell.x, wx);
    vec3 below = line(cell.y + 1.0, cell.x, wx);

    vec3 light;
    if (k.y >= 3.0) {
        light = beam(above, f.y + 1.0) + beam(here, f.y) + beam(below, f.y - 1.0);
    } else {
        float s = edge_share(f.y, k.y, soft_lines);
        light = mix(here, f.y < 0.0 ? above : below, s);
    }

    // Bloom: the excess of bright light nearby, spread a line or so.
    vec3 near = (above + below + here * 2.0) * 0.25;
    light += bloom * max(near - 0.5, 0.0);

    if (k.x >= 3.0) {
        float column = mod(floor(gl_FragCoord.x), 3.0);
        vec3 grille = vec3(grille_dim) + (1.0 - grille_dim) * vec3(step(column, 0.5), step(abs(column - 1.0), 0.5),
                                                                   step(1.5, column));
        light *= grille * (3.0 / (1.0 + 2.0 * grille_dim));
    }

    gl_FragColor = vec4(pow(clamp(light, 0.0, 1.0), vec3(1.0 / screen_gamma)), 1.0);
}

#endif
