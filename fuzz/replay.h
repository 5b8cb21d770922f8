// What the text fuzz entries' replays share: a fuzz entry run over its
// well-formed seeds, mutations of them and pseudo-random bytes, the same
// every time, so that the normal test suite covers the entry too.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz_replay {

// Byte edits of a text: flips, replacements with bytes the notation cares
// about, cuts, insertions and copies of a piece of itself.
inline void mutate(std::string& s, std::mt19937& rng, const std::string& alphabet) {
    const int edits = static_cast<int>(rng() % 6) + 1;
    for (int k = 0; k < edits; ++k) {
        const std::size_t at = s.empty() ? 0 : rng() % s.size();
        switch (rng() % 6) {
            case 0:
                if (!s.empty()) s[at] = static_cast<char>(s[at] ^ (1 << (rng() % 8)));
                break;
            case 1:
                if (!s.empty()) s[at] = alphabet[rng() % alphabet.size()];
                break;
            case 2: s.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
            case 3: s.erase(at, rng() % 8); break;
            case 4:
                if (!s.empty()) s.insert(at, s.substr(rng() % s.size(), rng() % 24));
                break;
            case 5: s.insert(at, 1, static_cast<char>(rng())); break;
        }
    }
}

// Runs the entry over the seeds, `mutations` mutated seeds and `randoms`
// texts drawn from the alphabet. ZORBLATT_FUZZ_SEEDS=DIR also writes the
// seeds there, named PREFIX-N, as a corpus for libFuzzer.
inline void replay(const std::string& prefix, const std::vector<std::string>& seeds, const std::string& alphabet,
                   int mutations, int randoms) {
    if (const char* dir = std::getenv("ZORBLATT_FUZZ_SEEDS")) {
        for (std::size_t k = 0; k < seeds.size(); ++k) {
            std::ofstream(std::string(dir) + "/" + prefix + "-" + std::to_string(k), std::ios::binary) << seeds[k];
        }
    }
    auto run = [](const std::string& s) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    for (const std::string& s : seeds) run(s);
    std::mt19937 rng(2024);
    for (int i = 0; i < mutations; ++i) {
        std::string s = seeds[static_cast<std::size_t>(i) % seeds.size()];
        mutate(s, rng, alphabet);
        run(s);
    }
    for (int i = 0; i < randoms; ++i) {
        std::string s(rng() % 80, ' ');
        for (char& ch : s) ch = alphabet[rng() % alphabet.size()];
        run(s);
    }
}

}  // namespace fuzz_replay
