// The web page's budgets, measured in headless Chromium (a benchmark, never
// a test): the page's files in all (and gzipped, as a server sends them),
// the time from loading the page to tavir's menu drawn, the time of a frame
// with both of the CGA's monitors (composite decoding included) over 600
// frames: as the page runs (a frame that scans the same as the one before
// keeps its pictures, so on a still screen it costs a scan and a
// comparison), and with every frame rendered and drawn afresh
// (redraw=every-frame), the whole cost; and the layout shift of a load at
// three window sizes. The CPU is made --cpu-slowdown times slower (Chromium's
// throttling, 4 by default) for the load and the frames.
//
//   node bench/web_budgets.js --site DIR --modules DIR [--loads N] [--frames N]
//                             [--cpu-slowdown N]
//
// DIR of --site is what scripts/build-web.sh wrote; --modules holds
// node_modules/puppeteer-core (the web tests install it into
// BUILD/web/node).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

const driver = require('../web/test/page_driver.js');

const zlib = require('zlib');

const budgets = { pageBytes: 2 * 1024 * 1024, loadMs: 1000, frameMs: 8, layoutShift: 0.1 };
const pageFiles = ['index.html', 'page.css', 'page.js', 'files.js', 'keys.js', 'tavir.js', 'tavir.wasm'];

function parseArguments(argv) {
  const options = { loads: '10', frames: '600', 'cpu-slowdown': '4' };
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

let slowdown = 1;

// A new tab on the page, its CPU made `slowdown` times slower.
async function openSlowPage(session, query, viewport, before) {
  const opened = await driver.openPage(session, query, viewport, async (page) => {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
    if (before) await before(page);
  });
  return opened;
}

function report(what, value, budget, unit) {
  const ratio = value / budget;
  console.log(`${what.padEnd(44)} ${value.toFixed(unit === 'bytes' ? 0 : unit ? 2 : 3).padStart(10)} ${unit}` +
              `  budget ${budget} ${unit}, ${(ratio * 100).toFixed(1)}% of it${ratio > 1 ? '  OVER' : ''}`);
}

async function measureFrames(session, frames, what, query) {
  const { page } = await openSlowPage(session, { machine: 'cga', monitor: 'both', ...query });
  await page.waitForFunction(() => window.tavirPage.framesDrawn > 0, { timeout: 20000 });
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
              `max ${Math.max(...result.times).toFixed(2)} ms, ` +
              `${result.times.filter((t) => t >= budgets.frameMs).length} at or over the budget ` +
              `(${end - start} drawn while measuring, ${endChanged - startChanged} with new pictures)`);
  await page.close();
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const site = options.site;
  // The figures are worth only as much as the machine is free.
  console.log(`machine: ${os.cpus().length} cores, load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  slowdown = Number(options['cpu-slowdown']);
  console.log(`CPU ${slowdown} times slower for the loads and the frames`);
  let bytes = 0, gzipped = 0;
  for (const file of pageFiles.filter((f) => fs.existsSync(path.join(site, f)))) {
    const contents = fs.readFileSync(path.join(site, file));
    bytes += contents.length;
    // The .gz build-web.sh wrote beside it, or the same made here.
    const gz = path.join(site, file + '.gz');
    gzipped += fs.existsSync(gz) ? fs.statSync(gz).size : zlib.gzipSync(contents, { level: 9 }).length;
  }
  const downloads = fs.readdirSync(site).filter((f) => !pageFiles.includes(f) && !f.endsWith('.gz'));
  report('page files (' + pageFiles.join(', ') + ')', bytes, budgets.pageBytes, 'bytes');
  console.log(`  gzipped, as a server sends them: ${gzipped} bytes`);
  for (const file of downloads) {
    console.log(`  download beside it: ${file}, ${fs.statSync(path.join(site, file)).size} bytes`);
  }

  const session = await driver.openBrowser({ site, modules: options.modules });
  try {
    // Load to menu: navigation start to the first frame drawn, which for
    // tavir is its menu at the first key wait. A fresh tab each time.
    const loads = [];
    for (let i = 0; i < Number(options.loads); ++i) {
      const { page, errors } = await openSlowPage(session, { machine: 'cga' });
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

    // Layout shift: from navigation to the first frames, where nothing may
    // move (the stage is sized from the window alone).
    for (const [name, viewport] of [['1366x768', { width: 1366, height: 768 }], ['683x384', { width: 683, height: 384 }],
                                    ['phone', driver.phone]]) {
      const { page } = await openSlowPage(session, { machine: 'cga', monitor: 'both' }, viewport, (p) =>
        p.evaluateOnNewDocument(() => {
          window.layoutShift = 0;
          new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.layoutShift += entry.value;
          }).observe({ type: 'layout-shift', buffered: true });
        }));
      await page.waitForFunction(() => window.tavirPage.framesDrawn > 10, { timeout: 20000 });
      report(`layout shift of a load, ${name}`, await page.evaluate(() => window.layoutShift),
             budgets.layoutShift, '');
      await page.close();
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
