// The JavaScript examples of the README, of the documents under docs/ and of the package's own README, run as
// the binding layer's own test files would be: from another folder, importing the package by name. The js
// blocks of one document make one test file, in order: the first imports and sets up what the others use.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { PACKAGE_DIR, scratchWithPackage } from '../test_support/projects.js';

const REPOSITORY = path.join(PACKAGE_DIR, '..');
const DOCS = path.join(REPOSITORY, 'docs');

const scratch = scratchWithPackage('kest-js-readme-');

function documents() {
  const docs = fs.existsSync(DOCS) ? fs.readdirSync(DOCS, { recursive: true }) : [];
  const markdown = docs.filter((file) => file.endsWith('.md')).sort().map((file) => path.join('docs', file));
  return ['README.md', path.join('js', 'README.md'), ...markdown];
}

function jsBlocks(file) {
  const text = fs.readFileSync(path.join(REPOSITORY, file), 'utf8');
  return [...text.matchAll(/^```js\n([\s\S]*?)^```$/gm)].map((block) => block[1]);
}

const withExamples = documents().filter((file) => jsBlocks(file).length > 0);

test('the README and docs/javascript.md have JavaScript examples', () => {
  assert.ok(withExamples.includes('README.md'));
  assert.ok(withExamples.includes(path.join('js', 'README.md')));
  assert.ok(withExamples.includes(path.join('docs', 'javascript.md')));
});

for (const file of withExamples) {
  test(`the js blocks of ${file} pass as a test file of their own`, () => {
    const source = jsBlocks(file).join('\n');
    // Every test the blocks declare must run and pass.
    const declared = source.match(/^test\(/gm)?.length ?? 0;
    assert.ok(declared > 0, `${file}: its js blocks declare no test`);
    const testFile = path.join(scratch, `${file.replaceAll(path.sep, '_')}.test.mjs`);
    fs.writeFileSync(testFile, source);

    // Without the runner's own marker, which would make the inner runner report to this one, and without the
    // snapshot settings: the scratch folder is new on every run, so every snapshot an example takes is a new
    // one, which CI would refuse to write.
    const { NODE_TEST_CONTEXT, CI, KEST_UPDATE_SNAPSHOTS, ...env } = process.env;
    const options = { cwd: scratch, env, encoding: 'utf8' };
    const run = spawnSync(process.execPath, ['--test', '--test-reporter=tap', testFile], options);
    const output = `${run.stdout}${run.stderr}`;
    assert.equal(run.status, 0, output);
    assert.match(output, new RegExp(`^# pass ${declared}$`, 'm'), output);
    assert.match(output, /^# fail 0$/m, output);
  });
}
