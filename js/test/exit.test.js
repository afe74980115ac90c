// The process ends however it ends, also while a delivery on the library's delivery thread waits inside the
// package's callback for an event loop that no longer turns: each case is a child process, killed if it hangs.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Worker } from 'node:worker_threads';

import { DeliveryMode, loadHarness } from '../index.js';

const PACKAGE = pathToFileURL(path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'index.js')).href;
// Only detects a hang: a child that ends at all ends within a second or two.
const HANG_MS = 20000;
const JOINED = 'RtcEngineEventHandler_onJoinChannelSuccess';

// Mode 1 and an engine, with what the case does before the harness loads, and a helper that leaves the
// delivery thread waiting in the sink for this thread's event loop, with a second delivery queued behind it.
const childScript = ({ before = '', script }) => `
import { DeliveryMode, loadHarness } from ${JSON.stringify(PACKAGE)};
${before}
const JOINED = ${JSON.stringify(JOINED)};
const kest = loadHarness();
await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
const engine = kest.createEngine();
engine.call('RtcEngine_initialize');
const sleepHere = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
function deliveryWaitingInTheSink() {
  kest.onEvent(() => {});
  engine.trigger(JOINED);
  engine.trigger(JOINED, { delayMs: 60000 });
  // This thread does not yield meanwhile: long enough for the delivery thread to reach the sink.
  sleepHere(200);
}
${script}
`;

function runChild(script) {
  // Without the runner's own marker, which would make the child report to this runner.
  const { NODE_TEST_CONTEXT, ...env } = process.env;
  const child = spawn(process.execPath, ['--input-type=module', '--eval', script], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  let killed = false;
  const timer = setTimeout(() => {
    killed = true;
    child.kill('SIGKILL');
  }, HANG_MS);
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, killed, output });
    });
  });
}

const cases = [
  {
    name: 'process.exit() inside the listener whose delivery waits for it',
    // The delivery thread waits in the sink until the listener returns, which it never does. The timer
    // keeps the event loop turning until the delivery reaches it.
    script: `kest.onEvent(() => process.exit(3)); engine.trigger(JOINED); engine.trigger(JOINED);
             setTimeout(() => {}, 60000);`,
    code: 3,
  },
  {
    name: 'process.exit() while a delivery waits in the sink',
    script: `deliveryWaitingInTheSink(); process.exit(4);`,
    code: 4,
  },
  {
    name: 'an uncaught exception while a delivery waits in the sink',
    script: `deliveryWaitingInTheSink(); throw new Error('thrown while a delivery waits');`,
    code: 1,
    output: /Error: thrown while a delivery waits/,
  },
  {
    name: 'an exit hook added before the harness loaded closes and resets it',
    before: `process.on('exit', () => { engine.close(); kest.close(); kest.reset(); console.log('closed'); });`,
    script: `deliveryWaitingInTheSink(); process.exit(5);`,
    code: 5,
    output: /^closed$/m,
  },
  {
    name: 'a script that ends normally with deliveries pending keeps its exit code',
    script: `deliveryWaitingInTheSink(); process.exitCode = 6;`,
    code: 6,
  },
  // Node joins its worker threads at exit: one waiting in the library for the delivery must stop waiting.
  {
    name: 'process.exit() while a reset on a worker thread waits for that delivery',
    // The awaits let the reset reach its worker thread; the event loop does not turn.
    script: `deliveryWaitingInTheSink(); kest.reset(); for (let i = 0; i < 5; i++) await null;
             sleepHere(200); process.exit(7);`,
    code: 7,
  },
  {
    name: 'process.exit() while waitForDeliveries waits on a worker thread',
    script: `deliveryWaitingInTheSink(); kest.waitForDeliveries(60000); for (let i = 0; i < 5; i++) await null;
             sleepHere(200); process.exit(8);`,
    code: 8,
  },
  {
    name: 'process.exit() while an advance of the manual clock waits for its delivery on a worker thread',
    script: `await kest.setClock('manual'); kest.onEvent(() => {}); engine.trigger(JOINED, { delayMs: 1000 });
             kest.advance(1000); for (let i = 0; i < 5; i++) await null; sleepHere(200); process.exit(9);`,
    code: 9,
  },
];

// The children mostly wait: run them side by side.
describe('the process ends', { concurrency: true }, () => {
  for (const { name, code: expectedCode, output: expectedOutput, ...parts } of cases) {
    test(name, async () => {
      const { code, signal, killed, output } = await runChild(childScript(parts));
      assert.equal(killed, false, `the child hung and was killed; it wrote:\n${output}`);
      assert.deepEqual({ code, signal }, { code: expectedCode, signal: null }, output);
      if (expectedOutput !== undefined) assert.match(output, expectedOutput);
    });
  }
});

test("a worker thread's exit leaves the library working for the process", async () => {
  const kest = loadHarness();
  const script = `import { loadHarness } from ${JSON.stringify(PACKAGE)}; loadHarness();`;
  const worker = new Worker(new URL(`data:text/javascript,${encodeURIComponent(script)}`));
  await once(worker, 'exit');

  const engine = kest.createEngine();
  try {
    await kest.setDeliveryMode(DeliveryMode.ON_ENGINE_THREAD);
    engine.call('RtcEngine_initialize');
    const received = [];
    kest.onEvent(({ event }) => received.push(event));
    engine.trigger(JOINED);
    await kest.waitForDeliveries();
    assert.deepEqual(received, [JOINED]);
    // A library prepared for exit would no longer journal how its deliveries ended.
    const deliveries = kest.journal().entries.filter((entry) => entry.kind === 'delivery');
    assert.deepEqual(deliveries.map(({ outcome }) => outcome), ['delivered']);
  } finally {
    engine.close();
    await kest.reset();
  }
});
