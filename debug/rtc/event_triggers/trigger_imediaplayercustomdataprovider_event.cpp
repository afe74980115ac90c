#include "debug/rtc/event_triggers/trigger_imediaplayercustomdataprovider_event.h"

#include "debug/rtc/event_triggers/fake_arguments.h"
#include "debug/rtc/fake_values.h"

namespace tevra::rtc {
namespace {

constexpr std::size_t kEventCount = 2;

}  // namespace

TriggerIMediaPlayerCustomDataProviderEvent::TriggerIMediaPlayerCustomDataProviderEvent(
    IMediaPlayerCustomDataProvider* observer)
    : observer(observer), table(&sharedTable()) {}

const TriggerTable& TriggerIMediaPlayerCustomDataProviderEvent::sharedTable() {
  return sharedTriggerTable<&TriggerIMediaPlayerCustomDataProviderEvent::addEvents>(kEventCount);
}

void TriggerIMediaPlayerCustomDataProviderEvent::addEvents(TriggerTable& events) {
  using Self = TriggerIMediaPlayerCustomDataProviderEvent;
  events.add("MediaPlayerCustomDataProvider_onReadData", bindTrigger<&Self::triggerOnReadData>());
  events.add("MediaPlayerCustomDataProvider_onSeek", bindTrigger<&Self::triggerOnSeek>());
}

int32_t TriggerIMediaPlayerCustomDataProviderEvent::Call(const char* event, const char* data, uint64_t length,
                                                         std::string& result) {
  return callTrigger(*table, this, KEST_LOG_SITE(), event, data, length, result);
}

int32_t TriggerIMediaPlayerCustomDataProviderEvent::triggerOnReadData(const char* data, uint64_t length,
                                                                      std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    const ByteBuffer buffer(kOneByte);
    observer->onReadData(buffer.get(), static_cast<int32_t>(buffer.size()));  // slot 0
  });
}

int32_t TriggerIMediaPlayerCustomDataProviderEvent::triggerOnSeek(const char* data, uint64_t length,
                                                                  std::string&) {
  return runTrigger(KEST_LOG_SITE(), data, length, [&] {
    observer->onSeek(kFakeValue, kFakeSmallValue);  // slot 1
  });
}

}  // namespace tevra::rtc
