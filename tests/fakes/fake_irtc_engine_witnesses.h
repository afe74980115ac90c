// Test doubles that let the engine's tests see what the engine does to the objects it holds: when they are
// destroyed or released, in which order, and whether the engine still had an event handler then.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "debug/rtc/fakes/fake_irtc_engine.h"
#include "debug/rtc/fakes/fake_string.h"

namespace kest::test {

// A FakeString that counts how often a holder gives it back.
class ReleaseCountingString : public tevra::util::FakeString {
 public:
  void release() override { ++releases; }
  int releases = 0;
};

// One entry per destruction or release, marked when `engine` still had an event handler at that moment.
struct TeardownJournal {
  void note(const std::string& what) {
    const bool handlerKept = engine != nullptr && engine->eventHandler != nullptr;
    entries.push_back(handlerKept ? what + " (handler still set)" : what);
  }

  const tevra::rtc::FakeIRtcEngine* engine = nullptr;
  std::vector<std::string> entries;
};

// A sub-object that notes its destruction.
template <class Fake>
class DestructionWitness : public Fake {
 public:
  template <class... Args>
  DestructionWitness(TeardownJournal& journal, std::string name, Args... args)
      : Fake(args...), journal_(journal), name_(std::move(name)) {}
  ~DestructionWitness() override { journal_.note(name_ + " destroyed"); }

 private:
  TeardownJournal& journal_;
  std::string name_;
};

// A held object (media player or recorder) that notes every release and counts its references.
template <class Fake>
class ReleaseWitness : public Fake {
 public:
  template <class... Args>
  ReleaseWitness(TeardownJournal* journal, std::string name, Args... args)
      : Fake(args...), journal_(journal), name_(std::move(name)) {}

  void addReference() override {
    ++references;
    Fake::addReference();
  }
  int32_t releaseReference() override {
    --references;
    if (journal_ != nullptr) journal_->note(name_ + " released");
    return Fake::releaseReference();
  }

  int references = 0;

 private:
  TeardownJournal* journal_;
  std::string name_;
};

}  // namespace kest::test
