// The native program, for what the page must match: its console text and its frames.
'use strict';

const {execFileSync, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const program = process.env.INTRO || path.resolve(__dirname, '../../build/release/intro');

// What `intro ARGS` writes to standard output (the console text goes there), and its exit code.
function run(args) {
  const result = spawnSync(program, args, {encoding: 'utf8'});
  if (result.error) throw result.error;
  return {stdout: result.stdout, code: result.status};
}

// Frame `number` of `intro --headless --seed 1 --keys KEYS` as a PNG file's bytes.
function framePng(keys, number) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'intro-frame-'));
  try {
    execFileSync(program, ['--headless', '--seed', '1', '--keys', keys, '--png', dir,
                           '--frames', String(number)], {stdio: 'ignore'});
    return fs.readFileSync(path.join(dir, `frame-${String(number).padStart(6, '0')}.png`));
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

module.exports = {program, run, framePng};
