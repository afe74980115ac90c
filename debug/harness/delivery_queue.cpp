#include "debug/harness/delivery_queue.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <system_error>

#include "debug/brief_lock.h"
#include "debug/rtc/event_triggers/callback_scope.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"
#include "debug/rtc/event_triggers/trigger_framework.h"

namespace kest::harness {
namespace {

// The queue whose delivery thread this is, if any.
thread_local const DeliveryQueue* tDeliveringFor = nullptr;

DeliveryOutcome outcomeOf(int32_t code) {
  switch (code) {
    case tevra::rtc::kTriggerDelivered:
      return DeliveryOutcome::kDelivered;
    case tevra::rtc::kTriggerNoObserver:
      return DeliveryOutcome::kObserverGone;
    default:
      return DeliveryOutcome::kRaised;
  }
}

int32_t fireNow(tevra::rtc::FakeIRtcEngine* engine, const ApiCallParams* params, bool withArguments) {
  tevra::rtc::CallbackScope::takeLastMicros();  // this trigger's callback, if it runs, is the one timed
  return withArguments ? tevra::rtc::dispatchTriggerWithArguments(engine, params)
                       : tevra::rtc::dispatchTriggerEvent(engine, params);
}

}  // namespace

DeliveryQueue::DeliveryQueue(CallJournal& journal) : journal_(journal) {}

void DeliveryQueue::shutdown() {
  std::thread stopped;
  bool abandoned = false;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    queued_.clear();
    stopping_ = true;
    abandoned = abandoned_;
    stopped = std::move(thread_);
  }
  changed_.notify_all();
  if (!stopped.joinable()) return;
  // Shut down from a callback (the process exiting inside one): the thread ends when the callback returns.
  if (abandoned || stopped.get_id() == std::this_thread::get_id()) {
    stopped.detach();
  } else {
    stopped.join();
  }
}

void DeliveryQueue::abandon() {
  std::vector<Delivery> dropped;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    abandoned_ = true;
    dropped = takeQueued([](const Delivery&) { return true; });
  }
  journalDropped(dropped);
}

int32_t DeliveryQueue::setMode(int32_t mode) {
  if (mode != kOnCaller && mode != kOnDeliveryThread) return kBadArgument;
  if (tDeliveringFor == this) return kOnTheDeliveryThread;
  const std::lock_guard<std::mutex> control(control_);
  std::vector<Delivery> dropped;
  std::thread stopped;
  bool abandoned = false;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    mode_.store(static_cast<Mode>(mode), std::memory_order_relaxed);
    if (mode == kOnCaller) {
      dropped = takeQueued([](const Delivery&) { return true; });
      stopping_ = true;
      abandoned = abandoned_;
      stopped = std::move(thread_);
    }
  }
  changed_.notify_all();
  journalDropped(dropped);
  if (!stopped.joinable()) return 0;
  if (!abandoned) {
    // Not a join straight away: the process may be told to exit meanwhile (abandon), and the callback
    // waited for may then never end.
    std::unique_lock<std::mutex> lock(lock_);
    abandoned = awaitRunning(lock);
  }
  abandoned ? stopped.detach() : stopped.join();
  return 0;
}

int32_t DeliveryQueue::mode() const { return mode_.load(std::memory_order_relaxed); }

int32_t DeliveryQueue::fire(const TriggerTarget& target, const ApiCallParams* params, bool withArguments,
                            std::optional<int32_t> delayMs) {
  // Read without the lock, as every trigger does: queue() reads it again under the lock.
  const bool threaded = mode_.load(std::memory_order_relaxed) == kOnDeliveryThread;
  if (threaded && delayMs.value_or(0) >= 0) return queue(target, params, withArguments, delayMs);
  return fireOnCaller(target, params, withArguments, delayMs);
}

int32_t DeliveryQueue::fireOnCaller(const TriggerTarget& target, const ApiCallParams* params,
                                    bool withArguments, std::optional<int32_t> delayMs) {
  const int32_t code = delayMs ? kBadArgument : fireNow(target.engine, params, withArguments);
  const int64_t callbackUs = delayMs ? -1 : tevra::rtc::CallbackScope::takeLastMicros();
  journal_.recordTrigger(target.kind, target.engineId, params, code, withArguments, 0, delayMs.value_or(-1),
                         target.cause, callbackUs);
  return code;
}

int32_t DeliveryQueue::queue(const TriggerTarget& target, const ApiCallParams* params, bool withArguments,
                             std::optional<int32_t> delayMs) {
  // A callback's trigger must not wait for the lock: a binding's CallApi may hold it while it waits for that
  // very callback to end. What the lookup would decide is then decided at delivery.
  const tevra::rtc::TriggerCheck check =
      tevra::rtc::checkTrigger(target.engine, params, withArguments, registrations_, tDeliveringFor != this);
  const int32_t recordedDelay = delayMs.value_or(-1);
  if (!check.deliver) {
    journal_.recordTrigger(target.kind, target.engineId, params, check.code, withArguments, 0, recordedDelay,
                           target.cause);
    return check.code;
  }
  // The node the delivery thread handed back is filled under the lock (its texts fit, most often);
  // otherwise one is made before the lock is taken.
  Queued delivery;
  if (!spareReady_.load(std::memory_order_relaxed)) delivery = madeNode(target, params, withArguments);
  std::unique_lock<std::mutex> lock(lock_, std::defer_lock);
  lockBriefly(lock);
  if (mode_.load(std::memory_order_relaxed) != kOnDeliveryThread) {
    // Switched back meanwhile: fired as the mode now says (a delay is refused there).
    lock.unlock();
    return fireOnCaller(target, params, withArguments, delayMs);
  }
  if (!thread_.joinable()) {
    stopping_ = false;  // the last thread, if any, was joined: its stop is done
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
      lock.unlock();
      spdlog::default_logger_raw()->log(spdlog::level::err, "exception: {}", error.what());
      journal_.recordTrigger(target.kind, target.engineId, params, kBadArgument, withArguments, 0,
                             recordedDelay, target.cause);
      return kBadArgument;
    }
  }
  const uint64_t number = nextNumber_++;
  // Journaled before it can run, so that the trigger's entry precedes its delivery's.
  journal_.recordTrigger(target.kind, target.engineId, params, check.code, withArguments, number,
                         recordedDelay, target.cause);
  const Due due = now() + std::chrono::nanoseconds(std::chrono::milliseconds(delayMs.value_or(0))).count();
  if (delivery.empty()) delivery = spareNode(target, params, withArguments);
  delivery.key() = Key{due, number};
  delivery.mapped().number = number;
  queued_.insert(std::move(delivery));
  lock.unlock();
  // Counted once the lock is let go: a delivery thread that sees the count change then finds the lock free.
  queuedCount_.fetch_add(1, std::memory_order_release);
  changed_.notify_all();
  return check.code;
}

DeliveryQueue::Queued DeliveryQueue::madeNode(const TriggerTarget& target, const ApiCallParams* params,
                                              bool withArguments) {
  // A node comes only out of a map.
  std::map<Key, Delivery> made;
  return made.extract(
      made.emplace(Key{}, Delivery{0, target, params->name, params->data == nullptr ? "" : params->data,
                                   withArguments})
          .first);
}

DeliveryQueue::Queued DeliveryQueue::spareNode(const TriggerTarget& target, const ApiCallParams* params,
                                               bool withArguments) {
  if (spare_.empty()) return madeNode(target, params, withArguments);
  spareReady_.store(false, std::memory_order_relaxed);
  Queued node = std::move(spare_);
  Delivery& delivery = node.mapped();
  delivery.target = target;
  delivery.name.assign(params->name);
  delivery.data.assign(params->data == nullptr ? "" : params->data);
  delivery.withArguments = withArguments;
  return node;
}

void DeliveryQueue::run() {
  tDeliveringFor = this;
  std::unique_lock<std::mutex> lock(lock_);
  bool awaited = false;  // since the last delivery, awake
  Queued finished;       // the last delivery's node, freed once the lock is let go
  while (!stopping_) {
    if (queued_.empty() || holds_ > 0) {
      if (!awaited && holds_ == 0) {
        awaited = true;
        awaitQueuedBriefly(lock);
      } else {
        changed_.wait(lock);
      }
      continue;
    }
    awaited = false;
    const auto next = queued_.begin();
    if (!firstIsDue()) {
      // A copy: the wait reads the due time again after each wake-up, and a drop may free the entry
      // meanwhile.
      const Due due = next->first.first;
      if (clock_ == kManualClock) {
        changed_.wait(lock);
      } else {
        changed_.wait_until(lock, Clock::time_point(std::chrono::nanoseconds(due)));
      }
      continue;
    }
    // Under the manual clock, virtual time stands at each delivery's due time while it runs.
    if (clock_ == kManualClock) virtualNow_ = std::max(virtualNow_, next->first.first);
    if (advancingTo_) ++advanced_;
    Queued running = queued_.extract(next);
    const Delivery& delivery = running.mapped();
    running_ = &delivery;
    lock.unlock();
    finished = Queued();
    int32_t code = tevra::rtc::kTriggerFailed;
    tevra::rtc::CallbackScope::takeLastMicros();
    try {
      const CallJournal::DeliveryScope during(delivery.number);
      code = tevra::rtc::deliverCheckedTrigger(*delivery.target.engine, delivery.name.c_str(),
                                               delivery.data.c_str(), delivery.withArguments, registrations_);
    } catch (...) {
      // In the caller's thread this would reach the caller; here nothing could catch it.
      spdlog::default_logger_raw()->log(spdlog::level::err, "exception: {}",
                                        delivery.name +
                                            ": the callback raised an exception that is not a "
                                            "standard exception");
    }
    lockBriefly(lock);
    if (abandoned_) {
      // The process is ending: the journal may be gone already.
      running_ = nullptr;
      idle_.notify_all();
      return;
    }
    // Journaled as it stops running: whoever sees the entry sees it no longer pending.
    journalDelivery(delivery, outcomeOf(code), code, tevra::rtc::CallbackScope::takeLastMicros());
    running_ = nullptr;
    idle_.notify_all();
    if (spare_.empty()) {
      spare_ = std::move(running);
      spareReady_.store(true, std::memory_order_relaxed);
    } else {
      finished = std::move(running);
    }
  }
}

DeliveryQueue::Due DeliveryQueue::now() const {
  if (clock_ == kManualClock) return virtualNow_;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

bool DeliveryQueue::firstIsDue() const {
  const Due due = queued_.begin()->first.first;
  if (clock_ == kManualClock)
    return due <= (advancingTo_ ? std::max(virtualNow_, *advancingTo_) : virtualNow_);
  return due <= now();
}

bool DeliveryQueue::onDeliveryThread() const { return tDeliveringFor == this; }

int32_t DeliveryQueue::setClock(int32_t clock) {
  if (clock != kRealClock && clock != kManualClock) return kBadArgument;
  if (tDeliveringFor == this) return kOnTheDeliveryThread;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    if (clock == clock_) return 0;
    // Each pending delivery keeps what remains of its delay, counted from now on the other clock.
    const Due from = now();
    clock_ = static_cast<ClockKind>(clock);
    const Due to = now();
    std::map<Key, Delivery> rekeyed;
    for (auto& [key, delivery] : queued_) {
      rekeyed.emplace(Key{to + std::max<Due>(0, key.first - from), key.second}, std::move(delivery));
    }
    queued_.swap(rekeyed);
  }
  changed_.notify_all();
  return 0;
}

int32_t DeliveryQueue::clock() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return clock_;
}

int32_t DeliveryQueue::advance(int32_t ms) {
  if (ms < 0) return kBadArgument;
  if (tDeliveringFor == this) return kOnTheDeliveryThread;
  const std::lock_guard<std::mutex> control(control_);
  std::unique_lock<std::mutex> lock(lock_);
  if (clock_ != kManualClock) return kBadArgument;
  const Due target = virtualNow_ + std::chrono::nanoseconds(std::chrono::milliseconds(ms)).count();
  const uint64_t startedBefore = advanced_;
  advancingTo_ = target;
  changed_.notify_all();
  idle_.wait(lock, [&] {
    const bool dueLeft = !queued_.empty() && queued_.begin()->first.first <= target;
    return abandoned_ || clock_ != kManualClock || (running_ == nullptr && !dueLeft);
  });
  advancingTo_.reset();
  if (clock_ == kManualClock) virtualNow_ = std::max(virtualNow_, target);
  return static_cast<int32_t>(
      std::min<uint64_t>(advanced_ - startedBefore, std::numeric_limits<int32_t>::max()));
}

void DeliveryQueue::awaitQueuedBriefly(std::unique_lock<std::mutex>& lock) {
  const uint64_t seen = queuedCount_.load(std::memory_order_relaxed);
  lock.unlock();
  spinBriefly([&] { return queuedCount_.load(std::memory_order_acquire) != seen; });
  lockBriefly(lock);
}

bool DeliveryQueue::awaitRunning(std::unique_lock<std::mutex>& lock) {
  idle_.wait(lock, [this] { return running_ == nullptr || abandoned_; });
  return abandoned_;
}

int32_t DeliveryQueue::wait(int32_t timeoutMs) {
  if (tDeliveringFor == this) return kOnTheDeliveryThread;
  if (timeoutMs < 0) return kBadArgument;
  std::unique_lock<std::mutex> lock(lock_);
  // An abandoned delivery may never end: the wait ends at once, as at its timeout.
  const bool idle = idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return (queued_.empty() && running_ == nullptr) || abandoned_; });
  return idle && !abandoned_ ? 0 : kTimedOut;
}

std::size_t DeliveryQueue::pending() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return queued_.size() + (running_ == nullptr ? 0 : 1);
}

void DeliveryQueue::dropAll() {
  drop([](const Delivery&) { return true; });
}

void DeliveryQueue::dropEngine(const tevra::rtc::FakeIRtcEngine* engine) {
  drop([engine](const Delivery& delivery) { return delivery.target.engine == engine; });
}

template <class Select>
void DeliveryQueue::drop(Select select) {
  std::unique_lock<std::mutex> lock(lock_);
  std::vector<Delivery> dropped = takeQueued(select);
  const bool waits = tDeliveringFor != this && !abandoned_ && running_ != nullptr && select(*running_);
  // Held: the thread starts nothing else, so the wait ends with this delivery, and what its callback queues
  // meanwhile is dropped with the rest.
  if (waits) ++holds_;
  lock.unlock();
  journalDropped(dropped);
  if (!waits) return;
  lock.lock();
  awaitRunning(lock);
  std::vector<Delivery> late = takeQueued(select);
  --holds_;
  lock.unlock();
  changed_.notify_all();
  journalDropped(late);
}

template <class Drop>
std::vector<DeliveryQueue::Delivery> DeliveryQueue::takeQueued(Drop drop) {
  std::vector<Delivery> taken;
  for (auto it = queued_.begin(); it != queued_.end();) {
    if (drop(it->second)) {
      taken.push_back(std::move(it->second));
      it = queued_.erase(it);
    } else {
      ++it;
    }
  }
  idle_.notify_all();
  return taken;
}

void DeliveryQueue::journalDelivery(const Delivery& delivery, DeliveryOutcome outcome, int32_t code,
                                    int64_t callbackUs) {
  ApiCallParams params{};
  params.name = delivery.name.c_str();
  params.data = delivery.data.c_str();
  journal_.recordDelivery(delivery.target.kind, delivery.target.engineId, &params, delivery.number, outcome,
                          code, delivery.target.cause, callbackUs);
}

void DeliveryQueue::journalDropped(std::vector<Delivery>& dropped) {
  for (const Delivery& delivery : dropped) {
    journalDelivery(delivery, DeliveryOutcome::kDropped, tevra::rtc::kTriggerNoObserver);
  }
}

}  // namespace kest::harness
