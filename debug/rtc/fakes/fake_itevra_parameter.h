// The fake parameter object: accepts every value and keeps none.
#pragma once

#include "debug/rtc/fakes/slot_defaults.h"
#include "debug/rtc/sdk/itevra_parameter.h"

namespace tevra::base {

// Used as it is: every slot answers its default.
class FakeITevraParameterInternal : public ITevraParameter {
 public:
  ~FakeITevraParameterInternal() override;  // slot 17

#include "debug/rtc/fakes/slot_defaults_begin.inc"
#include "debug/rtc/sdk/itevra_parameter_slots.inc"
#include "debug/rtc/fakes/slot_defaults_end.inc"
};

}  // namespace tevra::base
