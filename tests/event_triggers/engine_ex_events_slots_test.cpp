// Where the extended engine event handler's connection-scoped callbacks sit, and the argument widths its
// events fix.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "debug/rtc/sdk/irtc_engine_event_handler.h"
#include "vtable.h"

namespace tevra::rtc {
namespace {

using Handler = IRtcEngineEventHandlerEx;

// Each initialiser picks the connection-scoped overload of exactly this parameter list, or fails to
// compile: the 16-bit and 64-bit arguments, and the records passed by value.
[[maybe_unused]] constexpr void (Handler::*kAudioQuality)(const RtcConnection&, uint32_t, int32_t, uint16_t,
                                                          uint16_t) = &Handler::onAudioQuality;
// Naming the overloaded member is resolved by the exact pointer type on the left, with no
// conversion of parameters. Narrowing length or sentTs to 32 bits in the interface would therefore
// stop this line compiling.
[[maybe_unused]] constexpr void (Handler::*kStreamMessage)(const RtcConnection&, uint32_t, int32_t,
                                                           const char*, uint64_t,
                                                           uint64_t) = &Handler::onStreamMessage;
// Pins the three values after the user id to 16 bits each. The pointer is never read, hence
// maybe_unused; the check is complete once the line compiles.
[[maybe_unused]] constexpr void (Handler::*kAudioTransportStats)(
    const RtcConnection&, uint32_t, uint16_t, uint16_t, uint16_t) = &Handler::onRemoteAudioTransportStats;
[[maybe_unused]] constexpr void (Handler::*kVideoTransportStats)(
    const RtcConnection&, uint32_t, uint16_t, uint16_t, uint16_t) = &Handler::onRemoteVideoTransportStats;
// Both records are taken by value. If the interface changed either one to a reference, no overload
// would match this type.
[[maybe_unused]] constexpr void (Handler::*kWlAccStats)(const RtcConnection&, WlAccStats,
                                                        WlAccStats) = &Handler::onWlAccStats;

// Given to every slotOf call in this file, so all expected numbers share one basis. With the
// destructor at 0, eventHandlerType is expected at 1.
constexpr std::ptrdiff_t kDestructorFirst = 0;

// The slot of the overload that takes the connection first; the engine-wide form of the same name is a
// member of the base interface and so never matches.
template <class... Arguments>
std::ptrdiff_t connectionSlot(void (Handler::*callback)(const RtcConnection&, Arguments...)) {
  // When the caller names an overloaded callback, deduction tries each overload and keeps the one
  // whose first parameter is the connection. Arguments then takes the remaining types, so one
  // helper serves callbacks of any length.
  return kest::test::slotOf(callback, kDestructorFirst);
}

TEST(EngineExEventsSlotsTest, ConnectionScopedCallbacksFollowTheEngineWideOnes) {
  struct SlotRow {
    const char* callback;
    std::ptrdiff_t actual;
    std::ptrdiff_t expected;
  };
// Turns the name into both the label for failure messages and the member to look up, so the two
// cannot drift apart. eventHandlerType is written out by hand because it returns a value and takes
// no connection, which connectionSlot does not accept.
#define KEST_SLOT_ROW(name, expected) \
  { #name, connectionSlot(&Handler::name), expected }
  // After slot 1 the list jumps to 95, leaving the 93 positions from 2 to 94 to the callbacks
  // declared before the connection-scoped ones. From 95 to 146 the numbers run without a gap, 52
  // in all. A virtual method inserted anywhere moves every later slot up by one.
  const SlotRow rows[] = {
      {"eventHandlerType", kest::test::slotOf(&Handler::eventHandlerType, kDestructorFirst), 1},
      KEST_SLOT_ROW(onJoinChannelSuccess, 95),
      KEST_SLOT_ROW(onRejoinChannelSuccess, 96),
      KEST_SLOT_ROW(onAudioQuality, 97),
      KEST_SLOT_ROW(onAudioVolumeIndication, 98),
      KEST_SLOT_ROW(onLeaveChannel, 99),
      KEST_SLOT_ROW(onRtcStats, 100),
      KEST_SLOT_ROW(onNetworkQuality, 101),
      KEST_SLOT_ROW(onIntraRequestReceived, 102),
      KEST_SLOT_ROW(onFirstLocalVideoFramePublished, 103),
      KEST_SLOT_ROW(onFirstRemoteVideoDecoded, 104),
      KEST_SLOT_ROW(onVideoSizeChanged, 105),
      KEST_SLOT_ROW(onLocalVideoStateChanged, 106),
      KEST_SLOT_ROW(onRemoteVideoStateChanged, 107),
      KEST_SLOT_ROW(onFirstRemoteVideoFrame, 108),
      KEST_SLOT_ROW(onUserJoined, 109),
      KEST_SLOT_ROW(onUserOffline, 110),
      KEST_SLOT_ROW(onUserMuteAudio, 111),
      KEST_SLOT_ROW(onUserMuteVideo, 112),
      KEST_SLOT_ROW(onUserEnableVideo, 113),
      KEST_SLOT_ROW(onUserEnableLocalVideo, 114),
      KEST_SLOT_ROW(onUserStateChanged, 115),
      KEST_SLOT_ROW(onLocalAudioStats, 116),
      KEST_SLOT_ROW(onRemoteAudioStats, 117),
      KEST_SLOT_ROW(onLocalVideoStats, 118),
      KEST_SLOT_ROW(onRemoteVideoStats, 119),
      KEST_SLOT_ROW(onConnectionLost, 120),
      KEST_SLOT_ROW(onConnectionInterrupted, 121),
      KEST_SLOT_ROW(onConnectionBanned, 122),
      KEST_SLOT_ROW(onStreamMessage, 123),
      KEST_SLOT_ROW(onStreamMessageError, 124),
      KEST_SLOT_ROW(onRequestToken, 125),
      // The one place where the slot order departs from the event order.
      KEST_SLOT_ROW(onTokenPrivilegeWillExpire, 126),
      KEST_SLOT_ROW(onLicenseValidationFailure, 127),
      KEST_SLOT_ROW(onFirstLocalAudioFramePublished, 128),
      KEST_SLOT_ROW(onFirstRemoteAudioFrame, 129),
      KEST_SLOT_ROW(onFirstRemoteAudioDecoded, 130),
      KEST_SLOT_ROW(onLocalAudioStateChanged, 131),
      KEST_SLOT_ROW(onRemoteAudioStateChanged, 132),
      KEST_SLOT_ROW(onActiveSpeaker, 133),
      KEST_SLOT_ROW(onClientRoleChanged, 134),
      KEST_SLOT_ROW(onClientRoleChangeFailed, 135),
      KEST_SLOT_ROW(onRemoteAudioTransportStats, 136),
      KEST_SLOT_ROW(onRemoteVideoTransportStats, 137),
      KEST_SLOT_ROW(onConnectionStateChanged, 138),
      KEST_SLOT_ROW(onWlAccMessage, 139),
      KEST_SLOT_ROW(onWlAccStats, 140),
      KEST_SLOT_ROW(onNetworkTypeChanged, 141),
      KEST_SLOT_ROW(onEncryptionError, 142),
      KEST_SLOT_ROW(onUploadLogResult, 143),
      KEST_SLOT_ROW(onUserAccountUpdated, 144),
      KEST_SLOT_ROW(onSnapshotTaken, 145),
      KEST_SLOT_ROW(onVideoRenderingTracingResult, 146),
  };
#undef KEST_SLOT_ROW
  // Uses EXPECT rather than ASSERT, so every mismatch is listed with its callback name. After an
  // insertion, the first name reported marks where the order began to shift.
  for (const SlotRow& row : rows) EXPECT_EQ(row.actual, row.expected) << row.callback;
}

}  // namespace
}  // namespace tevra::rtc
