'use strict';
// KestDebugger's harness for binding layers tested on Node.js, for require(). index.js serves import with
// this same module, so a process that does both has one harness per library either way.
const { DebugEngine, DeliveryMode, Harness, LogLevel, Rule, TriggerCode, loadHarness } = require('./src/harness.cjs');
const { findHarnessLibrary } = require('./src/locate.cjs');

module.exports = { DebugEngine, DeliveryMode, Harness, LogLevel, Rule, TriggerCode, findHarnessLibrary, loadHarness };
