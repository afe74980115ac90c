#include "debug/rtc/fakes/fake_irtc_engine.h"

namespace tevra::rtc {
namespace {

// Both handler calls answer false whatever they did.
constexpr bool kHandlerCallAnswer = false;

}  // namespace

// Out of line so that the engine's vtable is emitted once, here.
FakeIRtcEngineExInternal::~FakeIRtcEngineExInternal() = default;

// Sub-objects are made in field order; the recorder comes first.
FakeIRtcEngine::FakeIRtcEngine()
    : mediaRecorder(newMediaRecorder()),
      parameter(std::make_unique<base::FakeITevraParameterInternal>()),
      audioDeviceManager(std::make_unique<FakeIAudioDeviceManager>()),
      videoDeviceManager(std::make_unique<FakeIVideoDeviceManager>()),
      mediaEngine(std::make_unique<media::FakeIMediaEngine>()),
      localSpatialAudioEngine(std::make_unique<FakeILocalSpatialAudioEngine>()),
      musicContentCenter(std::make_unique<FakeIMusicContentCenter>()),
      ownRecorder(mediaRecorder.get()) {}

FakeIRtcEngine::~FakeIRtcEngine() {
  if (const auto tell = destroying.load()) tell(this);
  eventHandler = nullptr;
  // Reverse field order; whatever callers obtained through lookupInterface dies here.
  musicContentCenter.reset();
  localSpatialAudioEngine.reset();
  mediaEngine.reset();
  videoDeviceManager.reset();
  audioDeviceManager.reset();
  parameter.reset();
  // Releasing frees nothing, so players and the recorder handed out earlier stay usable. A recorder never
  // handed out was reachable through this engine alone.
  mediaRecorder.reset(nullptr);
  mediaPlayer.reset(nullptr);
  if (!recorderKept) delete ownRecorder;
}

FakeIMediaPlayer* FakeIRtcEngine::newMediaPlayer(int32_t playerId) { return new FakeIMediaPlayer(playerId); }

FakeIMediaRecorder* FakeIRtcEngine::newMediaRecorder() { return new FakeIMediaRecorder; }

// The sub-object is handed out as its interface, with no reference added and ownership kept.
int32_t FakeIRtcEngine::lookupInterface(int32_t id, void** out) {
  void* found = nullptr;
  switch (id) {
    case base::kAudioDeviceManagerInterfaceId:
      found = static_cast<IAudioDeviceManager*>(audioDeviceManager.get());
      break;
    case base::kVideoDeviceManagerInterfaceId:
      found = static_cast<IVideoDeviceManager*>(videoDeviceManager.get());
      break;
    case base::kParameterInterfaceId:
      found = static_cast<base::ITevraParameter*>(parameter.get());
      break;
    case base::kMediaEngineInterfaceId:
      found = static_cast<media::IMediaEngine*>(mediaEngine.get());
      break;
    case base::kLocalSpatialAudioEngineInterfaceId:
      found = static_cast<ILocalSpatialAudioEngine*>(localSpatialAudioEngine.get());
      break;
    case base::kMusicContentCenterInterfaceId:
      found = static_cast<IMusicContentCenter*>(musicContentCenter.get());
      break;
    default:
      break;
  }
  // A caller that gives no out-pointer learns nothing instead of crashing the process.
  if (found != nullptr && out != nullptr) *out = found;
  return kLookupAnswer;
}

// Only the handler at the front of the record is read; null clears a handler set earlier.
int32_t FakeIRtcEngine::initialize(const RtcEngineContext& context) {
  eventHandler = context.eventHandler;
  return kDone;
}

int32_t FakeIRtcEngine::setAudioEncodedFrameObserver(const EncodedAudioOptions& /*options*/,
                                                     media::IAudioEncodedFrameObserver* observer) {
  audioEncodedFrameObserver = observer;
  return kDone;
}

// Only the newest player is current; an older one keeps working for whoever still holds it.
RefHolder<IMediaPlayer> FakeIRtcEngine::createMediaPlayer() {
  ++nextMediaPlayerId;
  mediaPlayer = RefHolder<FakeIMediaPlayer>(newMediaPlayer(nextMediaPlayerId));
  mediaPlayers.push_back(mediaPlayer.get());
  return mediaPlayer;
}

RefHolder<IMediaRecorder> FakeIRtcEngine::obtainMediaRecorder() {
  recorderKept = true;
  return mediaRecorder;
}

int32_t FakeIRtcEngine::setAudioSpectrumObserver(media::IAudioSpectrumObserver* observer,
                                                 int32_t /*period*/) {
  audioSpectrumObserver = observer;
  return kDone;
}

// Clearing slots clear whatever is stored, whichever object the caller names.
int32_t FakeIRtcEngine::clearAudioSpectrumObserver(media::IAudioSpectrumObserver* /*observer*/) {
  audioSpectrumObserver = nullptr;
  return kDone;
}

int32_t FakeIRtcEngine::queryCameraZoomSupported() { return kSupported; }

int32_t FakeIRtcEngine::queryCameraTorchSupported() { return kSupported; }

bool FakeIRtcEngine::setEventHandler(IRtcEngineEventHandler* handler) {
  eventHandler = handler;
  return kHandlerCallAnswer;
}

bool FakeIRtcEngine::clearEventHandler(IRtcEngineEventHandler* /*handler*/) {
  eventHandler = nullptr;
  return kHandlerCallAnswer;
}

int32_t FakeIRtcEngine::setMetadataObserver(IMetadataObserver* observer, int32_t /*metadataKind*/) {
  metadataObserver = observer;
  return kDone;
}

int32_t FakeIRtcEngine::clearMetadataObserver(IMetadataObserver* /*observer*/, int32_t /*metadataKind*/) {
  metadataObserver = nullptr;
  return kDone;
}

int32_t FakeIRtcEngine::setDirectCdnStreamingEventHandler(IDirectCdnStreamingEventHandler* handler) {
  directCdnStreamingEventHandler = handler;
  return kDone;
}

int32_t FakeIRtcEngine::queryFeatureAvailable(int32_t /*feature*/) { return kSupported; }

FakeIMediaPlayer* FakeIRtcEngine::getMediaPlayer() { return mediaPlayer.get(); }
IRtcEngineEventHandler* FakeIRtcEngine::getEventHandler() { return eventHandler; }
media::IAudioEncodedFrameObserver* FakeIRtcEngine::getAudioEncodedFrameObserver() {
  return audioEncodedFrameObserver;
}
IDirectCdnStreamingEventHandler* FakeIRtcEngine::getDirectCdnStreamingEventHandler() {
  return directCdnStreamingEventHandler;
}
media::IAudioSpectrumObserver* FakeIRtcEngine::getAudioSpectrumObserver() { return audioSpectrumObserver; }
IMetadataObserver* FakeIRtcEngine::getMetadataObserver() { return metadataObserver; }
FakeIMediaRecorder* FakeIRtcEngine::getMediaRecorder() { return mediaRecorder.get(); }

void FakeIRtcEngine::clearRegistrations() {
  eventHandler = nullptr;
  audioEncodedFrameObserver = nullptr;
  directCdnStreamingEventHandler = nullptr;
  audioSpectrumObserver = nullptr;
  metadataObserver = nullptr;
  for (FakeIMediaPlayer* player : mediaPlayers) player->clearRegistrations();
  mediaRecorder->clearRegistrations();
  mediaEngine->clearRegistrations();
  musicContentCenter->clearRegistrations();
}

}  // namespace tevra::rtc
