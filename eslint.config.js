'use strict';
// ESLint: the recommended rules, a few habits this code keeps, and its layout
// (@stylistic), set to what the code already does.
const js = require('@eslint/js');
const stylistic = require('@stylistic/eslint-plugin');
const globals = require('globals');

module.exports = [
  // Build output, generated maps and code, and the pinned Node.js lines.
  { ignores: ['build/', 'build-*/', 'corpus/', 'examples/', 'fuzz/corpus-run/', 'prebuilds/', 'test-artifacts/', 'tools/'] },
  js.configs.recommended,
  {
    files: ['**/*.js', '**/*.mjs'],
    languageOptions: { ecmaVersion: 2024, sourceType: 'commonjs', globals: globals.node },
    plugins: { '@stylistic': stylistic },
    rules: {
      strict: ['error', 'global'],
      'no-var': 'error',
      'prefer-const': 'error',
      eqeqeq: ['error', 'smart'],
      'no-new': 'error',
      'no-new-wrappers': 'error',
      'no-constructor-return': 'error',
      '@stylistic/indent': ['error', 2, { SwitchCase: 1, flatTernaryExpressions: true }],
      '@stylistic/max-len': ['error', { code: 130, ignoreStrings: true, ignoreTemplateLiterals: true, ignoreRegExpLiterals: true }],
      '@stylistic/quotes': ['error', 'single', { avoidEscape: true }],
      '@stylistic/semi': ['error', 'always'],
      '@stylistic/comma-dangle': ['error', 'always-multiline'],
      '@stylistic/arrow-parens': ['error', 'always'],
      '@stylistic/brace-style': ['error', '1tbs', { allowSingleLine: true }],
      '@stylistic/object-curly-spacing': ['error', 'always'],
      '@stylistic/comma-spacing': 'error',
      '@stylistic/key-spacing': 'error',
      '@stylistic/keyword-spacing': 'error',
      '@stylistic/space-before-blocks': 'error',
      '@stylistic/space-infix-ops': 'error',
      '@stylistic/no-trailing-spaces': 'error',
      '@stylistic/eol-last': 'error',
    },
  },
  { files: ['**/*.mjs'], languageOptions: { sourceType: 'module' } },
  // The view page's scripts, inlined one after another into one scope of the
  // page (lib/cli/view.js): each names what it takes from those before it in
  // a /* global */ comment, and what it defines is used by those after it.
  {
    files: ['lib/cli/view_page/*.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
    rules: { strict: 'off', 'no-unused-vars': ['error', { vars: 'local' }] },
  },
  // Functions that the browser tests and scripts run inside the page.
  { files: ['tests/browser/*.js', 'scripts/view-*.js'], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
];
