// Opens the web page in the installed Chromium, headless, through
// puppeteer-core: a static server for the page's folder on a free port of
// the loopback address, the browser, and the page's console watched for
// errors. Shared by the web tests and the page's benchmark.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const contentTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.zip': 'application/zip',
  '.img': 'application/octet-stream', '.png': 'image/png',
};

// Serves the files of `dir` (nothing above it) on 127.0.0.1; resolves to
// { server, url }.
function serveFolder(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.resolve(root, '.' + (name.endsWith('/') ? name + 'index.html' : name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
      'Content-Length': fs.statSync(file).size,
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () =>
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// The installed browser: CHROMIUM, or Debian's chromium.
function findChromium() {
  const candidates = [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'];
  return candidates.find((file) => file && fs.existsSync(file)) || null;
}

// Starts the server and the browser. `modules` is the folder holding
// node_modules/puppeteer-core.
async function openBrowser({ site, modules, chromium }) {
  process.env.PUPPETEER_SKIP_DOWNLOAD = '1';
  const puppeteer = require(path.join(path.resolve(modules), 'node_modules', 'puppeteer-core'));
  const { server, url } = await serveFolder(site);
  const browser = await puppeteer.launch({
    executablePath: chromium || findChromium(),
    headless: true,
    // As root (CI) Chromium needs its sandbox off; no GPU on these machines.
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
           '--disable-background-networking', '--disable-component-update'],
  });
  return {
    browser,
    url,
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// A phone: 390x844 CSS pixels, three device pixels each, touch, no mouse.
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// A new tab on the page with `query`, its console errors and failed loads
// gathered in `errors`; resolves once the page has loaded (not yet its
// module). `viewport` is puppeteer's (width, height, deviceScaleFactor,
// isMobile, hasTouch); `before(page)` runs before the page is opened.
async function openPage(session, query, viewport = {}, before = null) {
  const page = await session.browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()} (${request.failure() ? request.failure().errorText : ''})`));
  page.on('response', (response) => {
    if (response.status() >= 400) errors.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  await page.setViewport({ width: 1280, height: 800, ...viewport });
  if (before) await before(page);
  await page.goto(session.url + 'index.html?' + new URLSearchParams(query).toString(),
                  { waitUntil: 'load' });
  return { page, errors };
}

// Downloads of `page` saved into `folder` (emptied first); next() resolves
// to the names of the files there once the next download has finished.
async function catchDownloads(page, folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const cdp = await page.createCDPSession();
  let finished = 0, waiting = null;
  cdp.on('Browser.downloadProgress', (event) => {
    if (event.state !== 'completed' && event.state !== 'canceled') return;
    finished++;
    if (waiting) waiting();
  });
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
  let taken = 0;
  return {
    async next() {
      while (finished === taken) await new Promise((resolve) => { waiting = resolve; });
      taken++;
      return fs.readdirSync(folder).filter((f) => !f.endsWith('.crdownload'));
    },
  };
}

module.exports = { serveFolder, findChromium, openBrowser, openPage, catchDownloads, phone };
