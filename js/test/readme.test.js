// The README's JavaScript examples, run as the binding layer's own test file would be: from another folder,
// importing the package by name.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const PACKAGE_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const README = path.join(PACKAGE_DIR, '..', 'README.md');
const SECTION_HEADING = /^## From JavaScript/m;
const EXAMPLE_TESTS = 4;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kest-js-readme-'));
after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// Every js block of the section, in order: the first imports and sets up what the others use.
function readmeExample() {
  const readme = fs.readFileSync(README, 'utf8');
  const start = readme.search(SECTION_HEADING);
  assert.notEqual(start, -1, 'README has no JavaScript section');
  const section = readme.slice(start).split(/^## /m)[1];
  const blocks = [...section.matchAll(/```js\n([\s\S]*?)```/g)].map((block) => block[1]);
  assert.ok(blocks.length > 0, 'the JavaScript section has no js example');
  return blocks.join('\n');
}

test('the README examples pass as a test file of their own', () => {
  fs.mkdirSync(path.join(scratch, 'node_modules'));
  fs.symlinkSync(PACKAGE_DIR, path.join(scratch, 'node_modules', 'kest-harness'));
  const file = path.join(scratch, 'binding.test.mjs');
  fs.writeFileSync(file, readmeExample());

  // Without the runner's own marker, which would make the inner runner report to this one.
  const { NODE_TEST_CONTEXT, ...env } = process.env;
  const options = { cwd: scratch, env, encoding: 'utf8' };
  const run = spawnSync(process.execPath, ['--test', '--test-reporter=tap', file], options);
  const output = `${run.stdout}${run.stderr}`;
  assert.equal(run.status, 0, output);
  assert.match(output, new RegExp(`^# pass ${EXAMPLE_TESTS}$`, 'm'), output);
  assert.match(output, /^# fail 0$/m, output);
});
