/* The stand-in binding library's C surface: creating an API engine, running one call on it, and the
 * process-wide sink that receives every event its observers forward. C only, for FFI callers. */
#ifndef TEVRA_RTC_WRAPPER_H_
#define TEVRA_RTC_WRAPPER_H_

#if defined(__GNUC__)
#define TEVRA_WRAPPER_API __attribute__((visibility("default")))
#else
#define TEVRA_WRAPPER_API
#endif

#include <stdint.h>

/* The binding layer's call record and API engine interface, the same declarations (under the same guard)
 * as the debugger's public header has, so that either header may come first. */
#ifndef TEVRA_API_ENGINE_ABI_DEFINED
#define TEVRA_API_ENGINE_ABI_DEFINED
/* One API call: `name` and `data` (a JSON object text) are read, `result` is written; the other fields
 * belong to the caller and are never touched. */
typedef struct ApiCallParams {
  const char* name;
  const char* data;
  uint64_t reserved1;
  char* result;
  void** buffers;
  uint64_t reserved2;
  uint32_t bufferCount;
} ApiCallParams;
#ifdef __cplusplus
struct IApiEngineBase {
  virtual ~IApiEngineBase() {}                         /* slot 0 */
  virtual int32_t CallApi(ApiCallParams* params) = 0;  /* slot 1: negative for failure */
};
#else
typedef struct IApiEngineBase IApiEngineBase;
#endif
#endif /* TEVRA_API_ENGINE_ABI_DEFINED */

/* The stand-in's result texts are {"result":<number>} with a terminating NUL; a result buffer of this many
 * bytes holds any of them. */
#define TEVRA_WRAPPER_RESULT_CAPACITY 64

#ifdef __cplusplus
extern "C" {
#endif

/* Receives one forwarded event: its name ("RtcEngineEventHandler_onJoinChannelSuccess") and the callback's
 * arguments as a JSON object text. Both texts are borrowed for the duration of the call. */
typedef void (*TevraEventSink)(void* user, const char* event, const char* json);

/* Sets the sink (null: events are dropped). `user` is passed back untouched; it is not owned. The sink is
 * called on the thread the callback runs on: the trigger's caller, or the harness library's delivery thread
 * when it delivers callbacks on a thread of its own. Setting a sink waits until no call of the previous one
 * is in flight on another thread, so that once it returns the previous sink and its `user` are never called
 * again (called from inside the sink, it changes the sink at once without waiting for itself). */
TEVRA_WRAPPER_API void TevraWrapperSetEventSink(TevraEventSink sink, void* user);

/* A new API engine over `nativeEngine` (a tevra::rtc::IRtcEngineEx, borrowed for the API engine's whole
 * life), never null. Over a null native engine every call answers -7. Owned: free it with
 * TevraWrapperDestroyApiEngine (or its virtual destructor). */
TEVRA_WRAPPER_API IApiEngineBase* CreateKestApiEngine(void* nativeEngine);

/* Runs one call on any API engine (the stand-in's or a debug engine) for callers that cannot make virtual
 * calls. `params` is borrowed. The stand-in answers 0 and writes its result text to `params->result` (when
 * not null; it must hold TEVRA_WRAPPER_RESULT_CAPACITY bytes), or writes nothing and answers -2 for
 * malformed JSON or a bad parameter, -4 for an unknown API, -7 for a null engine or record. */
TEVRA_WRAPPER_API int32_t TevraWrapperCallApi(IApiEngineBase* apiEngine, ApiCallParams* params);

/* The name of the stand-in's API at `index` (0, 1, ...: every API it knows, in byte order), or null for an
 * index beyond the last or a negative one. The text is static: never freed, never changed. For tools and
 * harnesses that check an API name before calling it and suggest a known one. */
TEVRA_WRAPPER_API const char* TevraWrapperApiName(int32_t index);

/* Destroys any API engine through its virtual destructor; null is ignored. */
TEVRA_WRAPPER_API void TevraWrapperDestroyApiEngine(IApiEngineBase* apiEngine);

#ifdef __cplusplus
}
#endif

#endif /* TEVRA_RTC_WRAPPER_H_ */
