#pragma once
#include <array>
#include <cstdint>
namespace console { extern const std::array<std::array<std::uint8_t, 8>, 256> font8x8; }
