/*
 * Packs bytes into the shortest token stream and decodes such streams. Packing cuts the data into
 * runs of equal bytes, prices each run both as a marker's value and as an ordinary one, picks the
 * cheapest markers, then writes tokens from the same splits. pack and packed_size share this
 * planning, so their sizes agree. unpack works alone and reports input that ends too soon in its
 * result.
 */
#include "picture_code.h"

#include <algorithm>
#include <array>
#include <limits>

namespace pictures {

// Tries the useful numbers of long and short runs and keeps the cheapest; a tie keeps the split
// found first. A run of 3 costs 3 as literals. If its value is a marker it needs a long run of
// cost 4, and without long runs it can't be made, so possible stays false.
RunSplit best_run_split(long length, bool literal_ok, bool long_ok) {
    RunSplit best;
    if (length <= 0) {
        best.possible = true;
        return best;
    }
    // Every length between the sum of the tokens' least and greatest lengths
    // can be made, so a split is fixed by how many tokens of each kind it has.
    // For a given number of long and short runs, literals make up the rest.
    const long most_long = long_ok ? length / long_run_max + 2 : 0;
    for (long nl = 0; nl <= most_long; ++nl) {
        const long rest = std::max(0L, length - nl * long_run_max);
        const long most_short = (rest + short_run_max - 1) / short_run_max + 1;
        for (long ns = 0; ns <= most_short; ++ns) {
            const long longest = nl * long_run_max + ns * short_run_max;
            const long literals = length > longest ? length - longest : 0;
            if (literals > 0 && !literal_ok) continue;
            // The least lengths must fit too: a long run counts as at least 1 byte here, a short
            // run as 4.
            if (nl + ns * short_run_min + literals > length) continue;
            const long cost = 4 * nl + 3 * ns + literals;
            if (!best.possible || cost < best.cost) {
                best = {literals, ns, nl, cost, true};
            }
        }
    }
    return best;
}

namespace {

struct Segment {
    std::uint8_t value;
    long length;
};

// Cuts data into runs of equal bytes, also at every required token start.
std::vector<Segment> segments_of(std::span<const std::uint8_t> data, std::span<const long> token_starts) {
    std::vector<Segment> out;
    std::size_t next_start = 0;
    const long size = static_cast<long>(data.size());
    long i = 0;
    while (i < size) {
        while (next_start < token_starts.size() && token_starts[next_start] <= i) ++next_start;
        // A required start caps the run: five equal bytes with a start at 3 become runs of 3 and
        // 2. The starts must ascend, as those at or before i are passed for good.
        const long limit = next_start < token_starts.size() ? std::min(size, token_starts[next_start]) : size;
        long j = i + 1;
        while (j < limit && data[j] == data[i]) ++j;
        out.push_back({data[i], j - i});
        i = j;
    }
    return out;
}

struct Plan {
    Markers markers;
    long cost = 0;  // token bytes
};

constexpr long impossible = std::numeric_limits<long>::max() / 4;

// Chooses the markers that give the fewest token bytes. A value's runs cost
// the same whichever marker it is; what matters is whether it is a marker at
// all (no literals then) and whether the markers differ (long runs exist).
Plan plan_for(const std::vector<Segment>& segments) {
    std::array<long, 256> plain{}, marked{}, plain_short{}, marked_short{};
    for (const Segment& s : segments) {
        plain[s.value] += best_run_split(s.length, true, true).cost;
        marked[s.value] += best_run_split(s.length, false, true).cost;
        plain_short[s.value] += best_run_split(s.length, true, false).cost;
        const RunSplit m = best_run_split(s.length, false, false);
        // One run of 1 to 3 bytes rules the value out as the single marker, and later runs must
        // not undo that.
        if (marked_short[s.value] != impossible) {
            marked_short[s.value] = m.possible ? marked_short[s.value] + m.cost : impossible;
        }
    }
    long plain_total = 0, plain_short_total = 0;
    for (int v = 0; v < 256; ++v) {
        plain_total += plain[v];
        plain_short_total += plain_short[v];
    }
    // Two different markers: the two values that lose least by being one.
    int first = -1, second = -1;
    for (int v = 0; v < 256; ++v) {
        const long extra = marked[v] - plain[v];
        if (first < 0 || extra < marked[first] - plain[first]) {
            second = first;
            first = v;
        } else if (second < 0 || extra < marked[second] - plain[second]) {
            second = v;
        }
    }
    Plan best;
    best.markers = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
    best.cost = plain_total + (marked[first] - plain[first]) + (marked[second] - plain[second]);
    // One marker for both: short runs only.
    for (int v = 0; v < 256; ++v) {
        if (marked_short[v] == impossible) continue;
        // This wins when a second marker would cost a literal: if one value occurs only in a run
        // of 10 and the other 255 once each, two markers cost 3 + 255 + 3 = 261 and one costs 258.
        // A tie keeps two.
        const long cost = plain_short_total - plain_short[v] + marked_short[v];
        if (cost < best.cost) {
            best.cost = cost;
            best.markers = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)};
        }
    }
    return best;
}

}  // namespace

long packed_size(std::span<const std::uint8_t> data, std::span<const long> token_starts) {
    return 2 + plan_for(segments_of(data, token_starts)).cost;
}

// Empty data gives just the two marker bytes. A requested start outside the data keeps offset -1,
// one equal to the data's length gets the end of the tokens, and equal starts share an offset.
Packed pack(std::span<const std::uint8_t> data, std::span<const long> token_starts) {
    const std::vector<Segment> segments = segments_of(data, token_starts);
    const Plan plan = plan_for(segments);
    const Markers m = plan.markers;
    const bool long_ok = m.short_marker != m.long_marker;

    Packed out;
    out.markers = m;
    out.bytes.reserve(static_cast<std::size_t>(plan.cost) + 2);
    out.bytes.push_back(m.short_marker);
    out.bytes.push_back(m.long_marker);
    out.start_offsets.assign(token_starts.size(), -1);

    std::size_t next_start = 0;
    long position = 0;
    for (const Segment& s : segments) {
        // segments_of has cut at each start inside the data, so such a start always meets the
        // beginning of a segment here.
        while (next_start < token_starts.size() && token_starts[next_start] <= position) {
            if (token_starts[next_start] == position) {
                out.start_offsets[next_start] = static_cast<long>(out.bytes.size()) - 2;
            }
            ++next_start;
        }
        const bool literal_ok = s.value != m.short_marker && s.value != m.long_marker;
        // The split is always possible: plan_for takes a single marker only if none of its runs is
        // shorter than 4.
        const RunSplit split = best_run_split(s.length, literal_ok, long_ok);
        // Each token starts at its least length; the extra goes to the long
        // runs first, then the short runs.
        long extra = s.length - (split.long_runs + split.short_runs * short_run_min + split.literals);
        for (long k = 0; k < split.long_runs; ++k) {
            // A run of 70000 becomes two long runs: their least length is 2, so 69998 is extra.
            // The first takes 65534 for a count of 65535, the second 4464 for 4465.
            const long add = std::min(extra, long_run_max - 1);
            extra -= add;
            const long count = 1 + add;
            out.bytes.push_back(m.long_marker);
            out.bytes.push_back(static_cast<std::uint8_t>(count & 0xFF));
            out.bytes.push_back(static_cast<std::uint8_t>(count >> 8));
            out.bytes.push_back(s.value);
        }
        for (long k = 0; k < split.short_runs; ++k) {
            const long add = std::min(extra, short_run_max - short_run_min);
            extra -= add;
            out.bytes.push_back(m.short_marker);
            // The extra is also the stored count byte, since the reader adds the 4 back: a run of
            // 41 stores 37.
            out.bytes.push_back(static_cast<std::uint8_t>(add));
            out.bytes.push_back(s.value);
        }
        for (long k = 0; k < split.literals; ++k) out.bytes.push_back(s.value);
        position += s.length;
    }
    for (; next_start < token_starts.size(); ++next_start) {
        if (token_starts[next_start] == position) {
            out.start_offsets[next_start] = static_cast<long>(out.bytes.size()) - 2;
        }
    }
    return out;
}

// The output begins as count zeros, so whatever the file lacks stays 0. A negative count is taken
// as 0, and then no token is read.
Unpacked unpack(std::span<const std::uint8_t> file, long marker_offset, long count) {
    Unpacked u;
    count = std::max(0L, count);
    u.bytes.assign(static_cast<std::size_t>(count), 0);
    const long size = static_cast<long>(file.size());
    if (marker_offset < 0 || marker_offset + 2 > size) {
        u.ended_early = count > 0;
        u.end_offset = std::clamp(marker_offset, 0L, size);
        return u;
    }
    const std::uint8_t sm = file[marker_offset];
    const std::uint8_t lm = file[marker_offset + 1];
    u.markers = {sm, lm};
    long pos = marker_offset + 2;
    long out = 0;
    while (out < count) {
        if (pos >= size) {
            u.ended_early = true;
            break;
        }
        const long start = pos;
        const std::uint8_t b = file[pos++];
        long n = 1;
        std::uint8_t v = b;
        if (b == sm || b == lm) {
            const long need = b == sm ? 2 : 3;
            // A cut-off token writes nothing and isn't listed.
            if (pos + need > size) {
                u.ended_early = true;
                u.truncated_token = true;
                pos = size;
                break;
            }
            if (b == sm) {
                n = file[pos] + short_run_min;
                v = file[pos + 1];
            } else {
                n = file[pos] | (file[pos + 1] << 8);
                v = file[pos + 2];
            }
            pos += need;
        }
        // The full count is listed even if the output takes less. A long run of 0 is listed too;
        // it makes no output, but pos has moved on, so the loop still ends.
        u.tokens.push_back({start, out, n});
        const long written = std::min(n, count - out);
        std::fill_n(u.bytes.begin() + out, written, v);
        out += n;
    }
    // With count 10, a run that takes out from 8 to 12 gives 2 carried bytes.
    if (out > count) u.carried = out - count;
    u.end_offset = pos;
    return u;
}

}  // namespace pictures
