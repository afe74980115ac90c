// What several test files share: a scratch folder whose node_modules holds this package, as a project that
// installed it has, and a type check of one of test/types' files from inside such a project. Kept out of
// test/, where `node --test` would run it as a test file.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after } from 'node:test';
import { fileURLToPath } from 'node:url';

export const PACKAGE_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

/** A new folder named `prefix...` with node_modules/kest-harness linked to this package, removed after the file's tests. */
export function scratchWithPackage(prefix) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  fs.mkdirSync(path.join(scratch, 'node_modules'));
  fs.symlinkSync(PACKAGE_DIR, path.join(scratch, 'node_modules', 'kest-harness'));
  after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  return scratch;
}

/** Type-checks test/types/`file` strictly, as a project of `scratch` (from scratchWithPackage) would. */
export function typeCheck(scratch, file) {
  const project = path.join(scratch, `types-${path.parse(file).name}`);
  fs.mkdirSync(project);
  fs.symlinkSync(path.join(scratch, 'node_modules'), path.join(project, 'node_modules'));
  fs.copyFileSync(path.join(PACKAGE_DIR, 'test', 'types', file), path.join(project, file));
  const compilerOptions = {
    module: 'node16', moduleResolution: 'node16', target: 'es2022', lib: ['es2022', 'esnext.disposable'],
    types: [], strict: true, noEmit: true,
  };
  fs.writeFileSync(path.join(project, 'tsconfig.json'), JSON.stringify({ compilerOptions, include: ['*.mts'] }));
  const tsc = path.join(PACKAGE_DIR, 'node_modules', 'typescript', 'bin', 'tsc');
  const run = spawnSync(process.execPath, [tsc, '-p', project], { cwd: project, encoding: 'utf8' });
  assert.equal(run.status, 0, `${run.stdout}${run.stderr}`);
}
