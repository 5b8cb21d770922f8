// The packer against independent minimums: a dynamic program over run
// lengths for single runs, and a dynamic program over positions with every
// marker pair tried for whole sequences.
#include "picture_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>

namespace pictures {
namespace {

// Marks a length or position that cannot be coded. It exceeds every real cost here, and adding a
// token's cost to it does not overflow a 64-bit long.
constexpr long infinite = 1L << 40;

// Least packed bytes for runs of every length up to max_length, by a dynamic
// program over the length with sliding-window minimums.
std::vector<long> run_minimums(long max_length, bool literal_ok, bool long_ok) {
    std::vector<long> f(static_cast<std::size_t>(max_length) + 1, infinite);
    f[0] = 0;
    // The front index has the least f in its window. push drops earlier indices that are no better
    // than the new one, since they would also expire sooner, so the total work stays linear in
    // max_length.
    std::deque<long> short_window, long_window;  // indices, f increasing
    const auto push = [&f](std::deque<long>& w, long i) {
        while (!w.empty() && f[w.back()] >= f[i]) w.pop_back();
        w.push_back(i);
    };
    for (long length = 1; length <= max_length; ++length) {
        long best = infinite;
        if (literal_ok) best = f[length - 1] + 1;
        // short runs: previous lengths length-259 .. length-4
        if (length - short_run_min >= 0) push(short_window, length - short_run_min);
        while (!short_window.empty() && short_window.front() < length - short_run_max) short_window.pop_front();
        // Lengths below 4 leave this window empty. With only short runs allowed, f[1] to f[3] stay
        // infinite and f[4] is f[0] + 3 = 3.
        if (!short_window.empty()) best = std::min(best, f[short_window.front()] + 3);
        if (long_ok) {
            // Index length - 1 enters because a long run may cover a single byte, so the front
            // read below always exists.
            push(long_window, length - 1);
            while (!long_window.empty() && long_window.front() < length - long_run_max) long_window.pop_front();
            best = std::min(best, f[long_window.front()] + 4);
        }
        f[length] = best;
    }
    return f;
}

TEST(RunSplit, MatchesTheDynamicProgramForEveryKindOfRun) {
    // Room for three full long runs and the lengths just past them, which the list below reaches
    // at 3 * long_run_max + 8.
    constexpr long max_length = 3 * long_run_max + 600;
    for (const bool literal_ok : {true, false}) {
        for (const bool long_ok : {true, false}) {
            SCOPED_TRACE(testing::Message() << "literal_ok " << literal_ok << " long_ok " << long_ok);
            const std::vector<long> f = run_minimums(max_length, literal_ok, long_ok);
            std::set<long> lengths;
            for (long l = 0; l <= 1200; ++l) lengths.insert(l);
            for (long k = 1; k <= 3; ++k) {
                for (long d = -8; d <= 8; ++d) lengths.insert(k * long_run_max + d);
            }
            for (long l = 1200; l <= max_length; l += 997) lengths.insert(l);
            for (const long l : lengths) {
                const RunSplit s = best_run_split(l, literal_ok, long_ok);
                // Only lengths 1 to 3 end here, when both literals and long runs are off; the
                // split then has no cost to compare.
                if (f[l] >= infinite) {
                    EXPECT_FALSE(s.possible) << "length " << l;
                    continue;
                }
                ASSERT_TRUE(s.possible) << "length " << l;
                ASSERT_EQ(s.cost, f[l]) << "length " << l;
                EXPECT_EQ(s.cost, s.literals + 3 * s.short_runs + 4 * s.long_runs);
                // The least and the greatest lengths these tokens can cover must enclose l: one
                // short run covers 4 to 259 bytes, so it fits l = 10 but not l = 3.
                EXPECT_LE(s.long_runs + 4 * s.short_runs + s.literals, l);
                EXPECT_GE(long_run_max * s.long_runs + short_run_max * s.short_runs + s.literals, l);
                if (!literal_ok) {
                    EXPECT_EQ(s.literals, 0);
                }
                if (!long_ok) {
                    EXPECT_EQ(s.long_runs, 0);
                }
            }
        }
    }
}

// Least token bytes for data with the given markers; tokens may not run
// across a required token start.
long sequence_minimum(const std::vector<std::uint8_t>& data, const std::vector<long>& starts, Markers m) {
    const long n = static_cast<long>(data.size());
    // next_start[i] is the first required start after i, or n. For starts 0, 5, 10 and n = 12 it
    // is 5 at 0, 10 at 5 and 12 at 10. starts must be sorted for the binary search.
    std::vector<long> next_start(static_cast<std::size_t>(n), n);
    for (long i = n - 1; i >= 0; --i) {
        next_start[i] = i + 1 < n ? next_start[i + 1] : n;
        if (std::binary_search(starts.begin(), starts.end(), i + 1)) next_start[i] = i + 1;
    }
    std::vector<long> run(static_cast<std::size_t>(n) + 1, 0);
    for (long i = n - 1; i >= 0; --i) run[i] = (i + 1 < n && data[i + 1] == data[i]) ? run[i + 1] + 1 : 1;
    // dp[i] is the least cost of the data from i to the end, so filling it backwards has each
    // shorter remainder ready; empty data gives 0.
    std::vector<long> dp(static_cast<std::size_t>(n) + 1, infinite);
    dp[n] = 0;
    for (long i = n - 1; i >= 0; --i) {
        const long most = std::min(run[i], next_start[i] - i);
        long best = infinite;
        // A byte equal to a marker would be read as the start of a run, so it cannot stand as a
        // literal.
        if (data[i] != m.short_marker && data[i] != m.long_marker) best = dp[i + 1] + 1;
        for (long k = short_run_min; k <= std::min(most, short_run_max); ++k) best = std::min(best, dp[i + k] + 3);
        // A decoder that tests the short marker first, as unpack_window does, would never see a
        // long run if both were equal.
        if (m.short_marker != m.long_marker) {
            for (long k = 1; k <= std::min(most, long_run_max); ++k) best = std::min(best, dp[i + k] + 4);
        }
        dp[i] = best;
    }
    return dp[0];
}

long brute_force_minimum(const std::vector<std::uint8_t>& data, const std::vector<long>& starts) {
    // Values absent from the data all behave alike: two of them stand for the rest.
    std::set<int> candidates(data.begin(), data.end());
    // Two are needed because each marker may take a free value, and they must differ for long runs
    // to be usable.
    int absent_added = 0;
    for (int v = 0; v < 256 && absent_added < 2; ++v) {
        if (!candidates.count(v)) {
            candidates.insert(v);
            ++absent_added;
        }
    }
    long best = infinite;
    for (const int s : candidates)
        for (const int l : candidates)
            best = std::min(
                best, sequence_minimum(data, starts, {static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(l)}));
    // The marker word adds 2 bytes in front of the tokens.
    return best + 2;
}

// Checks that packed decodes to data and that each required start begins a token there.
void expect_sound(const Packed& p, const std::vector<std::uint8_t>& data, const std::vector<long>& starts) {
    const Unpacked u = unpack(p.bytes, 0, static_cast<long>(data.size()));
    ASSERT_FALSE(u.ended_early);
    // No run passes the end of the data, and no bytes are left over after the last token.
    EXPECT_EQ(u.carried, 0);
    EXPECT_EQ(u.end_offset, static_cast<long>(p.bytes.size()));
    ASSERT_EQ(u.bytes, data);
    ASSERT_EQ(p.start_offsets.size(), starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // start_offsets count from the first token, token offsets from the marker word, hence the
        // 2.
        const auto t = std::find_if(u.tokens.begin(), u.tokens.end(),
                                    [&](const Token& tok) { return tok.offset == p.start_offsets[k] + 2; });
        ASSERT_NE(t, u.tokens.end()) << "start " << starts[k];
        EXPECT_EQ(t->position, starts[k]);
    }
}

TEST(Pack, IsNeverLongerThanTheBruteForceMinimum) {
    std::mt19937 rng(1234);
    struct Shape {
        int length;
        int alphabet;
        int longest_run;
        int row;  // 0: no required token starts, else a start every `row` bytes from 0
    };
    // Runs of up to 264, 270, 520, 530 and 700 exceed the 259 bytes a short run can cover, so long
    // runs and splits are tried too.
    const Shape shapes[] = {
        {1, 1, 1, 0},    {3, 2, 1, 0},     {12, 2, 3, 0},    {24, 3, 6, 0},    {40, 5, 2, 0},
        {60, 2, 12, 5},  {90, 3, 30, 9},   {300, 2, 270, 0}, {600, 3, 520, 0}, {700, 2, 700, 61},
        {40, 256, 1, 0}, {530, 1, 530, 0}, {520, 2, 264, 4},
    };
    for (const Shape& shape : shapes) {
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<std::uint8_t> data;
            // 37 is odd, so multiplying by it keeps up to 256 drawn values distinct in a byte; an
            // alphabet of 3 gives 0, 37 and 74. Neighbouring draws may match and merge into a
            // longer run.
            while (static_cast<int>(data.size()) < shape.length) {
                const auto v =
                    static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, shape.alphabet - 1)(rng) * 37);
                const int run = std::uniform_int_distribution<int>(1, shape.longest_run)(rng);
                for (int k = 0; k < run && static_cast<int>(data.size()) < shape.length; ++k) data.push_back(v);
            }
            std::vector<long> starts;
            if (shape.row > 0)
                for (long s = 0; s < shape.length; s += shape.row) starts.push_back(s);
            SCOPED_TRACE(testing::Message() << "length " << shape.length << " trial " << trial);
            const Packed p = pack(data, starts);
            EXPECT_EQ(static_cast<long>(p.bytes.size()), brute_force_minimum(data, starts));
            EXPECT_EQ(packed_size(data, starts), static_cast<long>(p.bytes.size()));
            expect_sound(p, data, starts);
        }
    }
}

TEST(Pack, LongRunsAndMarkerChoice) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        long size;  // marker word included
    };
    std::vector<std::uint8_t> every_value;
    for (int v = 0; v < 256; ++v) every_value.push_back(static_cast<std::uint8_t>(v));
    // No two neighbours are equal here, so the two marker values cost 4 bytes at each of their 2
    // places: 2 + 508 + 16 = 526.
    std::vector<std::uint8_t> every_value_twice = every_value;
    every_value_twice.insert(every_value_twice.end(), every_value.begin(), every_value.end());
    const Case cases[] = {
        // A free value serves as each marker: 70000 copies take two long runs.
        {"one long run", std::vector<std::uint8_t>(70000, 7), 2 + 8},
        // Every value occurs once: two of them must be long runs of count 1.
        {"every value once", every_value, 2 + 254 + 4 + 4},
        {"every value twice", every_value_twice, 2 + 508 + 8 + 8},
        {"empty", {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Packed p = pack(c.data);
        EXPECT_EQ(static_cast<long>(p.bytes.size()), c.size);
        expect_sound(p, c.data, {});
    }
}

TEST(Unpack, ReportsStreamsThatEndEarlyOrCarryOver) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        long count;
        bool ended_early;
        bool truncated;
        long carried;
        std::vector<std::uint8_t> bytes;
    };
    // Where a marker word is present, the markers are 1 and 2. In the second case the run of 4
    // overshoots a count of 3 by one; in the fourth a long run lacks two of its three bytes.
    // Missing output is expected as 0.
    const Case cases[] = {
        {"exact", {1, 2, 9, 8}, 2, false, false, 0, {9, 8}},
        {"short run of 4 carries", {1, 2, 1, 0, 5}, 3, false, false, 1, {5, 5, 5}},
        {"ends early", {1, 2, 9}, 3, true, false, 0, {9, 0, 0}},
        {"token cut off", {1, 2, 9, 2, 4}, 3, true, true, 0, {9, 0, 0}},
        {"no marker word", {1}, 2, true, false, 0, {0, 0}},
        {"long run of count 0", {1, 2, 2, 0, 0, 6, 7}, 1, false, false, 0, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Unpacked u = unpack(c.file, 0, c.count);
        EXPECT_EQ(u.ended_early, c.ended_early);
        EXPECT_EQ(u.truncated_token, c.truncated);
        EXPECT_EQ(u.carried, c.carried);
        EXPECT_EQ(u.bytes, c.bytes);
    }
}

}  // namespace
}  // namespace pictures
