// The package from the two kinds of project that use it: a CommonJS one (what `npm init` makes), which
// requires it, and an ES module one, which imports it. Each is a copy of a small project under
// tests/js/consumers with the package linked into its node_modules, run and type-checked as its own.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const PACKAGE_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const CONSUMERS = path.join(PACKAGE_DIR, '..', 'tests', 'js', 'consumers');
const TSC = path.join(PACKAGE_DIR, 'node_modules', 'typescript', 'bin', 'tsc');

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kest-js-consumers-'));
after(() => fs.rmSync(scratch, { recursive: true, force: true }));

function consumer(kind, copy = kind) {
  const dir = path.join(scratch, copy);
  fs.cpSync(path.join(CONSUMERS, kind), dir, { recursive: true });
  fs.mkdirSync(path.join(dir, 'node_modules'));
  fs.symlinkSync(PACKAGE_DIR, path.join(dir, 'node_modules', 'kest-harness'));
  return dir;
}

function run(file, args, cwd) {
  // Without the runner's own marker, which would make a child runner report to this one.
  const { NODE_TEST_CONTEXT, ...env } = process.env;
  const result = spawnSync(process.execPath, [file, ...args], { cwd, env, encoding: 'utf8' });
  assert.equal(result.status, 0, `${result.stdout}${result.stderr}`);
  return result;
}

for (const kind of ['commonjs', 'module']) {
  test(`a ${kind} project runs the package by name, and its declarations type-check`, () => {
    const dir = consumer(kind);
    const { stdout, stderr } = run('index.js', [], dir);
    assert.doesNotMatch(stderr, /KEST_ANOTHER_KOFFI/);
    const printed = JSON.parse(stdout);
    assert.deepEqual(printed.received, [{ uid: 42, elapsed: 1 }]);
    assert.equal(printed.call, 0);
    assert.equal(printed.delivered, true);
    if (kind === 'module') assert.equal(printed.sameHarness, true);
    run(TSC, ['-p', dir], dir);
  });
}

test('a project with a koffi of its own, beside a linked package, is warned that they are two', () => {
  const dir = consumer('commonjs', 'own-koffi');
  const koffi = path.join(dir, 'node_modules', 'koffi');
  fs.mkdirSync(koffi);
  fs.writeFileSync(path.join(koffi, 'package.json'), '{"name":"koffi","main":"index.js"}\n');
  fs.writeFileSync(path.join(koffi, 'index.js'), '');
  const { stderr } = run('index.js', [], dir);
  assert.match(stderr, /\[KEST_ANOTHER_KOFFI\] Warning: this project's koffi .* is another copy than kest-harness's/);
  assert.match(stderr, /--install-links/);
});
