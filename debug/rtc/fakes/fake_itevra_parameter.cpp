#include "debug/rtc/fakes/fake_itevra_parameter.h"

namespace tevra::base {

// Out of line so that the class's vtable is emitted once, here.
FakeITevraParameterInternal::~FakeITevraParameterInternal() = default;

}  // namespace tevra::base
