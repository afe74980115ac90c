/* KestDebugger's public surface: the six exported functions, the call record they and every API engine
 * take, and the API engine interface. C only, for C, C++ and FFI (ctypes) callers.
 *
 * Ownership in one word per pointer: "borrowed" is the caller's for the duration of the call and is not
 * kept; "owned" passes to the caller, who frees it as the comment says. */
#ifndef KEST_DEBUGGER_H_
#define KEST_DEBUGGER_H_

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define KEST_API __attribute__((visibility("default")))
#else
#define KEST_API
#endif

#ifdef __cplusplus
#define KEST_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define KEST_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

/* The binding layer's call record and API engine interface. The binding library declares the same two
 * types under the same guard, so a translation unit may include its header and this one in either order. */
#ifndef TEVRA_API_ENGINE_ABI_DEFINED
#define TEVRA_API_ENGINE_ABI_DEFINED
/* One API call or one trigger call. The debugger reads `name` and `data`, writes only into `result`, and
 * passes every other field on untouched. */
typedef struct ApiCallParams {
  const char* name;     /* borrowed: NUL-terminated API or event name */
  const char* data;     /* borrowed: NUL-terminated JSON text */
  uint64_t reserved1;   /* the binding layer's own; never read */
  char* result;         /* borrowed: the caller's writable result buffer */
  void** buffers;       /* borrowed: `bufferCount` pointer-sized entries, the call's binary buffers */
  uint64_t reserved2;   /* the binding layer's own; never read */
  uint32_t bufferCount; /* number of entries in `buffers` */
} ApiCallParams;
#ifdef __cplusplus
/* Every API engine: the binding layer's and the debug engine. */
struct IApiEngineBase {
  virtual ~IApiEngineBase() {}                        /* slot 0 */
  virtual int32_t CallApi(ApiCallParams* params) = 0; /* slot 1: negative for failure */
};
#else
/* Opaque from C: call it through the binding library's C helpers. */
typedef struct IApiEngineBase IApiEngineBase;
#endif
#endif /* TEVRA_API_ENGINE_ABI_DEFINED */

KEST_STATIC_ASSERT(offsetof(ApiCallParams, name) == 0, "name at offset 0");
KEST_STATIC_ASSERT(offsetof(ApiCallParams, data) == 8, "data at offset 8");
KEST_STATIC_ASSERT(offsetof(ApiCallParams, reserved1) == 16, "reserved1 at offset 16");
KEST_STATIC_ASSERT(offsetof(ApiCallParams, result) == 24, "result at offset 24");
KEST_STATIC_ASSERT(offsetof(ApiCallParams, buffers) == 32, "buffers at offset 32");
KEST_STATIC_ASSERT(offsetof(ApiCallParams, reserved2) == 40, "reserved2 at offset 40");
KEST_STATIC_ASSERT(offsetof(ApiCallParams, bufferCount) == 48, "bufferCount at offset 48");
KEST_STATIC_ASSERT(sizeof(((ApiCallParams*)0)->bufferCount) == 4, "bufferCount is 32 bits wide");

#ifdef __cplusplus
namespace kest {
using ::ApiCallParams;
using ::IApiEngineBase;

/* Slot 2 of a debug engine from CreateDebugApiEngine, after slot 0 (the destructor) and slot 1 (CallApi):
 * GetNativeEngine, which answers the fake engine the debug engine forwards to, a tevra::rtc::IRtcEngineEx*
 * (the process-wide one); borrowed, never null. It is the `nativeEngine` the binding library's
 * CreateKestApiEngine was given, and TriggerEventWithFakeRtcEngine accepts it. The library's class is not
 * declared here, so this calls the slot itself: under the Itanium C++ ABI (GCC, Clang) the destructor takes
 * two vtable entries, slot 2 is entry 3, and it takes the engine as its only argument. `debugEngine` must
 * come from CreateDebugApiEngine. */
inline void* GetNativeEngine(IApiEngineBase* debugEngine) {
  typedef void* (*Slot)(IApiEngineBase*);
  enum { kGetNativeEngineEntry = 3 };
  const char* vtable = nullptr;
  __builtin_memcpy(&vtable, static_cast<const void*>(debugEngine), sizeof vtable);
  Slot slot = nullptr;
  __builtin_memcpy(&slot, vtable + kGetNativeEngineEntry * sizeof(Slot), sizeof slot);
  return slot(debugEngine);
}
}  // namespace kest

extern "C" {
#endif

/* A new debug API engine over the process-wide fake engine. Owned: destroy it through its virtual
 * destructor (slot 0). It makes its own API engine of the binding library, CreateKestApiEngine(the fake
 * engine), and forwards every CallApi there; slot 2 (kest::GetNativeEngine, C++ only) gives the fake
 * engine. Destroying it frees neither that API engine (a leak checker reports it: pass
 * share/kest/lsan.supp of the installed package to LeakSanitizer) nor the fake engine. CallApi on it
 * answers -7 for a null record or when the binding layer gave it no API engine.
 *
 * The fake engine answers every slot at once with fixed values and keeps every handler and observer
 * registered on it. Its setEventHandler and clearEventHandler (IRtcEngine slots 201 and 202, returning
 * bool) answer false although they did register or clear: a binding layer must not read that false as a
 * failure. */
KEST_API IApiEngineBase* CreateDebugApiEngine(void);

/* A new, separate fake engine (a tevra::rtc::FakeIRtcEngine, usable as tevra::rtc::IRtcEngineEx). Owned:
 * a C++ caller deletes it through its virtual destructor; the library keeps no pointer to it. Deleting it
 * frees its sub-objects, and its media recorder unless the recorder was ever obtained (obtainMediaRecorder);
 * media players and an obtained recorder are never freed, so that whoever holds them may go on using
 * them. */
KEST_API void* CreateFakeRtcEngine(void);

/* From now on, every call of API `name` that succeeds copies `length` bytes from `bytes` to the start of
 * the record's `result`, exactly that many (add the terminating NUL to the count to get a text). The copy
 * is not bounded: the caller must give every later call of `name` a result buffer of at least `length`
 * bytes. Replaces whatever was mocked for `name` before. `name` and `bytes` are borrowed (copied). A null
 * `name` is ignored; null `bytes` or a negative `length` record an empty result. */
KEST_API void MockApiResult(const char* name, const void* bytes, int32_t length);

/* From now on, every call of API `name` that succeeds reports `code` instead of its own code. Replaces
 * whatever was mocked for `name` before. A null `name` is ignored. */
KEST_API void MockApiReturnCode(const char* name, int32_t code);

/* Fires event `params->name` with JSON `params->data` on the fake engine behind a debug API engine from
 * CreateDebugApiEngine. Writes nothing into the record. 0 delivered, -1 unknown event of a known family,
 * -2 malformed JSON or a failing callback, -7 nothing registered (or a null engine), -10086 unknown prefix
 * (or a null record or name). */
KEST_API int32_t TriggerEventWithFakeApiEngine(IApiEngineBase* apiEngine, const ApiCallParams* params);

/* As TriggerEventWithFakeApiEngine, on a fake engine from CreateFakeRtcEngine (or any the caller holds). */
KEST_API int32_t TriggerEventWithFakeRtcEngine(void* engine, const ApiCallParams* params);

#ifdef __cplusplus
}
#endif

#endif /* KEST_DEBUGGER_H_ */
