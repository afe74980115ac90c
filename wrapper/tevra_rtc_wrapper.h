/* The stand-in binding library's C surface: creating an API engine, running one call on it, and the
 * process-wide sink that receives every event its observers forward. C only, for FFI callers. */
#ifndef TEVRA_RTC_WRAPPER_H_
#define TEVRA_RTC_WRAPPER_H_

#if defined(__GNUC__)
#define TEVRA_WRAPPER_API __attribute__((visibility("default")))
#else
#define TEVRA_WRAPPER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Receives one forwarded event: its name ("RtcEngineEventHandler_onJoinChannelSuccess") and the callback's
 * arguments as a JSON object text. Both texts are borrowed for the duration of the call. */
typedef void (*TevraEventSink)(void* user, const char* event, const char* json);

/* Sets the sink (null: events are dropped). `user` is passed back untouched; it is not owned. */
TEVRA_WRAPPER_API void TevraWrapperSetEventSink(TevraEventSink sink, void* user);

#ifdef __cplusplus
}
#endif

#endif /* TEVRA_RTC_WRAPPER_H_ */
