// The run-length code of the picture files, as plain functions on byte
// sequences: the optimal packer the picture tool writes files with, and a
// checking reader the tool decodes files with. (The menu program's engine
// has its own fast loops over its fixed buffers.)
//
// A packed picture is a marker word (short_marker, long_marker) and tokens:
//   short_marker n v   n + 4 copies of v (4 to 259)
//   long_marker lo hi v   lo + 256 hi copies of v (0 to 65535)
//   any other byte b      one copy of b
// The short marker is tested first, so with equal markers there are no long runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pictures {

inline constexpr long short_run_min = 4;
inline constexpr long short_run_max = 259;
inline constexpr long long_run_max = 65535;

struct Markers {
    std::uint8_t short_marker = 0;
    std::uint8_t long_marker = 0;
};

// How a run of equal bytes is cut into tokens.
struct RunSplit {
    long literals = 0;
    long short_runs = 0;
    long long_runs = 0;
    long cost = 0;  // packed bytes
    bool possible = false;
};

// The cheapest split of a run of `length` equal bytes, when a single byte
// may be a literal (literal_ok: the value is no marker) and when long runs
// exist (long_ok: the markers differ).
RunSplit best_run_split(long length, bool literal_ok, bool long_ok);

struct Packed {
    std::vector<std::uint8_t> bytes;  // marker word, then the tokens
    Markers markers;
    // For each requested token start: the token's offset counted from the
    // first token (offset 2 of `bytes`).
    std::vector<long> start_offsets;
};

// Packs data into the shortest marker word and token stream. token_starts
// (ascending output positions) are places where a token must begin; the
// strips need one at the last byte of every row but the last.
Packed pack(std::span<const std::uint8_t> data, std::span<const long> token_starts = {});

// The packed length pack() gives, without building it.
long packed_size(std::span<const std::uint8_t> data, std::span<const long> token_starts = {});

struct Token {
    long offset;    // in the file
    long position;  // output position of its first byte
    long count;     // bytes it stands for
};

struct Unpacked {
    std::vector<std::uint8_t> bytes;  // exactly the count asked for
    Markers markers;
    long end_offset = 0;           // file offset after the last token read
    bool ended_early = false;      // the file ended before count bytes were made
    bool truncated_token = false;  // the last token was cut off by the end of the file
    long carried = 0;              // bytes the last run made past count
    std::vector<Token> tokens;
};

// Reads tokens as the menu program does: from marker_offset + 2 until at
// least count bytes are made; bytes past count are dropped.
Unpacked unpack(std::span<const std::uint8_t> file, long marker_offset, long count);

}  // namespace pictures
