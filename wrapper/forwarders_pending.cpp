// Forwarders of families whose observer interfaces have not landed yet: registering one registers null.
// Each family's forwarder file replaces its line here.
#include "wrapper/forwarders.h"

namespace tevra_wrapper {

// Returning null needs no complete type, so the forward declarations in forwarders.h are enough
// and no SDK header has to be included here. Code that takes one of these pointers must accept
// null and test it before making a call through it.
tevra::rtc::IRtcEngineEventHandlerEx* engineEventForwarder() { return nullptr; }
tevra::rtc::IMediaPlayerSourceObserver* mediaPlayerSourceForwarder() { return nullptr; }
tevra::rtc::IMediaPlayerCustomDataProvider* customDataProviderForwarder() { return nullptr; }
tevra::rtc::IMediaRecorderObserver* mediaRecorderForwarder() { return nullptr; }
tevra::rtc::IMetadataObserver* metadataForwarder() { return nullptr; }
tevra::rtc::IMusicContentCenterEventHandler* musicContentCenterForwarder() { return nullptr; }
tevra::rtc::IDirectCdnStreamingEventHandler* directCdnStreamingForwarder() { return nullptr; }
// The tevra::media observers work the same way: the accessor can be called at any time, but there
// is no object behind it to turn callbacks into events.
tevra::media::IAudioFrameObserver* audioFrameForwarder() { return nullptr; }
tevra::media::IVideoFrameObserver* videoFrameForwarder() { return nullptr; }
tevra::media::IAudioEncodedFrameObserver* audioEncodedFrameForwarder() { return nullptr; }
tevra::media::IVideoEncodedFrameObserver* videoEncodedFrameForwarder() { return nullptr; }
tevra::media::IAudioPcmFrameSink* audioPcmFrameSinkForwarder() { return nullptr; }
tevra::media::IMediaPlayerVideoFrameObserver* mediaPlayerVideoFrameForwarder() { return nullptr; }
tevra::media::IFaceInfoObserver* faceInfoForwarder() { return nullptr; }
tevra::media::IAudioSpectrumObserver* audioSpectrumForwarder() { return nullptr; }

}  // namespace tevra_wrapper
