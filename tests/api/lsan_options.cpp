// Test discovery runs the programs without the test environment, yet the process-wide fake engine is
// built at start-up and holds a recorder that is never freed by design. The leak checker asks for these
// options by name; other builds never call this.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "suppressions=" KEST_LSAN_SUPPRESSIONS;
}
