// The stand-in's observers. Each is one process-wide object per observer interface that turns every
// callback into an event (the family prefix plus the callback's name, exactly the trigger's event name)
// and a JSON object of the callback's arguments, handed to emitEvent. The registration APIs register these.
#pragma once

namespace tevra::rtc {
class IRtcEngineEventHandlerEx;
class IMediaPlayerSourceObserver;
class IMediaPlayerCustomDataProvider;
class IMediaRecorderObserver;
class IMetadataObserver;
class IMusicContentCenterEventHandler;
class IDirectCdnStreamingEventHandler;
}  // namespace tevra::rtc

namespace tevra::media {
class IAudioFrameObserver;
class IVideoFrameObserver;
class IAudioEncodedFrameObserver;
class IVideoEncodedFrameObserver;
class IAudioPcmFrameSink;
class IMediaPlayerVideoFrameObserver;
class IFaceInfoObserver;
class IAudioSpectrumObserver;
}  // namespace tevra::media

namespace tevra_wrapper {

// Serves both engine families: "RtcEngineEventHandler_" and "RtcEngineEventHandlerEx_".
tevra::rtc::IRtcEngineEventHandlerEx* engineEventForwarder();

tevra::rtc::IMediaPlayerSourceObserver* mediaPlayerSourceForwarder();
tevra::rtc::IMediaPlayerCustomDataProvider* customDataProviderForwarder();
tevra::rtc::IMediaRecorderObserver* mediaRecorderForwarder();
tevra::rtc::IMetadataObserver* metadataForwarder();
tevra::rtc::IMusicContentCenterEventHandler* musicContentCenterForwarder();
tevra::rtc::IDirectCdnStreamingEventHandler* directCdnStreamingForwarder();

tevra::media::IAudioFrameObserver* audioFrameForwarder();
tevra::media::IVideoFrameObserver* videoFrameForwarder();
tevra::media::IAudioEncodedFrameObserver* audioEncodedFrameForwarder();
tevra::media::IVideoEncodedFrameObserver* videoEncodedFrameForwarder();
tevra::media::IAudioPcmFrameSink* audioPcmFrameSinkForwarder();
tevra::media::IMediaPlayerVideoFrameObserver* mediaPlayerVideoFrameForwarder();
tevra::media::IFaceInfoObserver* faceInfoForwarder();
tevra::media::IAudioSpectrumObserver* audioSpectrumForwarder();

}  // namespace tevra_wrapper
