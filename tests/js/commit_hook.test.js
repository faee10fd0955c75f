'use strict';
// The commit-msg hook refuses a subject of more than 72 characters, or one
// that runs into the body; scripts/hooks/install points git at it in a
// checkout of the project, and does nothing and never fails elsewhere.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const HOOKS = path.join(__dirname, '..', '..', 'scripts', 'hooks');

function tmpDir(t) {
  const dir = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'vornik-hook-')));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// [what, the message, whether the hook takes it].
const MESSAGES = [
  ['a short subject and a body', 'Read files only inside the root\n\nWhy, with the figures.\n', true],
  ['a subject of 72 characters', `${'x'.repeat(72)}\n`, true],
  ['72 characters that are not all ASCII', `${'é'.repeat(72)}\n`, true],
  ['a subject of 73 characters', `${'x'.repeat(73)}\n\nBody.\n`, false],
  ['a subject that runs into the body', 'Read files only inside the root\nand more on the next line\n', false],
  ['a subject of 72 characters and CRLF line ends, as an editor on Windows saves them', `${'x'.repeat(72)}\r\n\r\nBody.\r\n`, true],
  ['a subject that runs into the body, with CRLF line ends', 'Read files only inside the root\r\nand more\r\n', false],
  ['comments and blank lines before the subject', '# Please enter the commit message\n\nFix it\n\n# a comment line of more than 72 characters, which git drops anyway, so it counts not\n', true],
];

test('the commit-msg hook takes a subject of at most 72 characters followed by a blank line, and refuses the rest', (t) => {
  const dir = tmpDir(t);
  for (const [what, message, takes] of MESSAGES) {
    const file = path.join(dir, 'COMMIT_EDITMSG');
    fs.writeFileSync(file, message);
    const r = spawnSync(process.execPath, [path.join(HOOKS, 'commit-msg'), file], { encoding: 'utf8' });
    assert.strictEqual(r.status, takes ? 0 : 1, `${what}: ${r.stderr}`);
    if (!takes) assert.match(r.stderr, /^commit-msg: the subject .*docs\/CONTRIBUTING\.md/s, what);
  }
});

function git(cwd, ...args) {
  return spawnSync('git', args, { cwd, encoding: 'utf8', env: { ...process.env, GIT_CEILING_DIRECTORIES: path.dirname(cwd) } });
}

test('scripts/hooks/install points a checkout of the project at scripts/hooks, and does nothing elsewhere', (t) => {
  if (spawnSync('git', ['--version']).status !== 0) return;
  // git looks for a repository no higher than `ceiling`.
  const install = (root, ceiling = path.dirname(root)) => spawnSync('bash', [path.join(root, 'scripts', 'hooks', 'install')], {
    encoding: 'utf8', env: { ...process.env, GIT_CEILING_DIRECTORIES: ceiling },
  });
  const copy = (root) => {
    fs.mkdirSync(path.join(root, 'scripts', 'hooks'), { recursive: true });
    for (const name of ['install', 'commit-msg']) fs.copyFileSync(path.join(HOOKS, name), path.join(root, 'scripts', 'hooks', name));
  };
  const checkout = tmpDir(t);
  git(checkout, 'init', '-q');
  copy(checkout);
  assert.strictEqual(install(checkout).status, 0);
  assert.strictEqual(git(checkout, 'config', '--get', 'core.hooksPath').stdout.trim(), 'scripts/hooks');

  const elsewhere = tmpDir(t);
  git(elsewhere, 'init', '-q');
  git(elsewhere, 'config', 'core.hooksPath', '.husky');
  copy(elsewhere);
  const kept = install(elsewhere);
  assert.strictEqual(kept.status, 0);
  assert.strictEqual(git(elsewhere, 'config', '--get', 'core.hooksPath').stdout.trim(), '.husky');
  assert.match(kept.stderr, /core\.hooksPath is \.husky/);

  // A package unpacked inside another repository, and a folder outside any.
  const outer = tmpDir(t);
  git(outer, 'init', '-q');
  const inner = path.join(outer, 'node_modules', 'vornik-sourcemap');
  copy(inner);
  assert.strictEqual(install(inner, path.dirname(outer)).status, 0);
  assert.strictEqual(git(outer, 'config', '--get', 'core.hooksPath').status, 1, 'the outer repository is left alone');
  const plain = tmpDir(t);
  copy(plain);
  const none = install(plain);
  assert.deepStrictEqual([none.status, none.stderr], [0, '']);
});
