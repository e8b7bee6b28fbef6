#pragma once
// The colours of the dark theme, as 0x00BBGGRR numbers (the form every drawing call here takes).

#include <cstdint>

namespace ModTheme {

constexpr std::uint32_t kBack = 0x222222;   // the window, its strips and bars
constexpr std::uint32_t kPanel = 0x2A2722;  // the song area, the lyrics, the list rows (RGB 34, 39, 42)
constexpr std::uint32_t kFrame = 0x555555;  // frames and idle marks
constexpr std::uint32_t kText = 0x777777;   // idle text

}  // namespace ModTheme
