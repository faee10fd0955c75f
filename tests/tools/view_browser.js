'use strict';
// Debian's chromium, headless, for the view page's test and scripts. Nothing
// is downloaded: the browser is the one scripts/setup installs.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const CHROMIUM = process.env.VORNIK_CHROMIUM || '/usr/bin/chromium';

// --no-sandbox: the browser's sandbox does not start as root, as in CI.
function launch() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: ['--no-sandbox'] });
}

// Runs a script's `work(browser, dir)` with the browser and a temporary
// folder, both gone afterwards; a failure sets the exit status.
async function runWithBrowser(prefix, work) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  try {
    const browser = await launch();
    try {
      await work(browser, dir);
    } finally {
      await browser.close();
    }
  } catch (err) {
    console.error(err);
    process.exitCode = 1;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

module.exports = { launch, runWithBrowser };
