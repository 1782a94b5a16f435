// The dashboard page in headless chromium, served by a real mosquitto (WebSockets listener
// with http_dir, users and access rules as in packaging/mosquitto), fed by a real korvane on
// its in-process virtual controller and by two scripted stations.
//
//   node dashboard.test.mjs --korvane BIN --page DIR --demo DIR --web DIR [--shots DIR]
//
// Exits 0 when every check passed, 1 otherwise; the dashboard-test.sh wrapper exits 77 (skip)
// when node or chromium is not installed.
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith('--') ? [...acc, [a.slice(2), all[i + 1]]] : acc), []));
for (const need of ['korvane', 'page', 'demo', 'web'])
  if (!args[need]) fail(`--${need} is missing`);

const requireWeb = createRequire(path.join(path.resolve(args.web), 'package.json'));
let puppeteer, mqtt;
try {
  puppeteer = requireWeb('puppeteer-core');
  mqtt = requireWeb('mqtt');
} catch (e) {
  fail(`the pinned npm packages are not installed in ${args.web}: run tools/web-setup.sh (${e.message})`);
}
if (!fs.existsSync(path.join(args.page, 'vendor', 'mqtt.min.js')))
  fail(`${args.page}/vendor/mqtt.min.js is missing: build the "dashboard" target after tools/web-setup.sh`);

const PREFIX = 'korvane';
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'kvn-dashboard-'));
const children = [];
const clients = [];
let browser = null;
let passed = 0;
let failed = 0;

function fail(why) {
  console.error(`dashboard test: ${why}`);
  process.exit(1);
}

function check(name, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function waitPort(port, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const ok = await new Promise((resolve) => {
      const c = net.connect(port, '127.0.0.1');
      c.once('connect', () => { c.destroy(); resolve(true); });
      c.once('error', () => resolve(false));
    });
    if (ok) return true;
    await sleep(50);
  }
  return false;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function mosquittoBinary() {
  for (const d of [...(process.env.PATH || '').split(':'), '/usr/sbin', '/usr/local/sbin', '/sbin']) {
    const f = path.join(d, 'mosquitto');
    try { fs.accessSync(f, fs.constants.X_OK); return f; } catch { /* next */ }
  }
  fail('mosquitto is not installed (Debian package "mosquitto")');
}

function chromiumBinary() {
  for (const d of (process.env.PATH || '').split(':')) {
    const f = path.join(d, 'chromium');
    try { fs.accessSync(f, fs.constants.X_OK); return f; } catch { /* next */ }
  }
  fail('chromium is not installed');
}

// The broker as the example configuration sets it up, on free loopback ports.
async function startBroker() {
  const users = { k1: 'k1-secret', s1: 's1-secret', s2: 's2-secret', dashboard: 'look-only' };
  const pw = path.join(tmp, 'passwd');
  fs.writeFileSync(pw, Object.entries(users).map(([u, p]) => `${u}:${p}\n`).join(''), { mode: 0o600 });
  execFileSync('mosquitto_passwd', ['-U', pw]);
  const acl = path.join(tmp, 'acl');
  fs.writeFileSync(acl, ['k1', 's1', 's2'].map((u) => `user ${u}\ntopic write ${PREFIX}/${u}/#\n\n`).join('') +
    `user dashboard\ntopic read ${PREFIX}/#\n`);
  const tcp = await freePort();
  const ws = await freePort();
  const conf = path.join(tmp, 'mosquitto.conf');
  fs.writeFileSync(conf, [
    `user ${os.userInfo().username}`, // as root it would switch to "mosquitto", who cannot read tmp
    'persistence false',
    `log_dest file ${path.join(tmp, 'broker.log')}`,
    'per_listener_settings false',
    'allow_anonymous false',
    `password_file ${pw}`,
    `acl_file ${acl}`,
    `listener ${tcp} 127.0.0.1`,
    'protocol mqtt',
    `listener ${ws} 127.0.0.1`,
    'protocol websockets',
    `http_dir ${path.resolve(args.page)}`,
    '',
  ].join('\n'));
  const p = spawn(mosquittoBinary(), ['-c', conf], { stdio: 'ignore' });
  children.push(p);
  if (!(await waitPort(tcp, 10000)) || !(await waitPort(ws, 10000))) fail('mosquitto did not start');
  return { tcp, ws, users };
}

// A real station: korvane on a copy of the demo home with its virtual controller.
function startKorvane(broker) {
  const home = path.join(tmp, 'home');
  fs.cpSync(args.demo, home, { recursive: true });
  const pwFile = path.join(tmp, 'k1.password');
  fs.writeFileSync(pwFile, `${broker.users.k1}\n`, { mode: 0o600 });
  fs.appendFileSync(path.join(home, 'KVN.INI'),
    `\n[PositionShare]\nBroker=127.0.0.1:${broker.tcp}\nTopic=${PREFIX}/k1\nUsername=k1\nPasswordFile=${pwFile}\n`);
  const log = fs.openSync(path.join(tmp, 'korvane.log'), 'w');
  const p = spawn(args.korvane, ['--home', home, '--no-about'], {
    stdio: ['ignore', log, log],
    env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
  });
  children.push(p);
  return p;
}

// A scripted station: the same topics and payloads as korvane publishes.
function scriptedStation(broker, name) {
  const topic = `${PREFIX}/${name}`;
  const c = mqtt.connect(`mqtt://127.0.0.1:${broker.tcp}`, {
    clientId: topic, username: name, password: broker.users[name], reconnectPeriod: 500,
    will: { topic: `${topic}/state`, payload: '{"station":"offline"}', qos: 1, retain: true },
  });
  clients.push(c);
  const state = {
    station: 'online', link: 'ethernet', run: 'idle', entry: null, line: null, percent: null, remaining: null,
    homing: 'homed', systemMessages: ['X Axis Homed'], machineMessages: [],
  };
  const api = {
    client: c,
    topic,
    ready: new Promise((resolve) => c.once('connect', resolve)),
    state(change) {
      Object.assign(state, change);
      return c.publishAsync(`${topic}/state`, JSON.stringify({ ...state, time: new Date().toISOString() }), { retain: true, qos: 1 });
    },
    job(ev) { return c.publishAsync(`${topic}/jobs`, JSON.stringify(ev), { qos: 1 }); },
    pos(x, y, z) {
      return Promise.all([[401, x], [402, y], [403, z]].map(([i, v]) => c.publishAsync(`${topic}/pos/${i}`, v, { retain: true })));
    },
  };
  return api;
}

const tile = (name) => `.tile[data-station="${name}"]`;

async function textOf(page, sel) {
  return page.$eval(sel, (el) => el.textContent).catch(() => null);
}

async function waitFor(page, fn, arg, ms = 15000) {
  try {
    await page.waitForFunction(fn, { timeout: ms, polling: 'mutation' }, arg);
    return true;
  } catch {
    return false;
  }
}

async function main() {
  const started = Date.now();
  const broker = await startBroker();
  const korvane = startKorvane(broker);
  const s1 = scriptedStation(broker, 's1');
  const s2 = scriptedStation(broker, 's2');
  await Promise.all([s1.ready, s2.ready]);
  const entry = { row: 1, program: 'DOOR', field: 'S', fieldNo: 1 };
  await s1.state({ run: 'running', entry, line: 12, percent: 10, remaining: 95 });
  await s1.pos('0150.00', '0300.50', '-025.00');
  await s2.state({ systemMessages: ['X Axis Homed', 'Y Axis Homed'], machineMessages: ['Vacuum Low'] });

  browser = await puppeteer.launch({
    executablePath: chromiumBinary(),
    headless: true,
    userDataDir: path.join(tmp, 'profile'),
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const page = await browser.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  await page.setViewport({ width: 1600, height: 1000 });
  // The broker serves the page; without the password the broker refuses and the form opens.
  await page.goto(`http://127.0.0.1:${broker.ws}/index.html?prefix=${PREFIX}&user=dashboard`);
  check('the page asks for the password when the broker refuses it',
    await waitFor(page, () => !document.querySelector('#settings').hidden));
  await page.$eval('#settings input[name=password]', (el, v) => { el.value = v; }, broker.users.dashboard);
  await page.click('#settings button[type=submit]');

  check('tiles appear for the scripted stations',
    await waitFor(page, () => ['s1', 's2'].every((n) => document.querySelector(`.tile[data-station="${n}"]`))));
  check('the real station comes on line with its virtual link',
    await waitFor(page, (sel) => {
      const t = document.querySelector(sel);
      return t && t.dataset.online === 'true' && t.querySelector('.link').textContent === 'link virtual';
    }, tile('k1'), 30000), await textOf(page, `${tile('k1')} .link`) ?? 'no tile');

  check('the running entry shows program, field and line',
    (await textOf(page, `${tile('s1')} .program`)) === 'DOOR' &&
    (await textOf(page, `${tile('s1')} .field`)) === 'field S' &&
    (await textOf(page, `${tile('s1')} .line`)) === 'line 12');
  check('positions show', (await textOf(page, `${tile('s1')} .pos-y`)) === '0300.50');
  check('a lit machine message shows as an alarm', (await textOf(page, `${tile('s2')} .alarms .alarm`)) === 'Vacuum Low');

  const before = await textOf(page, `${tile('s1')} .percent`);
  for (let p = 20; p <= 60; p += 10) {
    await s1.state({ percent: p, line: 12 + p, remaining: 100 - p });
    await sleep(150);
  }
  check('the running entry\'s per cent moves', before === '10 %' &&
    await waitFor(page, (sel) => document.querySelector(sel)?.textContent === '60 %', `${tile('s1')} .percent`),
  `${before} -> ${await textOf(page, `${tile('s1')} .percent`)}`);
  check('the remaining time shows', (await textOf(page, `${tile('s1')} .remaining`)) === '0:40 left');

  // A station killed without a goodbye: the broker's last will turns its tile off line.
  korvane.kill('SIGKILL');
  const killedAt = Date.now();
  const off = await waitFor(page, (sel) => document.querySelector(sel)?.dataset.online === 'false', tile('k1'), 5000);
  const offMs = Date.now() - killedAt;
  check('a station killed with -9 shows off line within 2 s', off && offMs <= 2000, `${offMs} ms`);

  // A finished job counts in today's table, once even when delivered twice.
  const now = new Date();
  const job = { row: 2, program: 'SHELF', field: 'S', fieldNo: 1, start: new Date(now - 60000).toISOString().replace(/\.\d+Z$/, 'Z') };
  await s2.job({ event: 'started', ...job, end: null, result: 'running' });
  const ended = { event: 'ended', ...job, end: now.toISOString().replace(/\.\d+Z$/, 'Z'), result: 'finished' };
  await s2.job(ended);
  await s2.job(ended);
  await s2.job({ event: 'ended', ...job, row: 3, program: 'BACK', end: ended.end, result: 'stopped', line: 40, detail: 'stopped by the operator' });
  const rowSel = '#today tbody tr[data-station="s2"][data-program="SHELF"] .count';
  // The stopped entry came last: once it shows, the duplicate has been handled.
  check('the last job events show on the tile',
    await waitFor(page, (sel) => document.querySelector(sel)?.textContent.includes('stopped BACK S at line 40'),
      `${tile('s2')} .events li:first-child`),
    await textOf(page, `${tile('s2')} .events li:first-child`));
  check('a finished job counts in today\'s table, once',
    (await textOf(page, rowSel)) === '1' && (await textOf(page, '#today-total')) === '1',
    `count ${await textOf(page, rowSel)}, total ${await textOf(page, '#today-total')}`);

  // Access rules: a station cannot write under another's prefix, the dashboard user cannot
  // write at all. A station's own message sent after them arrives after them.
  await s2.client.publishAsync(`${PREFIX}/s1/state`, '{"station":"offline"}', { retain: true, qos: 1 });
  const dash = mqtt.connect(`mqtt://127.0.0.1:${broker.tcp}`, { username: 'dashboard', password: broker.users.dashboard });
  clients.push(dash);
  await new Promise((r) => dash.once('connect', r));
  await dash.publishAsync(`${PREFIX}/intruder/state`, '{"station":"online","run":"idle"}', { retain: true, qos: 1 });
  await s1.state({ percent: 70 });
  await waitFor(page, (sel) => document.querySelector(sel)?.textContent === '70 %', `${tile('s1')} .percent`);
  await s2.state({ machineMessages: [] });
  await waitFor(page, (sel) => !document.querySelector(sel), `${tile('s2')} .alarms .alarm`);
  check('stations write only under their own prefix and the dashboard reads only',
    (await page.$eval(tile('s1'), (el) => el.dataset.online)) === 'true' && !(await page.$(tile('intruder'))));

  // A station whose retained state is cleared leaves the page.
  await s2.client.publishAsync(`${s2.topic}/state`, '', { retain: true, qos: 1 });
  check('a cleared station disappears', await waitFor(page, (sel) => !document.querySelector(sel), tile('s2')));

  // A reload (a wall screen's nightly one) keeps the day's count and the tab's password.
  await s2.state({ machineMessages: ['Vacuum Low'] });
  await page.reload();
  check('a reload keeps today\'s count and connects again',
    await waitFor(page, (sel) => document.querySelector(sel) && document.querySelector('#today-total').textContent === '1',
      tile('s2')));
  check('the page raised no script error', pageErrors.length === 0, pageErrors.join('; '));

  if (args.shots) {
    fs.mkdirSync(args.shots, { recursive: true });
    await page.setViewport({ width: 1920, height: 1080 });
    await sleep(300);
    await page.screenshot({ path: path.join(args.shots, 'dashboard-wall.png') });
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true }); // reloads
    await waitFor(page, (sel) => document.querySelector(sel), tile('s2'));
    await sleep(300);
    await page.screenshot({ path: path.join(args.shots, 'dashboard-phone.png'), fullPage: true });
  }
  console.log(`dashboard test took ${((Date.now() - started) / 1000).toFixed(1)} s`);
}

async function cleanUp() {
  for (const c of clients) c.end(true);
  if (browser) await browser.close().catch(() => {});
  for (const p of children) if (p.exitCode === null && p.signalCode === null) p.kill('SIGTERM');
  if (failed && process.env.KVN_KEEP_TMP !== '1') {
    for (const f of ['broker.log', 'korvane.log']) {
      const file = path.join(tmp, f);
      if (fs.existsSync(file)) console.log(`--- ${f}\n${fs.readFileSync(file, 'utf8').slice(-3000)}`);
    }
  }
  if (process.env.KVN_KEEP_TMP !== '1') fs.rmSync(tmp, { recursive: true, force: true });
}

try {
  await main();
} catch (e) {
  failed++;
  console.log(`FAIL ${e.stack || e}`);
}
await cleanUp();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
