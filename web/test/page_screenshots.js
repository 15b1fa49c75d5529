// Screenshots of the web page for the README, in headless Chromium: the
// desktop at 1280x800 and a phone-width screen (the whole page), on the CGA
// with both monitors, showing the Mode 4 test card after a bit flip.
//
//   node web/test/page_screenshots.js --site DIR --modules DIR --out docs/web
'use strict';

const fs = require('fs');
const path = require('path');

const driver = require('./page_driver.js');

async function main() {
  const options = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) options[argv[i].slice(2)] = argv[i + 1];
  fs.mkdirSync(options.out, { recursive: true });
  const session = await driver.openBrowser(options);
  try {
    for (const [name, width, height, full] of [['page-desktop', 1280, 800, false],
                                               ['page-phone', 390, 844, true]]) {
      const { page, errors } = await driver.openPage(session, { machine: 'cga', monitor: 'both' },
                                                     { width, height });
      await page.waitForFunction(() => window.tavirPage.framesDrawn > 0, { timeout: 20000 });
      await page.focus('#screens');
      for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      await page.keyboard.press('f');
      await page.waitForFunction(() => window.tavirPage.framesSinceKey > 2);
      const file = path.join(options.out, `${name}.png`);
      await page.screenshot({ path: file, fullPage: full });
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
