// The fixed text "123" that the fakes hand out wherever a caller asks for a string.
#pragma once

#include "debug/rtc/sdk/istring.h"

namespace tevra::util {

// Never freed: release() gives nothing back, so a FakeString lives until the process ends.
class FakeString : public IString {
 public:
  static constexpr char kText[] = "123";

  bool isEmpty() override { return false; }
  const char* text() override { return kText; }
  const char* bytes() override { return kText; }
  std::size_t byteCount() override { return sizeof(kText) - 1; }
  IString* duplicate() override { return nullptr; }
  void release() override {}
};

// Hands a new FakeString to `holder`, which lets go of the one it held unless it is the same object.
int32_t giveFakeString(StringHolder& holder);

}  // namespace tevra::util
