#include "debug/harness/call_journal.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kest {
namespace {

void copyText(const char* text, bool& has, std::string& into) {
  has = text != nullptr;
  if (has) {
    into.assign(text);
  } else {
    into.clear();
  }
}

const char* mockName(MockApplied mock) {
  switch (mock) {
    case MockApplied::kResult:
      return "result";
    case MockApplied::kCode:
      return "code";
    case MockApplied::kResultOnce:
      return "resultOnce";
    case MockApplied::kCodeOnce:
      return "codeOnce";
    case MockApplied::kNone:
      break;
  }
  return "none";
}

const char* kindName(JournalKind kind) {
  switch (kind) {
    case JournalKind::kTrigger:
      return "trigger";
    case JournalKind::kDelivery:
      return "delivery";
    case JournalKind::kCall:
      break;
  }
  return "call";
}

const char* outcomeName(DeliveryOutcome outcome) {
  switch (outcome) {
    case DeliveryOutcome::kObserverGone:
      return "observerGone";
    case DeliveryOutcome::kRaised:
      return "raised";
    case DeliveryOutcome::kDropped:
      return "dropped";
    case DeliveryOutcome::kDelivered:
      break;
  }
  return "delivered";
}

nlohmann::ordered_json textOrNull(bool has, const std::string& text) {
  return has ? nlohmann::ordered_json(text) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json toJson(const JournalEntry& entry) {
  nlohmann::ordered_json json;
  json["seq"] = entry.seq;
  json["kind"] = kindName(entry.kind);
  json[entry.target == JournalTarget::kFakeEngine ? "fakeEngine" : "engine"] = entry.engineId;
  json["name"] = textOrNull(entry.hasName, entry.name);
  json["data"] = textOrNull(entry.hasData, entry.data);
  json["code"] = entry.code;
  if (entry.withArguments) json["arguments"] = true;
  if (entry.delivery != 0) json["delivery"] = entry.delivery;
  if (entry.delayMs >= 0) json["delayMs"] = entry.delayMs;
  if (entry.kind == JournalKind::kDelivery) json["outcome"] = outcomeName(entry.outcome);
  if (entry.kind == JournalKind::kCall) {
    json["realCode"] = entry.realCode;
    json["mock"] = mockName(entry.mock);
    json["bufferCount"] = entry.bufferCount;
  }
  return json;
}

// The record's texts (null for a null record) into `entry`.
void copyTexts(const ApiCallParams* params, JournalEntry& entry) {
  copyText(params != nullptr ? params->name : nullptr, entry.hasName, entry.name);
  copyText(params != nullptr ? params->data : nullptr, entry.hasData, entry.data);
}

// The fields of a trigger or delivery entry, the others reset to what they hold for none.
void fillEvent(JournalEntry& entry, JournalKind kind, JournalTarget target, int32_t engineId, int32_t code,
               uint64_t delivery) {
  entry.kind = kind;
  entry.target = target;
  entry.engineId = engineId;
  entry.code = code;
  entry.delivery = delivery;
  entry.withArguments = false;
  entry.delayMs = -1;
  entry.outcome = DeliveryOutcome::kDelivered;
  entry.realCode = 0;
  entry.mock = MockApplied::kNone;
  entry.bufferCount = 0;
}

}  // namespace

template <class Fill>
void CallJournal::record(const ApiCallParams* params, Fill fill) {
  if (!recording()) return;
  std::lock_guard<std::mutex> guard(lock_);
  JournalEntry* const entry = nextSlot();
  if (entry == nullptr) return;
  copyTexts(params, *entry);
  fill(*entry);
}

void CallJournal::recordCall(int32_t engineId, const ApiCallParams* params, int32_t realCode, int32_t code,
                             MockApplied mock) {
  record(params, [&](JournalEntry& entry) {
    entry.kind = JournalKind::kCall;
    entry.withArguments = false;
    entry.delivery = 0;
    entry.delayMs = -1;
    entry.target = JournalTarget::kDebugEngine;
    entry.engineId = engineId;
    entry.code = code;
    entry.realCode = realCode;
    entry.mock = mock;
    entry.bufferCount = params != nullptr ? params->bufferCount : 0;
  });
}

void CallJournal::recordTrigger(JournalTarget target, int32_t engineId, const ApiCallParams* params,
                                int32_t code, bool withArguments, uint64_t delivery, int32_t delayMs) {
  record(params, [&](JournalEntry& entry) {
    fillEvent(entry, JournalKind::kTrigger, target, engineId, code, delivery);
    entry.withArguments = withArguments;
    entry.delayMs = delayMs;
  });
}

void CallJournal::recordDelivery(JournalTarget target, int32_t engineId, const ApiCallParams* params,
                                 uint64_t delivery, DeliveryOutcome outcome, int32_t code) {
  record(params, [&](JournalEntry& entry) {
    fillEvent(entry, JournalKind::kDelivery, target, engineId, code, delivery);
    entry.outcome = outcome;
  });
}

JournalEntry* CallJournal::nextSlot() {
  const std::size_t limit = limit_.load(std::memory_order_relaxed);
  JournalEntry* slot = nullptr;
  if (limit == 0) return nullptr;
  if (count_ < slots_.size()) {
    slot = &slots_[(head_ + count_) % slots_.size()];
    ++count_;
  } else if (slots_.size() < limit) {
    // Slots are only added while nothing has wrapped: setLimit and clear leave head_ at 0.
    slot = &slots_.emplace_back();
    ++count_;
  } else {
    slot = &slots_[head_];
    head_ = (head_ + 1) % slots_.size();
    ++dropped_;
  }
  slot->seq = nextSeq_++;
  return slot;
}

std::string CallJournal::json() const {
  nlohmann::ordered_json journal;
  {
    std::lock_guard<std::mutex> guard(lock_);
    journal["dropped"] = dropped_;
    nlohmann::ordered_json& entries = journal["entries"] = nlohmann::ordered_json::array();
    for (std::size_t index = 0; index < count_; ++index) {
      entries.push_back(toJson(slots_[(head_ + index) % slots_.size()]));
    }
  }
  return journal.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::size_t CallJournal::size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return count_;
}

void CallJournal::clear() {
  std::lock_guard<std::mutex> guard(lock_);
  head_ = 0;
  count_ = 0;
  dropped_ = 0;
}

void CallJournal::setLimit(std::size_t entries) {
  std::lock_guard<std::mutex> guard(lock_);
  // Oldest first from slot 0, then the oldest beyond the new limit dropped and spare slots let go.
  std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end());
  head_ = 0;
  if (count_ > entries) {
    const std::size_t excess = count_ - entries;
    slots_.erase(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(excess));
    dropped_ += excess;
    count_ = entries;
  }
  if (slots_.size() > entries) slots_.resize(entries);
  limit_.store(entries, std::memory_order_relaxed);
}

}  // namespace kest
