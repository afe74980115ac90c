// KestDebugger's harness for binding layers tested on Node.js, for import: the module require() gets
// (index.cjs), so that a process that does both has one harness per library either way.
import harness from './index.cjs';

export const { DebugEngine, DeliveryMode, Harness, LogLevel, Rule, TriggerCode, findHarnessLibrary, loadHarness } =
  harness;
