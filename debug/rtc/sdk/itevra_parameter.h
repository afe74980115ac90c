// The parameter object: the engine's tuning values, kept by key as flags, integers, numbers, texts and JSON.
#pragma once

#include <cstdint>

namespace tevra::base {

// Texts and buffers are the caller's: the object copies what it keeps and writes at most `capacity` bytes.
class ITevraParameter {
 public:
#define TEVRA_SLOT(slot, Result, name, parameters) virtual Result name parameters = 0;
#include "itevra_parameter_slots.inc"
#undef TEVRA_SLOT
  virtual ~ITevraParameter() {}  // slot 17
};

}  // namespace tevra::base
