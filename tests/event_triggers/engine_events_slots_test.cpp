// Where the engine event handler's callbacks sit, and the argument widths its events fix.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "debug/rtc/sdk/irtc_engine_event_handler.h"
#include "vtable.h"

namespace tevra::rtc {
namespace {

using Handler = IRtcEngineEventHandler;

// 16-bit and 64-bit arguments, records passed by value, and the two forms of onAudioRoutingChanged.
static_assert(std::is_same_v<decltype(&Handler::onAudioQuality),
                             void (Handler::*)(uint32_t, int32_t, uint16_t, uint16_t)>);
// is_same_v accepts no conversions, so changing either trailing uint64_t to 32 bits, or a sign
// anywhere, stops the build. Taking the address without a cast also requires that the callback has
// a single form.
static_assert(std::is_same_v<decltype(&Handler::onStreamMessage),
                             void (Handler::*)(uint32_t, int32_t, const char*, uint64_t, uint64_t)>);
// A 32-bit user id followed by three 16-bit values. Widening one of them would still compile at
// most call sites, and this line is what notices it.
static_assert(std::is_same_v<decltype(&Handler::onRemoteAudioTransportStats),
                             void (Handler::*)(uint32_t, uint16_t, uint16_t, uint16_t)>);
// Has the same signature as the audio callback, so this check cannot tell if the two change
// places. Their rows 73 and 74 in the slot table do that.
static_assert(std::is_same_v<decltype(&Handler::onRemoteVideoTransportStats),
                             void (Handler::*)(uint32_t, uint16_t, uint16_t, uint16_t)>);
// Both records are passed by value. A const reference would look the same to a caller's source but
// is another type here, and it would change how the arguments are handed over in the binary call.
static_assert(std::is_same_v<decltype(&Handler::onWlAccStats), void (Handler::*)(WlAccStats, WlAccStats)>);
using TwoParameterRouting = void (Handler::*)(int32_t, int32_t);
using OneParameterRouting = void (Handler::*)(int32_t);

// A virtual call goes through an index into the class's table, and that index follows the order of
// declaration. Code built against one order calls the wrong function if the header's order
// changes, without any error from the compiler, so the whole order is pinned here by number.
TEST(EngineEventsSlotsTest, CallbacksSitInTheirSlots) {
  using kest::test::slotOf;
  // Handed to slotOf for every row. The callbacks are counted from 1, so index 0 belongs to none
  // of them.
  constexpr std::ptrdiff_t kDestructorFirst = 0;
  struct SlotRow {
    // Used only to name the row when it fails.
    const char* callback;
    std::ptrdiff_t actual;
    // Written out by hand and not computed from the row's position, so moving a row within the
    // table changes nothing that is checked.
    std::ptrdiff_t expected;
  };
// Builds a row from one name, so the label and the member cannot drift apart: onError with 5
// becomes "onError", the slot of &Handler::onError, and 5. An overloaded name would be ambiguous
// here, which is why the two onAudioRoutingChanged rows are spelled out with a cast that picks the
// form.
#define KEST_SLOT_ROW(name, expected) \
  { #name, slotOf(&Handler::name, kDestructorFirst), expected }
  // The expected slots run from 1 to 94 without a gap. A callback inserted into the header right
  // after onError would push onAudioQuality from 6 to 7 and every later one up by one as well, so
  // a long run of failures usually has its cause at the first failing row. A callback added after
  // the last one moves none of these rows, and it needs a row of its own to be covered.
  const SlotRow rows[] = {
      KEST_SLOT_ROW(eventHandlerType, 1),
      KEST_SLOT_ROW(onJoinChannelSuccess, 2),
      KEST_SLOT_ROW(onRejoinChannelSuccess, 3),
      KEST_SLOT_ROW(onProxyConnected, 4),
      KEST_SLOT_ROW(onError, 5),
      KEST_SLOT_ROW(onAudioQuality, 6),
      KEST_SLOT_ROW(onLastmileProbeResult, 7),
      KEST_SLOT_ROW(onAudioVolumeIndication, 8),
      KEST_SLOT_ROW(onLeaveChannel, 9),
      KEST_SLOT_ROW(onRtcStats, 10),
      KEST_SLOT_ROW(onAudioDeviceStateChanged, 11),
      KEST_SLOT_ROW(onAudioMixingPositionChanged, 12),
      KEST_SLOT_ROW(onAudioMixingFinished, 13),
      KEST_SLOT_ROW(onAudioEffectFinished, 14),
      KEST_SLOT_ROW(onVideoDeviceStateChanged, 15),
      KEST_SLOT_ROW(onNetworkQuality, 16),
      KEST_SLOT_ROW(onIntraRequestReceived, 17),
      KEST_SLOT_ROW(onUplinkNetworkInfoUpdated, 18),
      KEST_SLOT_ROW(onDownlinkNetworkInfoUpdated, 19),
      KEST_SLOT_ROW(onLastmileQuality, 20),
      KEST_SLOT_ROW(onFirstLocalVideoFrame, 21),
      KEST_SLOT_ROW(onFirstLocalVideoFramePublished, 22),
      KEST_SLOT_ROW(onFirstRemoteVideoDecoded, 23),
      KEST_SLOT_ROW(onVideoSizeChanged, 24),
      KEST_SLOT_ROW(onLocalVideoStateChanged, 25),
      KEST_SLOT_ROW(onRemoteVideoStateChanged, 26),
      KEST_SLOT_ROW(onFirstRemoteVideoFrame, 27),
      KEST_SLOT_ROW(onUserJoined, 28),
      KEST_SLOT_ROW(onUserOffline, 29),
      KEST_SLOT_ROW(onUserMuteAudio, 30),
      KEST_SLOT_ROW(onUserMuteVideo, 31),
      KEST_SLOT_ROW(onUserEnableVideo, 32),
      KEST_SLOT_ROW(onUserStateChanged, 33),
      KEST_SLOT_ROW(onUserEnableLocalVideo, 34),
      KEST_SLOT_ROW(onLocalAudioStats, 35),
      KEST_SLOT_ROW(onRemoteAudioStats, 36),
      KEST_SLOT_ROW(onLocalVideoStats, 37),
      KEST_SLOT_ROW(onRemoteVideoStats, 38),
      KEST_SLOT_ROW(onCameraReady, 39),
      KEST_SLOT_ROW(onCameraFocusAreaChanged, 40),
      KEST_SLOT_ROW(onCameraExposureAreaChanged, 41),
      // No callback for face positions: one slot below the row from here on.
      KEST_SLOT_ROW(onVideoStopped, 42),
      KEST_SLOT_ROW(onAudioMixingStateChanged, 43),
      KEST_SLOT_ROW(onRhythmPlayerStateChanged, 44),
      KEST_SLOT_ROW(onConnectionLost, 45),
      KEST_SLOT_ROW(onConnectionInterrupted, 46),
      KEST_SLOT_ROW(onConnectionBanned, 47),
      KEST_SLOT_ROW(onStreamMessage, 48),
      KEST_SLOT_ROW(onStreamMessageError, 49),
      KEST_SLOT_ROW(onRequestToken, 50),
      KEST_SLOT_ROW(onTokenPrivilegeWillExpire, 51),
      KEST_SLOT_ROW(onLicenseValidationFailure, 52),
      KEST_SLOT_ROW(onFirstLocalAudioFramePublished, 53),
      KEST_SLOT_ROW(onFirstRemoteAudioFrame, 54),
      KEST_SLOT_ROW(onFirstRemoteAudioDecoded, 55),
      KEST_SLOT_ROW(onLocalAudioStateChanged, 56),
      KEST_SLOT_ROW(onRemoteAudioStateChanged, 57),
      KEST_SLOT_ROW(onActiveSpeaker, 58),
      KEST_SLOT_ROW(onContentInspectResult, 59),
      KEST_SLOT_ROW(onSnapshotTaken, 60),
      KEST_SLOT_ROW(onClientRoleChanged, 61),
      KEST_SLOT_ROW(onClientRoleChangeFailed, 62),
      KEST_SLOT_ROW(onAudioDeviceVolumeChanged, 63),
      KEST_SLOT_ROW(onRtmpStreamingStateChanged, 64),
      KEST_SLOT_ROW(onRtmpStreamingEvent, 65),
      KEST_SLOT_ROW(onTranscodingUpdated, 66),
      {"onAudioRoutingChanged (device type, routing)",
       slotOf(static_cast<TwoParameterRouting>(&Handler::onAudioRoutingChanged), kDestructorFirst), 67},
      {"onAudioRoutingChanged (routing)",
       slotOf(static_cast<OneParameterRouting>(&Handler::onAudioRoutingChanged), kDestructorFirst), 68},
      KEST_SLOT_ROW(onChannelMediaRelayStateChanged, 69),
      KEST_SLOT_ROW(onChannelMediaRelayEvent, 70),
      KEST_SLOT_ROW(onLocalPublishFallbackToAudioOnly, 71),
      KEST_SLOT_ROW(onRemoteSubscribeFallbackToAudioOnly, 72),
      KEST_SLOT_ROW(onRemoteAudioTransportStats, 73),
      KEST_SLOT_ROW(onRemoteVideoTransportStats, 74),
      KEST_SLOT_ROW(onConnectionStateChanged, 75),
      KEST_SLOT_ROW(onWlAccMessage, 76),
      KEST_SLOT_ROW(onWlAccStats, 77),
      KEST_SLOT_ROW(onNetworkTypeChanged, 78),
      KEST_SLOT_ROW(onEncryptionError, 79),
      KEST_SLOT_ROW(onPermissionError, 80),
      // No callback for granted permissions: two slots below the row from here on.
      KEST_SLOT_ROW(onLocalUserRegistered, 81),
      KEST_SLOT_ROW(onUserInfoUpdated, 82),
      KEST_SLOT_ROW(onUploadLogResult, 83),
      KEST_SLOT_ROW(onAudioSubscribeStateChanged, 84),
      KEST_SLOT_ROW(onVideoSubscribeStateChanged, 85),
      KEST_SLOT_ROW(onAudioPublishStateChanged, 86),
      KEST_SLOT_ROW(onVideoPublishStateChanged, 87),
      KEST_SLOT_ROW(onExtensionEvent, 88),
      KEST_SLOT_ROW(onExtensionStarted, 89),
      KEST_SLOT_ROW(onExtensionStopped, 90),
      KEST_SLOT_ROW(onExtensionError, 91),
      KEST_SLOT_ROW(onUserAccountUpdated, 92),
      KEST_SLOT_ROW(onLocalVideoTranscoderError, 93),
      KEST_SLOT_ROW(onVideoRenderingTracingResult, 94),
  };
#undef KEST_SLOT_ROW
  // EXPECT lets the loop go on after a mismatch, so one run lists every displaced callback by
  // name.
  for (const SlotRow& row : rows) EXPECT_EQ(row.actual, row.expected) << row.callback;
}

// The extended handler keeps the engine-wide callbacks where they are; its own follow the last of them.
TEST(EngineEventsSlotsTest, ExtendedHandlerKeepsTheEngineWideSlots) {
  using kest::test::slotOf;
  using Ex = IRtcEngineEventHandlerEx;
  // The same value as in the test above, since both count the same table and their numbers have to
  // be comparable.
  constexpr std::ptrdiff_t kDestructorFirst = 0;
  // Each pair is the actual slot and the expected one. The rows take the first two callbacks, the
  // two routing forms and the last one, at 94, so a shift anywhere in between shows in a later
  // row. The casts choose the engine-wide signature by its parameters. If the extended class
  // declared such a callback anew and did not inherit or override it, the function would get a
  // slot after the inherited ones, and its row would fail.
  const std::ptrdiff_t rows[][2] = {
      {slotOf(&Ex::eventHandlerType, kDestructorFirst), 1},
      {slotOf(static_cast<void (Ex::*)(const char*, uint32_t, int32_t)>(&Ex::onJoinChannelSuccess),
              kDestructorFirst),
       2},
      {slotOf(static_cast<void (Ex::*)(int32_t, int32_t)>(&Ex::onAudioRoutingChanged), kDestructorFirst), 67},
      {slotOf(static_cast<void (Ex::*)(int32_t)>(&Ex::onAudioRoutingChanged), kDestructorFirst), 68},
      {slotOf(static_cast<void (Ex::*)(uint32_t, int32_t, const RenderingTracingInfo&)>(
                  &Ex::onVideoRenderingTracingResult),
              kDestructorFirst),
       94},
  };
  // The rows carry no label, but the expected numbers are all different, so the number in a
  // failure message identifies the callback.
  for (const auto& row : rows) EXPECT_EQ(row[0], row[1]);
}

}  // namespace
}  // namespace tevra::rtc
