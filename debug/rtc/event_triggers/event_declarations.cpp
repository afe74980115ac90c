#include "debug/rtc/event_triggers/event_declarations.h"

#include <array>
#include <cctype>
#include <mutex>

#include "debug/json_read.h"
#include "debug/rtc/event_triggers/callback_scope.h"

namespace tevra::rtc {

namespace parameter_kind {

nlohmann::json describeValue(const char* name, nlohmann::json type, nlohmann::json value) {
  return {{"name", name}, {"type", std::move(type)}, {"value", std::move(value)}};
}

template <>
UserSpectrum* chosenElements<UserSpectrum>(const nlohmann::json& chosen, ArgumentReader& reader) {
  if (!chosen.is_array()) reader.fail("an array of UserSpectrum", chosen);
  auto spectra = std::make_unique<Fake<SpectrumData>[]>(chosen.size());
  std::unique_ptr<UserSpectrum[]> elements = argument_values::recordsFrom<UserSpectrum>(chosen, reader);
  for (std::size_t i = 0; i < chosen.size(); ++i) elements[i].spectrum = *spectra[i];
  UserSpectrum* kept = elements.get();
  reader.store().keepArray(std::move(spectra));
  reader.store().keepArray(std::move(elements));
  return kept;
}

}  // namespace parameter_kind

namespace {

using event_declaration::ParameterEntry;
using event_declaration::SlotOperations;

enum class Member { kUnknown, kParameter, kSecondName };

// Whether `name` is the declared name `declared`, read no further than its terminator.
bool isNamed(std::string_view name, const char* declared) {
  for (const char c : name) {
    if (*declared == '\0' || *declared != c) return false;
    ++declared;
  }
  return *declared == '\0';
}

// Member `name` of a test's arguments: a parameter's own name chooses its value (unless `secondNames`), the
// second name of an array or buffer (its count or length) must agree with it (only when `secondNames`).
Member applyMember(const EventDetails& event, void* const* slots, std::string_view name,
                   const nlohmann::json& chosen, bool secondNames, ArgumentReader& reader) {
  for (std::size_t i = 0; i < event.parameters.size(); ++i) {
    const ParameterEntry& parameter = event.parameters[i];
    if (isNamed(name, parameter.name)) {
      if (!secondNames) {
        reader.within(name,
                      [&] { parameter.operations->choose(slots[i], parameter.declared, chosen, reader); });
      }
      return Member::kParameter;
    }
    if (parameter.countName != nullptr && isNamed(name, parameter.countName)) {
      if (secondNames) {
        reader.within(name,
                      [&] { parameter.operations->agree(slots[i], parameter.declared, chosen, reader); });
      }
      return Member::kSecondName;
    }
  }
  return Member::kUnknown;
}

// The parameter names a test may use, in order: each parameter's name, then its second name if it has one.
std::vector<std::string_view> parameterNames(const EventDetails& event) {
  std::vector<std::string_view> names;
  for (const ParameterEntry& parameter : event.parameters) {
    names.emplace_back(parameter.name);
    if (parameter.countName != nullptr) names.emplace_back(parameter.countName);
  }
  return names;
}

// Applies a test's arguments object to the slots: first every parameter's own name, then the second names
// (counts, lengths), which must agree with what the first made.
struct FromObject {
  const EventDetails& event;
  const nlohmann::json& arguments;
  ArgumentReader& reader;

  static void choose(void* context, void* const* slots) {
    const FromObject& c = *static_cast<const FromObject*>(context);
    if (!c.arguments.is_object()) c.reader.fail("an object of the event's parameters", c.arguments);
    for (const bool secondNames : {false, true}) {
      for (const auto& [name, chosen] : c.arguments.items()) {
        if (applyMember(c.event, slots, name, chosen, secondNames, c.reader) == Member::kUnknown) {
          c.reader.failUnknown(name, parameterNames(c.event));
        }
      }
    }
  }
};

// The fast way to the same choice as FromObject, member by member from the text itself. Throws
// MemberReader::Refused, having invoked nothing, for whatever FromObject would refuse (and, rarely, for a
// text it would take, such as a member named twice whose first value is refused), so that the caller runs
// FromObject on fresh slots, which names the fault.
struct FromText {
  const EventDetails& event;
  const char* data;
  uint64_t length;
  ArgumentReader& reader;

  struct Reading {
    const EventDetails& event;
    void* const* slots;
    ArgumentReader& reader;
    std::vector<std::pair<std::string, nlohmann::json>> secondNames;  // checked once every member is in
  };

  static void take(void* opaque, std::string_view name, const nlohmann::json& chosen) {
    Reading& r = *static_cast<Reading*>(opaque);
    switch (applyMember(r.event, r.slots, name, chosen, false, r.reader)) {
      case Member::kUnknown:
        throw MemberReader::Refused{};
      case Member::kSecondName:
        r.secondNames.emplace_back(std::string(name), chosen);
        break;
      case Member::kParameter:
        break;
    }
  }

  static void choose(void* context, void* const* slots) {
    const FromText& c = *static_cast<const FromText*>(context);
    Reading reading{c.event, slots, c.reader, {}};
    try {
      MemberReader::read(c.data, c.length, &take, &reading);
      for (const auto& [name, chosen] : reading.secondNames)
        applyMember(c.event, slots, name, chosen, true, c.reader);
    } catch (const std::exception&) {
      throw MemberReader::Refused{};
    }
  }
};

void chooseNothing(void*, void* const*) {}

// An event's slots, built in place from its parameters as a std::tuple of them would be (the last first)
// and released the same way (the first first), on every path.
class SlotStorage {
 public:
  explicit SlotStorage(const std::vector<ParameterEntry>& parameters) : parameters_(parameters) {
    for (std::size_t i = 0; i < parameters_.size(); ++i) slots_[i] = storage_ + parameters_[i].offset;
    try {
      for (built_ = parameters_.size(); built_ > 0; --built_) {
        const ParameterEntry& parameter = parameters_[built_ - 1];
        parameter.operations->construct(slots_[built_ - 1], parameter.declared);
      }
    } catch (...) {
      release();
      throw;
    }
  }
  SlotStorage(const SlotStorage&) = delete;
  SlotStorage& operator=(const SlotStorage&) = delete;
  ~SlotStorage() { release(); }

  void* const* slots() const { return slots_.data(); }

 private:
  // Releases the slots built so far: those from built_ on.
  void release() noexcept {
    for (std::size_t i = built_; i < parameters_.size(); ++i) parameters_[i].operations->destroy(slots_[i]);
  }

  const std::vector<ParameterEntry>& parameters_;
  std::array<void*, event_declaration::kMaxParameters + 1> slots_{};
  std::size_t built_ = 0;
  alignas(std::max_align_t) unsigned char storage_[event_declaration::kMaxSlotBytes];
};

// Collects the slots' descriptions in order; a kind that covers two arguments describes both.
void describeSlots(void* context, void* const* slots) {
  auto& [event, parameters] = *static_cast<std::pair<const EventDetails*, nlohmann::json*>*>(context);
  for (std::size_t i = 0; i < event->parameters.size(); ++i) {
    const ParameterEntry& parameter = event->parameters[i];
    nlohmann::json described = parameter.operations->describe(slots[i], parameter.declared);
    if (described.is_array()) {
      for (auto& one : described) parameters->push_back(std::move(one));
    } else {
      parameters->push_back(std::move(described));
    }
  }
}

}  // namespace

void EventDetails::deliver(void* observer, ChooseSlots choose, void* context, ArgumentStore* store) const {
  // An interface without the callback runs nothing of the binding's: nothing to time or poison.
  const bool invoking = observer != nullptr && callback != nullptr;
  if (invoking && Poisoner::on()) {
    deliverPoisoned(observer, choose, context, store);
    return;
  }
  const SlotStorage storage(parameters);
  choose(context, storage.slots());
  if (!invoking) return;
  const CallbackScope running(family, name);
  invoke(observer, storage.slots());
}

namespace {

// What one poisoned delivery built, kept whole until the quarantine releases it.
struct PoisonedDelivery {
  explicit PoisonedDelivery(const std::vector<ParameterEntry>& parameters) : storage(parameters) {}
  Poisoner poisoner;
  SlotStorage storage;
};

// The memory of the deliveries the quarantine released, for the next ones: a delivery is some kilobytes
// (its slots' room for any event), which the allocator hands out slowly, and the quarantine releases one
// for each it keeps, so once warm poisoning allocates nothing. One list for each size of block.
template <std::size_t kSize>
class FreeBlocks {
 public:
  static void* take() {
    FreeBlocks& blocks = shared();
    const std::lock_guard<std::mutex> lock(blocks.mutex_);
    return blocks.count_ == 0 ? nullptr : blocks.free_[--blocks.count_];
  }
  // False when enough are kept already: the caller frees it.
  static bool give(void* block) {
    FreeBlocks& blocks = shared();
    const std::lock_guard<std::mutex> lock(blocks.mutex_);
    if (blocks.count_ == blocks.free_.size()) return false;
    blocks.free_[blocks.count_++] = block;
    return true;
  }

 private:
  static FreeBlocks& shared() {
    static FreeBlocks* const kBlocks = new FreeBlocks();  // never destroyed: releases may come at exit
    return *kBlocks;
  }
  std::mutex mutex_;
  std::array<void*, 4> free_{};
  std::size_t count_ = 0;
};

// allocate_shared's allocator for poisoned deliveries: their one block (the delivery and its count) from
// FreeBlocks.
template <class T>
struct DeliveryAllocator {
  using value_type = T;
  DeliveryAllocator() = default;
  template <class U>
  explicit DeliveryAllocator(const DeliveryAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) {
    if (count == 1) {
      if (void* const block = FreeBlocks<sizeof(T)>::take()) return static_cast<T*>(block);
    }
    return static_cast<T*>(::operator new(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    if (count == 1 && FreeBlocks<sizeof(T)>::give(block)) return;
    ::operator delete(block);
  }
  template <class U>
  bool operator==(const DeliveryAllocator<U>& /*other*/) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const DeliveryAllocator<U>& /*other*/) const noexcept {
    return false;
  }
};

}  // namespace

void EventDetails::deliverPoisoned(void* observer, ChooseSlots choose, void* context,
                                   ArgumentStore* store) const {
  auto delivery = std::allocate_shared<PoisonedDelivery>(DeliveryAllocator<PoisonedDelivery>(), parameters);
  void* const* slots = delivery->storage.slots();
  choose(context, slots);
  delivery->poisoner.keepingTextsOf(store);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    parameters[i].operations->poison(slots[i], delivery->poisoner);
  }
  delivery->poisoner.keepingTextsOf(nullptr);
  // Once the callback returns, or raises: overwritten, then kept with what the test's arguments chose.
  const auto settle = [&] {
    delivery->poisoner.overwrite();
    if (store != nullptr) delivery->poisoner.keep(store->takeHeld());
    Poisoner::quarantine(std::move(delivery));
  };
  try {
    const CallbackScope running(family, name);
    invoke(observer, slots);
  } catch (...) {
    settle();
    throw;
  }
  settle();
}

int32_t runDeclaredEvent(const EventDetails& details, void* trigger, const char* data, uint64_t length) {
  return details.fixed(trigger, data, length);
}

int32_t EventDetails::fixed(void* trigger, const char* data, uint64_t length) const {
  return runTrigger(site->location(), data, length,
                    [&] { deliver(observerOf(trigger), &chooseNothing, nullptr); });
}

int32_t EventDetails::withArguments(void* trigger, const char* event, const char* data,
                                    uint64_t length) const {
  return deliverChosen(observerOf(trigger), event, data, length);
}

int32_t EventDetails::check(const char* event, const char* data, uint64_t length, bool withArguments) const {
  if (withArguments) return deliverChosen(nullptr, event, data, length);
  return runTrigger(site->location(), data, length, [] {});
}

int32_t EventDetails::deliverChosen(void* observer, const char* event, const char* data,
                                    uint64_t length) const {
  return guardTrigger(site->location(), [&] {
    {
      ArgumentStore store;
      ArgumentReader reader(event, store, /*track=*/false);
      FromText fromText{*this, data, length, reader};
      try {
        deliver(observer, &FromText::choose, &fromText, &store);
        return;
      } catch (const MemberReader::Refused&) {
        // Read again below, the thorough way, which names what is wrong.
      }
    }
    const nlohmann::json arguments = parseArguments(data, length);
    ArgumentStore store;
    ArgumentReader reader(event, store);
    FromObject fromObject{*this, arguments, reader};
    deliver(observer, &FromObject::choose, &fromObject, &store);
  });
}

void EventDetails::checkArguments(const char* event, const nlohmann::json& arguments) const {
  ArgumentStore store;
  ArgumentReader reader(event, store);
  FromObject fromObject{*this, arguments, reader};
  deliver(nullptr, &FromObject::choose, &fromObject);
}

nlohmann::json EventDetails::describe() const {
  nlohmann::json parameters = nlohmann::json::array();
  std::pair<const EventDetails*, nlohmann::json*> context{this, &parameters};
  deliver(nullptr, &describeSlots, &context);
  return {{"event", std::string(family) + name},
          {"family", family},
          {"callback", callback == nullptr ? nlohmann::json(nullptr) : nlohmann::json(callback)},
          {"slot", slot < 0 ? nlohmann::json(nullptr) : nlohmann::json(slot)},
          {"parameters", std::move(parameters)}};
}

void addDeclaredEvent(TriggerTable& table, const DeclaredEventInfo& event) {
  std::vector<ParameterEntry> parameters(event.parameters, event.parameters + event.parameterCount);
  std::size_t bytes = 0;
  for (ParameterEntry& parameter : parameters) {
    const std::size_t alignment = parameter.operations->alignment;
    parameter.offset = (bytes + alignment - 1) / alignment * alignment;
    bytes = parameter.offset + parameter.operations->size;
  }
  // Never destroyed, as the table.
  const auto* site = new LogSite(event.file, event.line, triggerMethodName(event.familyClass, event.event));
  table.addDeclared(std::string(event.family) + event.event,
                    new EventDetails{event.family, event.event, event.callback, event.slot, site,
                                     event.observerOf, event.invoke, std::move(parameters)});
}

std::string triggerMethodName(std::string_view familyClass, std::string_view callback) {
  std::string name = "tevra::rtc::";
  name.append(familyClass).append("::trigger").append(callback);
  const std::size_t first = name.size() - callback.size();
  if (first < name.size())
    name[first] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[first])));
  return name;
}

nlohmann::json parseArguments(const char* data, uint64_t length) {
  if (data == nullptr) length = 0;
  return kest::readJson(std::string_view(data, length));
}

}  // namespace tevra::rtc
