#include "debug/rtc/fakes/fake_string.h"

#include <cstdint>

namespace tevra::util {

// By design the string is never freed (its release() does nothing); leak checks name this function.
int32_t giveFakeString(StringHolder& holder) {
  holder = new FakeString;
  return 0;
}

}  // namespace tevra::util
