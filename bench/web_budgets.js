// The web page's budgets, measured in headless Chromium (a benchmark, never
// a test): the page's files in all, the time from loading the page to
// tavir's menu drawn, and the time of a frame with both of the CGA's
// monitors (composite decoding included) over 600 frames: as the page runs
// (a frame that scans the same as the one before keeps its pictures, so on a
// still screen it costs a scan and a comparison), and with every frame
// rendered and drawn afresh (redraw=every-frame), the whole cost.
//
//   node bench/web_budgets.js --site DIR --modules DIR [--loads N] [--frames N]
//
// DIR of --site is what scripts/build-web.sh wrote; --modules holds
// node_modules/puppeteer-core (the web tests install it into
// BUILD/web/node).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

const driver = require('../web/test/page_driver.js');

const budgets = { pageBytes: 2 * 1024 * 1024, loadMs: 1000, frameMs: 8 };
const pageFiles = ['index.html', 'page.css', 'page.js', 'files.js', 'keys.js', 'tavir.js', 'tavir.wasm'];

function parseArguments(argv) {
  const options = { loads: '10', frames: '600' };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i].startsWith('--')) options[argv[i].slice(2)] = argv[++i];
  }
  return options;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
};

function report(what, value, budget, unit) {
  const ratio = value / budget;
  console.log(`${what.padEnd(44)} ${value.toFixed(unit === 'bytes' ? 0 : 2).padStart(10)} ${unit}` +
              `  budget ${budget} ${unit}, ${(ratio * 100).toFixed(1)}% of it${ratio > 1 ? '  OVER' : ''}`);
}

async function measureFrames(session, frames, what, query) {
  const { page } = await driver.openPage(session, { machine: 'cga', monitor: 'both', ...query });
  await page.waitForFunction(() => window.tavirPage.framesDrawn > 0, { timeout: 20000 });
  await page.focus('#screens');
  for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.tavirPage.framesSinceKey > 0);
  const counts = () => page.evaluate(() => [window.tavirPage.framesDrawn, window.tavirPage.framesChanged]);
  const [start, startChanged] = await counts();
  await page.waitForFunction((n) => window.tavirPage.framesSinceKey >= n, { timeout: frames * 100 },
                             frames);
  const result = await page.evaluate((n) => ({
    times: window.tavirPage.frameMs.slice(-n),
    monitors: document.querySelectorAll('#screens canvas').length,
  }), frames);
  const [end, endChanged] = await counts();
  report(`frame, ${result.monitors} monitors, ${what}, median of ${result.times.length}`,
         median(result.times), budgets.frameMs, 'ms');
  console.log(`  frames: 90th percentile ${percentile(result.times, 0.9).toFixed(2)} ms, ` +
              `max ${Math.max(...result.times).toFixed(2)} ms (${end - start} drawn while measuring, ` +
              `${endChanged - startChanged} with new pictures)`);
  await page.close();
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const site = options.site;
  // The figures are worth only as much as the machine is free.
  console.log(`machine: ${os.cpus().length} cores, load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  let bytes = 0;
  for (const file of pageFiles) bytes += fs.statSync(path.join(site, file)).size;
  const downloads = fs.readdirSync(site).filter((f) => !pageFiles.includes(f));
  report('page files (' + pageFiles.join(', ') + ')', bytes, budgets.pageBytes, 'bytes');
  for (const file of downloads) {
    console.log(`  download beside it: ${file}, ${fs.statSync(path.join(site, file)).size} bytes`);
  }

  const session = await driver.openBrowser({ site, modules: options.modules });
  try {
    // Load to menu: navigation start to the first frame drawn, which for
    // tavir is its menu at the first key wait. A fresh tab each time.
    const loads = [];
    for (let i = 0; i < Number(options.loads); ++i) {
      const { page, errors } = await driver.openPage(session, { machine: 'cga' });
      await page.waitForFunction(() => window.tavirPage.firstFrameMs !== null, { timeout: 20000 });
      loads.push(await page.evaluate(() => window.tavirPage.firstFrameMs));
      if (errors.length) throw new Error(errors.join('\n'));
      await page.close();
    }
    report(`load to menu, median of ${loads.length} loads`, median(loads), budgets.loadMs, 'ms');
    console.log(`  loads: min ${Math.min(...loads).toFixed(1)} ms, max ${Math.max(...loads).toFixed(1)} ms`);

    // Frames: the Mode 4 test card on the RGBI and the composite monitor.
    for (const [what, extra] of [['still screen', {}], ['every frame drawn', { redraw: 'every-frame' }]]) {
      await measureFrames(session, Number(options.frames), what, extra);
    }
  } finally {
    await session.close();
  }
  console.log(`machine: load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')} at the end`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
