/*
 * Routes a named event to the observer registered for it on a fake engine and hands back that
 * observer's code. The start of the name selects a Route from one constant table; the route looks
 * up its observers, and a trigger object built for the call runs the event on them. Delivery
 * happens either in one step (dispatch) or in two: checkTrigger judges name, observers and
 * arguments without running anything, then deliverCheckedTrigger looks the observers up again and
 * runs the event. The two-step form reads the engine's registrations under the caller's mutex. The
 * same table serves the queries that describe events, list them or test arguments.
 */
#include "debug/rtc/event_triggers/trigger_dispatcher.h"

#include <cstring>
#include <mutex>
#include <string>

#include "debug/brief_lock.h"
#include "debug/rtc/event_triggers/event_declarations.h"
#include "debug/rtc/event_triggers/trigger_framework.h"
#include "debug/rtc/event_triggers/trigger_iaudioencodedframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_iaudioframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_iaudiopcmframesink_event.h"
#include "debug/rtc/event_triggers/trigger_iaudiospectrumobserver_event.h"
#include "debug/rtc/event_triggers/trigger_idirectcdnstreamingeventhandler_event.h"
#include "debug/rtc/event_triggers/trigger_ifaceinfoobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imediaplayercustomdataprovider_event.h"
#include "debug/rtc/event_triggers/trigger_imediaplayersourceobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imediaplayervideoframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imediarecorderobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imetadataobserver_event.h"
#include "debug/rtc/event_triggers/trigger_imusiccontentcenter_event.h"
#include "debug/rtc/event_triggers/trigger_irtcengineeventhandler_event.h"
#include "debug/rtc/event_triggers/trigger_irtcengineeventhandlerex_event.h"
#include "debug/rtc/event_triggers/trigger_ivideoencodedframeobserver_event.h"
#include "debug/rtc/event_triggers/trigger_ivideoframeobserver_event.h"
#include "debug/rtc/fakes/fake_imedia_engine.h"
#include "debug/rtc/fakes/fake_imedia_player.h"
#include "debug/rtc/fakes/fake_imedia_recorder.h"
#include "debug/rtc/fakes/fake_imusic_content_center.h"
#include "debug/rtc/fakes/fake_irtc_engine.h"

namespace tevra::rtc {
namespace {

// Borrows both texts, so it must not outlive the caller's parameters. `data` is never null here:
// dispatch and checkTrigger put an empty text in place of a null one, and `length` is its strlen,
// so the text ends at its first zero byte.
struct TriggerCall {
  const char* event;
  const char* data;
  uint64_t length;
  bool withArguments;  // `data` names the callback's arguments
};

// The event's declared form run with the call's arguments on `trigger`; kTriggerNotHandled for a name the
// family does not hold.
int32_t runWithArguments(const TriggerTable& table, void* trigger, const TriggerCall& call) {
  const EventDetails* details = table.details(call.event);
  if (details == nullptr) return kTriggerNotHandled;
  return details->withArguments(trigger, call.event, call.data, call.length);
}

// Builds the family's trigger object over `observer` for this call only and runs the event on it.
template <class Trigger, class Observer>
int32_t deliver(Observer* observer, const TriggerCall& call) {
  // Tested before the trigger is built, so an absent observer wins over an event name the family
  // does not hold. The spectrum route relies on this too: it runs its first observer without
  // asking whether there is one.
  if (observer == nullptr) return kTriggerNoObserver;
  Trigger trigger(observer);
  // The trigger goes on as a void pointer, so the table must belong to the same family; taking
  // both from one object ensures that.
  if (call.withArguments) return runWithArguments(*trigger.table, &trigger, call);
  // Call needs somewhere to write its result; the text is dropped on return and only the code goes
  // back.
  std::string result;
  return trigger.Call(call.event, call.data, call.length, result);
}

template <class Trigger>
const TriggerTable& familyTable() {
  // Reached without a trigger or an observer, which lets events be checked, described and listed
  // while nothing is registered.
  return Trigger::sharedTable();
}

// Where each family's observer is registered.
template <auto Getter>
auto engineObserver(FakeIRtcEngine& engine) {
  return (engine.*Getter)();
}
template <auto Getter>
auto mediaEngineObserver(FakeIRtcEngine& engine) {
  return ((*engine.mediaEngine).*Getter)();
}
template <auto Getter>
auto playerObserver(FakeIRtcEngine& engine) -> decltype((std::declval<FakeIMediaPlayer&>().*Getter)()) {
  FakeIMediaPlayer* player = engine.getMediaPlayer();
  // Having no current player counts as having no observer: the null travels through Observers to
  // deliver, which answers kTriggerNoObserver.
  return player == nullptr ? nullptr : (player->*Getter)();
}
IMediaRecorderObserver* recorderObserver(FakeIRtcEngine& engine) {
  return engine.getMediaRecorder()->getMediaRecorderObserver();
}
IMusicContentCenterEventHandler* musicContentCenterHandler(FakeIRtcEngine& engine) {
  return engine.musicContentCenter->getEventHandler();
}
IDirectCdnStreamingEventHandler* directCdnStreamingHandler(FakeIRtcEngine& engine) {
  return engine.directCdnStreamingEventHandler;
}
// The one registered handler serves the connection-scoped events too, through its extended interface.
IRtcEngineEventHandlerEx* extendedEventHandler(FakeIRtcEngine& engine) {
  // The cast makes no check at run time, so it holds only while the registered handler really
  // implements the extended interface. A null handler stays null.
  return static_cast<IRtcEngineEventHandlerEx*>(engine.getEventHandler());
}

// The observers an event goes to, looked up on the engine: `answering`, whose code is the trigger's answer,
// and, before it, `first` (only the spectrum family has one: the current player's observer).
struct Observers {
  // Both pointers lose their type here so that one Route type can serve all families. Each must be
  // cast back to exactly the pointer type its getter returned, as runOn does; casting to a related
  // class instead could give a wrong address.
  void* first = nullptr;
  void* answering = nullptr;
};

struct Route {
  std::string_view prefix;
  Observers (*lookup)(FakeIRtcEngine& engine);
  // Runs the event on the observers `lookup` found.
  int32_t (*run)(const Observers& observers, const TriggerCall& call);
  const TriggerTable& (*table)();
};

// The observer type as the lookup function returns it, read from its signature without calling it.
// This keeps the cast in runOn matched to the lookup that produced the pointer.
template <auto FindObserver>
using ObserverOf = std::remove_pointer_t<decltype(FindObserver(std::declval<FakeIRtcEngine&>()))>;

template <class Trigger, auto FindObserver>
int32_t runOn(void* observer, const TriggerCall& call) {
  return deliver<Trigger>(static_cast<ObserverOf<FindObserver>*>(observer), call);
}

template <class Trigger, auto FindObserver>
constexpr Route route(std::string_view prefix) {
  // The lambdas capture nothing, since the trigger type and lookup are template arguments. They
  // therefore convert to plain function pointers, and kRoutes can be a compile-time constant.
  return {prefix,
          [](FakeIRtcEngine& engine) { return Observers{nullptr, FindObserver(engine)}; },
          [](const Observers& observers, const TriggerCall& call) {
            return runOn<Trigger, FindObserver>(observers.answering, call);
          },
          &familyTable<Trigger>};
}

// Spectrum events go first to the current player's observer (its code is not the answer), then to the
// engine's own observer, whose code is.
constexpr auto kPlayerSpectrumObserver = &playerObserver<&FakeIMediaPlayer::getAudioSpectrumObserver>;
constexpr auto kEngineSpectrumObserver = &engineObserver<&FakeIRtcEngine::getAudioSpectrumObserver>;

constexpr Route audioSpectrumRoute() {
  using Trigger = TriggerIAudioSpectrumObserverEvent;
  return {"AudioSpectrumObserver_",
          [](FakeIRtcEngine& engine) {
            return Observers{kPlayerSpectrumObserver(engine), kEngineSpectrumObserver(engine)};
          },
          [](const Observers& observers, const TriggerCall& call) {
            // The code is ignored on purpose. With no player observer this returns
            // kTriggerNoObserver and the engine's observer still gets the event; with only a
            // player observer the event is delivered there, yet the answer is kTriggerNoObserver.
            runOn<Trigger, kPlayerSpectrumObserver>(observers.first, call);
            return runOn<Trigger, kEngineSpectrumObserver>(observers.answering, call);
          },
          &familyTable<Trigger>};
}

// The families in the order their prefixes are tested; the first prefix at the start of the name decides.
constexpr Route kRoutes[] = {
    route<TriggerIRtcEngineEventHandlerEvent, &engineObserver<&FakeIRtcEngine::getEventHandler>>(
        "RtcEngineEventHandler_"),
    route<TriggerIRtcEngineEventHandlerExEvent, &extendedEventHandler>("RtcEngineEventHandlerEx_"),
    route<TriggerIDirectCdnStreamingEventHandlerEvent, &directCdnStreamingHandler>(
        "DirectCdnStreamingEventHandler_"),
    audioSpectrumRoute(),
    route<TriggerIAudioPcmFrameSinkEvent, &playerObserver<&FakeIMediaPlayer::getAudioPcmFrameSink>>(
        "AudioPcmFrameSink_"),
    route<TriggerIMediaPlayerVideoFrameObserverEvent,
          &playerObserver<&FakeIMediaPlayer::getVideoFrameObserver>>("MediaPlayerVideoFrameObserver_"),
    route<TriggerIMediaPlayerCustomDataProviderEvent,
          &playerObserver<&FakeIMediaPlayer::getCustomDataProvider>>("MediaPlayerCustomDataProvider_"),
    route<TriggerIMediaPlayerSourceObserverEvent, &playerObserver<&FakeIMediaPlayer::getSourceObserver>>(
        "MediaPlayerSourceObserver_"),
    route<TriggerIMediaRecorderObserverEvent, &recorderObserver>("MediaRecorderObserver_"),
    route<TriggerIMetadataObserverEvent, &engineObserver<&FakeIRtcEngine::getMetadataObserver>>(
        "MetadataObserver_"),
    route<TriggerIMusicContentCenterEventHandlerEvent, &musicContentCenterHandler>(
        "MusicContentCenterEventHandler_"),
    route<TriggerIVideoEncodedFrameObserverEvent,
          &mediaEngineObserver<&media::FakeIMediaEngine::getVideoEncodedFrameObserver>>(
        "VideoEncodedFrameObserver_"),
    route<TriggerIVideoFrameObserverEvent,
          &mediaEngineObserver<&media::FakeIMediaEngine::getVideoFrameObserver>>("VideoFrameObserver_"),
    route<TriggerIAudioEncodedFrameObserverEvent,
          &engineObserver<&FakeIRtcEngine::getAudioEncodedFrameObserver>>("AudioEncodedFrameObserver_"),
    route<TriggerIAudioFrameObserverEvent,
          &mediaEngineObserver<&media::FakeIMediaEngine::getAudioFrameObserver>>("AudioFrameObserver_"),
    route<TriggerIFaceInfoObserverEvent, &mediaEngineObserver<&media::FakeIMediaEngine::getFaceInfoObserver>>(
        "FaceInfoObserver_"),
};

// The first eight letters of a name as one word. Most prefixes differ within them, so comparing words rules
// out nearly every family that is not the event's before any full comparison.
constexpr std::size_t kHeadLength = sizeof(uint64_t);

uint64_t headOf(const char* name) {
  uint64_t head = 0;
  // Copied rather than read through a cast pointer because a name may start at any address. At
  // least eight bytes must be readable. Byte order does not matter, as both words compared are
  // loaded the same way.
  std::memcpy(&head, name, kHeadLength);
  return head;
}

constexpr bool everyPrefixHoldsAHead() {
  for (const Route& candidate : kRoutes) {
    if (candidate.prefix.size() < kHeadLength) return false;
  }
  return true;
}
// findRoute turns away names under eight letters unread and takes eight bytes from each prefix, so
// a shorter prefix would break both steps. The shortest now, such as "FaceInfoObserver_", have 17
// letters.
static_assert(everyPrefixHoldsAHead(), "a name shorter than the head must match no prefix");

const Route* findRoute(std::string_view event) {
  if (event.size() < kHeadLength) return nullptr;
  const uint64_t head = headOf(event.data());
  for (const Route& candidate : kRoutes) {
    // Equal heads do not settle the family: "RtcEngin" begins two prefixes and "MediaPla" three.
    // For "RtcEngineEventHandlerEx_" names, the first route passes the word test but fails in
    // full, because its 22nd letter is an underscore where the name has an E; the next route
    // matches. A name shorter than the prefix gives a shorter substr and so compares unequal.
    if (head == headOf(candidate.prefix.data()) &&
        event.substr(0, candidate.prefix.size()) == candidate.prefix) {
      return &candidate;
    }
  }
  return nullptr;
}

int32_t dispatch(FakeIRtcEngine* engine, const ApiCallParams* params, bool withArguments) {
  if (params == nullptr || params->name == nullptr) return kTriggerUnknownEvent;
  const Route* family = findRoute(params->name);
  if (family == nullptr) return kTriggerUnknownEvent;
  // Comes after the name test, so an unknown event is reported as unknown even without an engine.
  // checkTrigger keeps the same order.
  if (engine == nullptr) return kTriggerNoObserver;
  const char* data = params->data == nullptr ? "" : params->data;
  return family->run(family->lookup(*engine), {params->name, data, std::strlen(data), withArguments});
}

Observers lookUp(const Route& family, FakeIRtcEngine& engine, std::recursive_mutex& registrations) {
  // Held for the lookup alone and released on return, so the callback that follows does not run
  // under this guard.
  const kest::BriefLock<std::recursive_mutex> guard(registrations);
  return family.lookup(engine);
}

// The observers, or nothing when `registrations` is held elsewhere and `mayWait` is false.
std::optional<Observers> lookUpIfFree(const Route& family, FakeIRtcEngine& engine,
                                      std::recursive_mutex& registrations, bool mayWait) {
  if (mayWait) return lookUp(family, engine, registrations);
  // The mutex is recursive, so a thread that already holds it gets through here. An empty result
  // means the observers are unknown, which differs from Observers with two null pointers, meaning
  // none is registered.
  const std::unique_lock<std::recursive_mutex> guard(registrations, std::try_to_lock);
  if (!guard.owns_lock()) return std::nullopt;
  return family.lookup(engine);
}

}  // namespace

int32_t dispatchTriggerEvent(FakeIRtcEngine* engine, const ApiCallParams* params) {
  return dispatch(engine, params, false);
}

int32_t dispatchTriggerWithArguments(FakeIRtcEngine* engine, const ApiCallParams* params) {
  return dispatch(engine, params, true);
}

TriggerCheck checkTrigger(FakeIRtcEngine* engine, const ApiCallParams* params, bool withArguments,
                          std::recursive_mutex& registrations, bool mayWait) {
  if (params == nullptr || params->name == nullptr) return {kTriggerUnknownEvent, false};
  const Route* family = findRoute(params->name);
  if (family == nullptr) return {kTriggerUnknownEvent, false};
  if (engine == nullptr) return {kTriggerNoObserver, false};
  const std::optional<Observers> observers = lookUpIfFree(*family, *engine, registrations, mayWait);
  // Stops only when a completed lookup found neither observer. If the lock was busy, the check
  // goes on and still judges the name and arguments.
  if (observers && observers->first == nullptr && observers->answering == nullptr) {
    return {kTriggerNoObserver, false};
  }
  const EventDetails* details = family->table().details(params->name);
  if (details == nullptr) return {kTriggerNotHandled, false};
  const char* data = params->data == nullptr ? "" : params->data;
  const int32_t code = details->check(params->name, data, std::strlen(data), withArguments);
  if (code != kTriggerDelivered) return {code, false};
  // Predicts the code that running the event would give. A spectrum event with only the player's
  // observer yields kTriggerNoObserver together with true: it still has to be delivered, though
  // its answer is that of the missing engine observer. After a skipped lookup an answering
  // observer is assumed, and the later delivery settles it.
  const bool answered = !observers || observers->answering != nullptr;
  return {answered ? kTriggerDelivered : kTriggerNoObserver, true};
}

int32_t deliverCheckedTrigger(FakeIRtcEngine& engine, const char* event, const char* data, bool withArguments,
                              std::recursive_mutex& registrations) {
  const Route* family = findRoute(event);
  if (family == nullptr) return kTriggerUnknownEvent;
  // Looks the observers up afresh, since registrations may have changed after the check; one
  // removed meanwhile gives kTriggerNoObserver. Unlike in dispatch, `event` and `data` must not be
  // null.
  return family->run(lookUp(*family, engine, registrations), {event, data, std::strlen(data), withArguments});
}

std::optional<std::string> argumentsRefusal(std::string_view event, const nlohmann::json& arguments) {
  const Route* family = findRoute(event);
  const EventDetails* details = family == nullptr ? nullptr : family->table().details(event);
  // An event with no declaration also returns nothing, so an empty result does not prove that the
  // event exists.
  if (details == nullptr) return std::nullopt;
  try {
    // A string_view need not end in a zero byte, hence the copy; the temporary lives until the
    // call returns. Refusal arrives as an exception, whose text becomes the result.
    details->checkArguments(std::string(event).c_str(), arguments);
  } catch (const std::exception& refused) {
    return std::string(refused.what());
  }
  return std::nullopt;
}

std::optional<nlohmann::json> describeTriggerEvent(std::string_view event) {
  const Route* family = findRoute(event);
  if (family == nullptr) return std::nullopt;
  const EventDetails* details = family->table().details(event);
  if (details == nullptr) return std::nullopt;
  return details->describe();
}

std::vector<TriggerFamilyEvents> listTriggerFamilies() {
  std::vector<TriggerFamilyEvents> families;
  // Families come out in kRoutes order, so reordering the routes also reorders this list.
  for (const Route& family : kRoutes) families.push_back({family.prefix, family.table().events()});
  return families;
}

}  // namespace tevra::rtc
