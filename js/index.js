// KestDebugger's harness for binding layers tested on Node.js.
export { DebugEngine, DeliveryMode, Harness, LogLevel, TriggerCode, loadHarness } from './src/harness.js';
export { findHarnessLibrary } from './src/locate.js';
