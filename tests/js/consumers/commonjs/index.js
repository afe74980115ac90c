// A project as `npm init` makes it (CommonJS), requiring the package by name.
const { TriggerCode, loadHarness } = require('kest-harness');

const kest = loadHarness();
const engine = kest.createEngine();
const received = [];
kest.onEvent(({ data }) => received.push(data));
const call = engine.call('RtcEngine_initialize', { appId: 'commonjs' });
const code = engine.trigger('RtcEngineEventHandler_onUserJoined', { uid: 42 });
console.log(JSON.stringify({ call: call.code, delivered: code === TriggerCode.DELIVERED, received }));
engine.close();
kest.reset();
