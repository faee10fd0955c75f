'use strict';
// Debian's chromium, headless, for the view page's test and scripts. Nothing
// is downloaded: the browser is the one scripts/setup installs.
const { chromium } = require('playwright-core');

const CHROMIUM = process.env.VORNIK_CHROMIUM || '/usr/bin/chromium';

// --no-sandbox: the browser's sandbox does not start as root, as in CI.
function launch() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: ['--no-sandbox'] });
}

module.exports = { launch, CHROMIUM };
