// The boot logo data that the console's boot code compares before it runs a
// cartridge; a header without it is not a cartridge of that system.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kGbLogoOffset = 0x0104;
inline constexpr size_t kGbLogoSize = 48;
extern const uint8_t kGbLogo[kGbLogoSize];

inline constexpr size_t kGbaLogoOffset = 0x04;
inline constexpr size_t kGbaLogoSize = 156;
extern const uint8_t kGbaLogo[kGbaLogoSize];
