#!/usr/bin/env node
// Load on the dashboard page: N stations (default 100) publish their state on change and their
// X/Y/Z positions at 20 Hz (about 6,000 messages a second) through a local mosquitto; the page
// runs in headless chromium. Prints the update latency from publish to DOM (p50, p99, max),
// the frames the page drew and dropped, and the page's script time. Run by hand:
//
//   node tools/dashboard-bench.mjs [--stations 100] [--hz 20] [--seconds 20] [--warmup 5]
//
// The X text carries the publish time (seconds modulo 10,000, three decimals), so that the
// page's MutationObserver can tell the age of each X it shows. Needs tools/web-setup.sh.
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const opt = { stations: 100, hz: 20, seconds: 20, warmup: 5 };
for (let i = 2; i < process.argv.length; i += 2) {
  const k = process.argv[i].replace(/^--/, '');
  if (!(k in opt)) {
    console.error(`unknown option ${process.argv[i]}`);
    process.exit(2);
  }
  opt[k] = Number(process.argv[i + 1]);
}

const requireWeb = createRequire(path.join(root, 'web', 'package.json'));
const puppeteer = requireWeb('puppeteer-core');
const mqtt = requireWeb('mqtt');

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'kvn-dashboard-bench-'));
const page_dir = path.join(tmp, 'page');
execFileSync('cmake', [`-DSRC=${path.join(root, 'web')}`, `-DOUT=${page_dir}`, '-P', path.join(root, 'web', 'CopyDashboard.cmake')]);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}
async function waitPort(port) {
  for (let i = 0; i < 200; i++) {
    const ok = await new Promise((resolve) => {
      const c = net.connect(port, '127.0.0.1');
      c.once('connect', () => { c.destroy(); resolve(true); });
      c.once('error', () => resolve(false));
    });
    if (ok) return;
    await sleep(50);
  }
  throw new Error('mosquitto did not start');
}

const tcp = await freePort();
const ws = await freePort();
const conf = path.join(tmp, 'mosquitto.conf');
fs.writeFileSync(conf, [`user ${os.userInfo().username}`, 'persistence false', 'allow_anonymous true',
  `listener ${tcp} 127.0.0.1`, `listener ${ws} 127.0.0.1`, 'protocol websockets', `http_dir ${page_dir}`, ''].join('\n'));
const mosquitto = spawn(fs.existsSync('/usr/sbin/mosquitto') ? '/usr/sbin/mosquitto' : 'mosquitto', ['-c', conf], { stdio: 'ignore' });
let browser = null;
// Whatever happens, the broker and the browser end with us.
process.on('exit', () => {
  mosquitto.kill('SIGTERM');
  if (browser) browser.process()?.kill('SIGKILL');
  fs.rmSync(tmp, { recursive: true, force: true });
});
process.on('unhandledRejection', (e) => {
  console.error(e);
  process.exit(1);
});
await waitPort(tcp);
await waitPort(ws);

// ---- the stations ----
const stations = [];
let published = 0;
const stamp = () => ((Date.now() % 10_000_000) / 1000).toFixed(3);
for (let i = 1; i <= opt.stations; i++) {
  const topic = `korvane/m${String(i).padStart(3, '0')}`;
  const c = mqtt.connect(`mqtt://127.0.0.1:${tcp}`, {
    clientId: topic, will: { topic: `${topic}/state`, payload: '{"station":"offline"}', qos: 1, retain: true },
  });
  const st = {
    station: 'online', link: 'ethernet', run: 'running', line: 1, percent: 0, remaining: 600, homing: 'homed',
    entry: { row: 1, program: 'DOOR', field: 'S', fieldNo: 1 }, systemMessages: ['X Axis Homed'], machineMessages: [],
  };
  stations.push({ topic, c, st, n: 0 });
}
await Promise.all(stations.map((s) => new Promise((r) => (s.c.connected ? r() : s.c.once('connect', r)))));
for (const s of stations) s.c.publish(`${s.topic}/state`, JSON.stringify({ ...s.st, time: new Date().toISOString() }), { retain: true, qos: 1 });

let running = true;
function startPublishing() {
  const period = 1000 / opt.hz;
  stations.forEach((s, k) => {
    // Spread the stations over the period, as independent machines would be.
    setTimeout(() => {
      s.timer = setInterval(() => {
        if (!running) return;
        s.n++;
        s.c.publish(`${s.topic}/pos/401`, stamp(), { retain: true });
        s.c.publish(`${s.topic}/pos/402`, (1000 + (s.n % 500)).toFixed(2), { retain: true });
        s.c.publish(`${s.topic}/pos/403`, (-(s.n % 50)).toFixed(2), { retain: true });
        published += 3;
        // The state on change: the per cent moves about once a second.
        if (s.n % opt.hz === 0) {
          s.st.percent = (s.st.percent + 1) % 100;
          s.st.line += 7;
          s.st.remaining = Math.max(0, 600 - s.st.percent * 6);
          s.c.publish(`${s.topic}/state`, JSON.stringify({ ...s.st, time: new Date().toISOString() }), { retain: true, qos: 1 });
          published++;
        }
      }, period);
    }, (k * period) / stations.length);
  });
}

// ---- the page ----
browser = await puppeteer.launch({
  executablePath: execFileSync('sh', ['-c', 'command -v chromium']).toString().trim(),
  headless: true,
  userDataDir: path.join(tmp, 'profile'),
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const page = await browser.newPage();
await page.setViewport({ width: 1920, height: 1080 });
page.on('pageerror', (e) => console.error(`page: ${e.message}`));
page.on('console', (m) => console.error(`page console: ${m.text()}`));
await page.evaluateOnNewDocument(() => {
  const probe = { lat: [], frames: 0, dropped: 0, on: false, last: 0 };
  window.__probe = probe;
  const frame = (t) => {
    if (probe.on && probe.last) {
      probe.frames++;
      const missed = Math.round((t - probe.last) / (1000 / 60)) - 1;
      if (missed > 0) probe.dropped += missed;
    }
    probe.last = t;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver((records) => {
      if (!probe.on) return;
      const now = Date.now() % 10_000_000;
      for (const r of records) {
        const p = r.target.parentNode;
        if (!p || p.className !== 'pos-x') continue;
        const sent = Math.round(parseFloat(r.target.data) * 1000);
        probe.lat.push((now - sent + 10_000_000) % 10_000_000);
      }
    }).observe(document.getElementById('tiles'), { subtree: true, characterData: true });
  });
});
await page.goto(`http://127.0.0.1:${ws}/index.html?prefix=korvane`);
await page.waitForFunction((n) => document.querySelectorAll('.tile').length === n, { timeout: 30000 }, opt.stations);

startPublishing();
await sleep(opt.warmup * 1000);
const cpu = () => {
  // CPU seconds of the browser's processes (the renderer and its worker among them).
  const tick = 100;
  let total = 0;
  const byType = {};
  const pids = execFileSync('sh', ['-c', `pgrep -d ' ' -f -- "--user-data-dir=${path.join(tmp, 'profile')}" || true`]).toString().trim().split(/\s+/).filter(Boolean);
  for (const pid of pids) {
    try {
      const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      const sec = (Number(f[11]) + Number(f[12])) / tick;
      const type = (/--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8')) || [0, 'browser'])[1];
      byType[type] = (byType[type] || 0) + sec;
      total += sec;
    } catch { /* gone */ }
  }
  return { total, byType };
};
const m0 = await page.metrics();
const c0 = cpu();
const p0 = published;
const t0 = Date.now();
await page.evaluate(() => { window.__probe.on = true; });
await sleep(opt.seconds * 1000);
await page.evaluate(() => { window.__probe.on = false; });
const t1 = Date.now();
const p1 = published;
const c1 = cpu();
const m1 = await page.metrics();
// The window as it was: on a loaded machine the calls around it take their time.
const seconds = (t1 - t0) / 1000;
const probe = await page.evaluate(() => window.__probe);
running = false;

const lat = probe.lat.sort((a, b) => a - b);
const q = (f) => (lat.length ? lat[Math.min(lat.length - 1, Math.floor(f * lat.length))] : NaN);
const rate = (p1 - p0) / seconds;
console.log(`stations ${opt.stations}, positions at ${opt.hz} Hz: ${rate.toFixed(0)} messages/s published for ${seconds.toFixed(1)} s`);
console.log(`publish-to-DOM latency of X: p50 ${q(0.5)} ms, p99 ${q(0.99)} ms, max ${lat[lat.length - 1]} ms (${lat.length} updates shown)`);
console.log(`frames: ${probe.frames} drawn, ${probe.dropped} dropped (${(probe.frames / seconds).toFixed(1)} per second)`);
console.log(`page script time: ${(((m1.ScriptDuration - m0.ScriptDuration) / seconds) * 100).toFixed(1)} % of one core, ` +
  `layout ${(((m1.LayoutDuration - m0.LayoutDuration) / seconds) * 100).toFixed(1)} %, ` +
  `style ${(((m1.RecalcStyleDuration - m0.RecalcStyleDuration) / seconds) * 100).toFixed(1)} %, ` +
  `all tasks ${(((m1.TaskDuration - m0.TaskDuration) / seconds) * 100).toFixed(1)} %`);
const share = (a, b) => `${(((a - b) / seconds) * 100).toFixed(0)} %`;
console.log(`browser CPU: ${share(c1.total, c0.total)} of one core (` +
  Object.keys(c1.byType).map((t) => `${t} ${share(c1.byType[t], c0.byType[t] || 0)}`).join(', ') +
  `); machine load ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores`);
console.log(`target p99 < 250 ms: ${q(0.99) < 250 ? 'met' : 'NOT met'}`);

for (const s of stations) {
  clearInterval(s.timer);
  s.c.end(true);
}
await browser.close();
browser = null;
process.exit(0);
