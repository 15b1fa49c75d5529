// Screenshots of the web page for the README, in headless Chromium, on the
// CGA with both monitors showing the Mode 4 test card after a bit flip: a
// desktop at 1366x768, the same at 200% zoom (683x384) and a phone at
// 390x844 with touch (the whole page, on-screen keys shown).
//
//   node web/test/page_screenshots.js --site DIR --modules DIR --out docs/web
'use strict';

const fs = require('fs');
const path = require('path');

const driver = require('./page_driver.js');

const views = [
  { name: 'page-desktop', width: 1366, height: 768 },
  { name: 'page-zoomed', width: 683, height: 384 },
  { name: 'page-phone', width: 390, height: 844, phone: true, full: true },
];

async function main() {
  const options = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) options[argv[i].slice(2)] = argv[i + 1];
  fs.mkdirSync(options.out, { recursive: true });
  const session = await driver.openBrowser(options);
  try {
    for (const view of views) {
      const { page, errors } = await driver.openPage(session, {
        machine: 'cga', monitor: view.phone ? 'rgbi' : 'both', keys: 'Down*5 Enter f',
      }, view.phone ? driver.phone : { width: view.width, height: view.height });
      await page.waitForFunction(() => window.tavirPage.keys.length === 7 &&
                                 window.tavirPage.framesSinceKey > 2, { timeout: 20000 });
      const file = path.join(options.out, `${view.name}.png`);
      await page.screenshot({ path: file, fullPage: !!view.full });
      if (errors.length) throw new Error(errors.join('\n'));
      console.log(`page_screenshots: ${file}`);
      await page.close();
    }
  } finally {
    await session.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
