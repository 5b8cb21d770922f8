// A short fuzz run in the normal test suite: the fuzz entry over fixed
// pseudo-random inputs and over mutations of well-formed picture files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "picture_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes drawing(std::size_t n, std::mt19937& rng) {
    Bytes b(n);
    for (std::size_t i = 0; i < n;) {
        const auto v = static_cast<std::uint8_t>(rng() % 3 ? rng() % 4 * 0x55 : rng());
        for (std::size_t k = rng() % 40 + 1; k > 0 && i < n; --k) b[i++] = v;
    }
    return b;
}

void word(Bytes& b, long w) {
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
    b.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
}

// One well-formed input for each of the entry's five modes.
std::vector<Bytes> seeds() {
    std::mt19937 rng(99);
    std::vector<Bytes> out;
    {  // a window picture in packed_store at offset 300
        Bytes b = {0, 0, 0};
        word(b, 300);
        b.push_back(0);
        word(b, 40 * 20 + 1);
        b.insert(b.end(), {1, 5, 20, 40, 20});
        const Bytes p = pictures::pack(drawing(40 * 20 + 1, rng)).bytes;
        b.insert(b.end(), p.begin(), p.end());
        out.push_back(b);
    }
    {  // a screen picture
        Bytes b = {1};
        const Bytes p = pictures::pack(drawing(16000, rng)).bytes;
        b.insert(b.end(), p.begin(), p.end());
        out.push_back(b);
    }
    for (const int mode : {2, 3}) {  // a bank and an animation bank, picture at offset 16
        Bytes b = {static_cast<std::uint8_t>(mode)};
        if (mode == 2) {
            word(b, 0);
            word(b, 200);
        } else {
            word(b, 200);
        }
        word(b, 16);
        b.insert(b.end(), {30, 16});
        if (mode == 3) b.insert(b.end(), {2, 130});
        Bytes bank(16, 0);
        const Bytes p = pictures::pack(drawing(30 * 16 + 1, rng)).bytes;
        bank.insert(bank.end(), p.begin(), p.end());
        b.insert(b.end(), bank.begin(), bank.end());
        out.push_back(b);
    }
    {  // a strip of 130 rows of 52 bytes for a 120-line window
        constexpr int rows = 130, width = 52;
        const Bytes stream = drawing(1 + rows * width, rng);
        std::vector<long> starts;
        for (long r = 0; r < rows; ++r) starts.push_back(r * width);
        const pictures::Packed p = pictures::pack(stream, starts);
        Bytes idx;
        word(idx, rows);
        word(idx, 50);
        word(idx, (static_cast<long>(p.bytes.size()) + 3) / 4);
        for (const long o : p.start_offsets) word(idx, o);
        Bytes b = {4, 0, 10, 25};
        word(b, static_cast<long>(idx.size()));
        b.insert(b.end(), idx.begin(), idx.end());
        b.insert(b.end(), p.bytes.begin(), p.bytes.end());
        out.push_back(b);
    }
    return out;
}

void mutate(Bytes& b, std::mt19937& rng) {
    const int edits = static_cast<int>(rng() % 8) + 1;
    for (int k = 0; k < edits; ++k) {
        const std::size_t at = b.empty() ? 0 : rng() % b.size();
        switch (rng() % 7) {
            case 0:
                if (!b.empty()) b[at] = static_cast<std::uint8_t>(b[at] ^ (1u << (rng() % 8)));
                break;
            case 1:
                if (!b.empty()) b[at] = static_cast<std::uint8_t>(rng());
                break;
            case 2:  // a marker-like or extreme byte
                if (!b.empty()) b[at] = b.size() > 2 && rng() % 2 ? b[rng() % 3] : (rng() % 2 ? 0xFF : 0x00);
                break;
            case 3: b.resize(at); break;
            case 4: b.insert(b.begin() + static_cast<long>(at), rng() % 300, static_cast<std::uint8_t>(rng())); break;
            case 5:
                if (at < b.size())
                    b.erase(b.begin() + static_cast<long>(at),
                            b.begin() + static_cast<long>(std::min(b.size(), at + rng() % 64)));
                break;
            case 6:  // a settings byte near the front
                if (b.size() > 8) b[1 + rng() % 8] = static_cast<std::uint8_t>(rng());
                break;
        }
    }
}

TEST(PictureFuzz, ReplaysRandomAndMutatedInputs) {
    const std::vector<Bytes> base = seeds();
    // ZORBLATT_FUZZ_SEEDS=DIR writes the well-formed inputs there, as a seed corpus for libFuzzer.
    if (const char* dir = std::getenv("ZORBLATT_FUZZ_SEEDS")) {
        for (std::size_t k = 0; k < base.size(); ++k) {
            std::ofstream(std::string(dir) + "/seed-" + std::to_string(k), std::ios::binary)
                .write(reinterpret_cast<const char*>(base[k].data()), static_cast<std::streamsize>(base[k].size()));
        }
    }
    for (const Bytes& s : base) LLVMFuzzerTestOneInput(s.data(), s.size());
    std::mt19937 rng(2024);
    for (int i = 0; i < 2500; ++i) {
        Bytes b = base[static_cast<std::size_t>(i) % base.size()];
        mutate(b, rng);
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    for (int i = 0; i < 500; ++i) {
        Bytes b(rng() % 600);
        for (auto& v : b) v = static_cast<std::uint8_t>(rng());
        b.insert(b.begin(), static_cast<std::uint8_t>(i % 5));
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    SUCCEED();  // every input ran without a fault (the entry aborts on a mismatch)
}

}  // namespace
