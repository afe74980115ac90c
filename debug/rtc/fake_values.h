// The fixed values that every fake hands out and every trigger passes to a callback.
#pragma once

#include <cstdint>

namespace tevra::rtc {

inline constexpr int32_t kFakeValue = 10;
// One shared text for the whole library; nothing writes through it and it is never released.
inline constexpr char kFakeText[] = "10";
inline constexpr double kFakeDouble = 10.0;
inline constexpr float kFakeFloat = 10.0F;

}  // namespace tevra::rtc
