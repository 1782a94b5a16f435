// The plant dashboard: one tile per station that publishes under the topic prefix, and the
// panels finished today. The broker connection runs in a worker (feed.js), which hands over
// batches; they only update the model and mark what changed, and the DOM is written once per
// animation frame, so a plant publishing thousands of positions a second costs one small
// batch of text changes per frame.
'use strict';

(() => {
  const SETTINGS_KEY = 'kvn.dashboard';
  const PASSWORD_KEY = 'kvn.dashboard.password';
  const TODAY_KEY = 'kvn.dashboard.today';
  const MAX_EVENTS = 4;
  const POS_STALE_MS = 3000;
  // A tile's X/Y/Z are written at most ten times a second: the eye reads no more, and 100
  // stations at 20 Hz would otherwise relayout the page on every frame.
  const POS_SHOW_MS = 100;
  const MAX_SEEN_JOBS = 20000;

  const $ = (sel, root = document) => root.querySelector(sel);

  // ---- settings: the address's query wins over what this browser remembered ----

  function trimSlashes(s) {
    return String(s || '').trim().replace(/^\/+|\/+$/g, '');
  }

  function defaultUrl() {
    // Served by the broker itself: its WebSockets listener is the page's own host and port.
    if (location.protocol === 'http:' || location.protocol === 'https:')
      return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/';
    return 'ws://localhost:9001/';
  }

  function readSettings() {
    const q = new URLSearchParams(location.search);
    let stored = {};
    try { stored = JSON.parse(localStorage.getItem(SETTINGS_KEY) || '{}'); } catch (e) { stored = {}; }
    const pick = (name, fallback) => (q.has(name) ? q.get(name) : (stored[name] ?? fallback));
    return {
      url: pick('url', defaultUrl()),
      prefix: trimSlashes(pick('prefix', 'korvane')),
      user: pick('user', ''),
      password: sessionStorage.getItem(PASSWORD_KEY) || '',
    };
  }

  function saveSettings(s) {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ url: s.url, prefix: s.prefix, user: s.user }));
    if (s.password) sessionStorage.setItem(PASSWORD_KEY, s.password);
    else sessionStorage.removeItem(PASSWORD_KEY);
  }

  // ---- formatting ----

  const pad2 = (n) => String(n).padStart(2, '0');
  function localDate(d) {
    return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
  }
  function clockText(iso) {
    if (!iso) return '';
    const d = new Date(iso);
    if (Number.isNaN(d.getTime())) return '';
    return `${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
  }
  function durationText(sec) {
    if (sec == null || sec < 0) return '';
    const h = Math.floor(sec / 3600);
    const m = Math.floor((sec % 3600) / 60);
    const s = Math.floor(sec % 60);
    return h > 0 ? `${h}:${pad2(m)}:${pad2(s)} left` : `${m}:${pad2(s)} left`;
  }
  function entryField(e) {
    if (!e) return '';
    return e.field ? `field ${e.field}` : (e.fieldNo ? `field ${e.fieldNo}` : '');
  }

  // ---- model ----

  const stations = new Map(); // id -> station
  const dirty = new Set();
  const posDirty = new Set(); // stations whose newest X/Y/Z are not shown yet
  let settings = readSettings();
  let worker = null;
  let feed = null; // the feed run by the page itself when there is no worker
  let generation = 0; // of the settings connected with
  let brokerState = 'connecting';
  let brokerText = 'connecting…';
  let headerDirty = true;
  let todayDirty = true;
  let frameRequested = false;

  function newStation(id) {
    return {
      id,
      present: false, // a state was received (tiles show only then)
      online: false,
      state: null,
      stateAt: 0,
      pos: { x: null, y: null, z: null },
      posAt: 0,
      posStale: true,
      events: [],
      tile: null,
    };
  }

  function station(id) {
    let s = stations.get(id);
    if (!s) {
      s = newStation(id);
      stations.set(id, s);
    }
    return s;
  }

  function markDirty(s) {
    dirty.add(s);
    requestFrame();
  }

  function requestFrame() {
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(render);
  }

  // A batch from the feed: state and job messages in order, then the latest positions.
  function onBatch(batch) {
    for (const [kind, id, text, retained] of batch.messages) {
      if (kind === 'state') onState(id, text, retained);
      else onJob(id, text);
    }
    const now = performance.now();
    for (const id in batch.pos) {
      const p = batch.pos[id];
      const s = station(id);
      if (p[0] !== null) s.pos.x = p[0];
      if (p[1] !== null) s.pos.y = p[1];
      if (p[2] !== null) s.pos.z = p[2];
      s.posAt = now;
      s.posPending = true;
      if (s.ui) {
        posDirty.add(s);
        requestFrame();
      } else {
        markDirty(s); // its tile is made with the state
      }
    }
  }

  function onState(id, text, retained) {
    if (text === '') {
      // The retained state was cleared: the station left the plant.
      const s = stations.get(id);
      if (s) {
        if (s.tile) s.tile.remove();
        stations.delete(id);
        dirty.delete(s);
        posDirty.delete(s);
        headerDirty = true;
        requestFrame();
      }
      return;
    }
    let st;
    try { st = JSON.parse(text); } catch (e) { return; }
    if (!st || typeof st !== 'object') return;
    const s = station(id);
    s.present = true;
    s.online = st.station === 'online';
    if (s.online) s.state = st; // an offline notice keeps what was last known
    else if (!s.state) s.state = {};
    // A retained notice is old news of unknown age; a live one is now.
    if (s.online) s.offlineSince = null;
    else if (!s.offlineSince && !retained) s.offlineSince = new Date().toISOString();
    s.stateAt = Date.now();
    headerDirty = true;
    markDirty(s);
  }

  // ---- finished panels today, kept in this browser so that a reload keeps the count ----

  const todayKey = () => `${TODAY_KEY}/${settings.prefix}`;
  let today = loadToday();

  function loadToday() {
    const date = localDate(new Date());
    try {
      const t = JSON.parse(localStorage.getItem(todayKey()) || 'null');
      if (t && t.date === date) return { date, seen: new Set(t.seen), rows: new Map(t.rows) };
    } catch (e) { /* start afresh */ }
    return { date, seen: new Set(), rows: new Map() };
  }

  function saveToday() {
    try {
      localStorage.setItem(todayKey(), JSON.stringify({
        date: today.date, seen: [...today.seen].slice(-MAX_SEEN_JOBS), rows: [...today.rows],
      }));
    } catch (e) { /* storage full or off: the count lives until the page closes */ }
  }

  function rollDay() {
    const date = localDate(new Date());
    if (date === today.date) return;
    today = { date, seen: new Set(), rows: new Map() };
    todayDirty = true;
    saveToday();
  }

  function onJob(id, text) {
    let ev;
    try { ev = JSON.parse(text); } catch (e) { return; }
    if (!ev || typeof ev !== 'object') return;
    const s = station(id);
    s.events.unshift(ev);
    if (s.events.length > MAX_EVENTS) s.events.length = MAX_EVENTS;
    markDirty(s);
    if (ev.event !== 'ended' || ev.result !== 'finished' || !ev.end) return;
    const end = new Date(ev.end);
    if (Number.isNaN(end.getTime())) return;
    rollDay();
    if (localDate(end) !== today.date) return;
    // QoS 1 may deliver an event twice; the same entry's run is counted once.
    const key = [id, ev.row, ev.program, ev.start, ev.end].join('\u0001');
    if (today.seen.has(key)) return;
    today.seen.add(key);
    const rowKey = id + '\u0001' + (ev.program || '');
    const row = today.rows.get(rowKey) || { station: id, program: ev.program || '', count: 0, last: '' };
    row.count += 1;
    if (ev.end > row.last) row.last = ev.end;
    today.rows.set(rowKey, row);
    todayDirty = true;
    saveToday();
    requestFrame();
  }

  // ---- the DOM, written once per frame ----

  const tilesEl = $('#tiles');
  const template = $('#tile-template');

  function setText(el, v) {
    if (el._v !== v) {
      el._v = v;
      el.textContent = v;
    }
  }
  function setAttr(el, name, v) {
    if (el.getAttribute(name) !== v) el.setAttribute(name, v);
  }

  function makeTile(s) {
    const el = template.content.firstElementChild.cloneNode(true);
    el.dataset.station = s.id;
    const q = (c) => el.querySelector(c);
    const posText = (c) => {
      const b = q(c);
      const n = document.createTextNode('');
      b.appendChild(n);
      return n;
    };
    s.tile = el;
    s.ui = {
      name: q('.name'), online: q('.online'), run: q('.run'), link: q('.link'), homing: q('.homing'),
      entry: q('.entry'), program: q('.program'), field: q('.field'), line: q('.line'),
      progress: q('.progress'), fill: q('.fill'), percent: q('.percent'), remaining: q('.remaining'),
      pos: q('.pos'), x: posText('.pos-x'), y: posText('.pos-y'), z: posText('.pos-z'),
      alarms: q('.alarms'), events: q('.events'), seen: q('.seen'),
      alarmsKey: null, eventsKey: null,
    };
    setText(s.ui.name, s.id);
    // Stations in name order, so that a wall screen keeps its layout.
    let before = null;
    for (const other of tilesEl.children) {
      if (other.dataset.station.localeCompare(s.id, undefined, { numeric: true }) > 0) {
        before = other;
        break;
      }
    }
    tilesEl.insertBefore(el, before);
  }

  function renderTile(s) {
    if (!s.present) {
      // Positions or jobs before any state (a retained state follows at once): wait for it.
      return;
    }
    if (!s.tile) makeTile(s);
    const u = s.ui;
    const st = s.state || {};
    const online = s.online;
    const run = online ? (st.run || 'idle') : 'off line';
    s.tile.dataset.online = String(online);
    s.tile.dataset.run = run;
    setText(u.online, online ? 'on line' : 'off line');
    setText(u.run, run);
    setText(u.link, online ? `link ${st.link || '?'}` : '');
    setText(u.homing, online ? (st.homing || '') : '');

    const e = online ? st.entry : null;
    u.entry.hidden = !e;
    if (e) {
      setText(u.program, e.program || '');
      setText(u.field, entryField(e));
      setText(u.line, st.line != null ? `line ${st.line}` : '');
    }
    const pct = e && typeof st.percent === 'number' ? Math.max(0, Math.min(100, st.percent)) : null;
    u.progress.hidden = !e;
    if (e) {
      const w = pct == null ? '0' : String(pct / 100);
      if (u.fill._w !== w) {
        u.fill._w = w;
        u.fill.style.transform = `scaleX(${w})`;
      }
      setAttr(u.progress, 'aria-valuenow', pct == null ? '' : String(pct));
      setText(u.percent, pct == null ? '' : `${pct} %`);
      setText(u.remaining, online ? durationText(st.remaining) : '');
    }

    renderPos(s, performance.now());

    const machine = online ? (st.machineMessages || []) : [];
    const system = online ? (st.systemMessages || []) : [];
    const alarmsKey = machine.join('\u0001') + '\u0002' + system.join('\u0001');
    if (u.alarmsKey !== alarmsKey) {
      u.alarmsKey = alarmsKey;
      const items = [];
      for (const m of machine) items.push(li(m, 'alarm'));
      for (const m of system) items.push(li(m, 'sys'));
      u.alarms.replaceChildren(...items);
      s.tile.dataset.alarms = String(machine.length);
    }

    const eventsKey = s.events.map((ev) => `${ev.event}${ev.row}${ev.start}${ev.end}${ev.result}`).join('|');
    if (u.eventsKey !== eventsKey) {
      u.eventsKey = eventsKey;
      u.events.replaceChildren(...s.events.map(eventItem));
    }
    setText(u.seen, online ? `updated ${clockText(st.time) || clockText(new Date(s.stateAt).toISOString())}`
      : (s.offlineSince ? `off line since ${clockText(s.offlineSince)}` : 'off line'));
  }

  // Positions: shown once published, dimmed when they stop coming, written at most every
  // POS_SHOW_MS; a newer value waits in posWaiting for its turn. True while it waits.
  function renderPos(s, now) {
    const u = s.ui;
    if (!u || (s.pos.x === null && s.pos.y === null && s.pos.z === null)) return false;
    u.pos.hidden = false;
    const stale = !s.online || now - s.posAt > POS_STALE_MS;
    if (u.pos._stale !== stale) {
      u.pos._stale = stale;
      u.pos.classList.toggle('stale', stale);
    }
    if (!s.posPending) return false;
    if (now - (u.posShownAt ?? -Infinity) < POS_SHOW_MS) return true;
    s.posPending = false;
    u.posShownAt = now;
    if (u.x.data !== (s.pos.x ?? '')) u.x.data = s.pos.x ?? '';
    if (u.y.data !== (s.pos.y ?? '')) u.y.data = s.pos.y ?? '';
    if (u.z.data !== (s.pos.z ?? '')) u.z.data = s.pos.z ?? '';
    return false;
  }

  function li(text, cls) {
    const el = document.createElement('li');
    el.className = cls;
    el.textContent = text;
    return el;
  }

  function eventItem(ev) {
    const ended = ev.event === 'ended';
    const when = clockText(ended ? ev.end : ev.start);
    const what = ended ? (ev.result || 'ended') : 'started';
    let text = `${when} ${what} ${ev.program || ''} ${ev.field || ''}`.trim();
    if (ended && ev.result !== 'finished') {
      if (ev.line) text += ` at line ${ev.line}`;
      if (ev.detail) text += `: ${ev.detail}`;
    }
    const el = li(text, 'ev ' + (ended ? ev.result || 'ended' : 'started'));
    return el;
  }

  function renderHeader() {
    const b = $('#broker');
    b.dataset.state = brokerState;
    setText(b, brokerText);
    document.body.dataset.broker = brokerState;
    let shown = 0, on = 0, running = 0, alarms = 0;
    for (const s of stations.values()) {
      if (!s.present) continue;
      shown++;
      if (!s.online) continue;
      on++;
      if (s.state && s.state.run && s.state.run !== 'idle') running++;
      if (s.state && s.state.machineMessages && s.state.machineMessages.length) alarms++;
    }
    setText($('#summary'), shown ? `${shown} stations · ${on} on line · ${running} running · ${alarms} with alarms` : '');
    $('#empty').hidden = shown > 0;
    setText($('#empty-prefix'), settings.prefix || '#');
  }

  function renderToday() {
    setText($('#today-date'), today.date);
    const rows = [...today.rows.values()].sort((a, b) =>
      a.station.localeCompare(b.station, undefined, { numeric: true }) || a.program.localeCompare(b.program));
    const body = $('#today tbody');
    let total = 0;
    const trs = rows.map((r) => {
      total += r.count;
      const tr = document.createElement('tr');
      tr.dataset.station = r.station;
      tr.dataset.program = r.program;
      for (const [v, cls] of [[r.station, ''], [r.program, ''], [String(r.count), 'num count'], [clockText(r.last), 'num']]) {
        const td = document.createElement('td');
        if (cls) td.className = cls;
        td.textContent = v;
        tr.appendChild(td);
      }
      return tr;
    });
    body.replaceChildren(...trs);
    setText($('#today-total'), String(total));
  }

  function render() {
    frameRequested = false;
    const now = performance.now();
    for (const s of dirty) renderTile(s);
    dirty.clear();
    for (const s of posDirty) if (!s.ui || !renderPos(s, now)) posDirty.delete(s);
    if (posDirty.size) requestFrame();
    if (headerDirty) {
      headerDirty = false;
      renderHeader();
    }
    if (todayDirty) {
      todayDirty = false;
      renderToday();
    }
  }

  // Once a second: the clock, the day's roll-over, positions that went quiet.
  function tick() {
    const now = new Date();
    setText($('#clock'), `${pad2(now.getHours())}:${pad2(now.getMinutes())}:${pad2(now.getSeconds())}`);
    rollDay();
    const p = performance.now();
    for (const s of stations.values()) {
      if (s.tile && s.ui && !s.ui.pos.hidden && (p - s.posAt > POS_STALE_MS) !== s.ui.pos._stale) markDirty(s);
    }
    requestFrame();
  }

  // ---- the broker ----

  function setBroker(state, text) {
    brokerState = state;
    brokerText = text;
    headerDirty = true;
    requestFrame();
  }

  function onFeed(m) {
    if (m.generation !== undefined && m.generation !== generation) return; // from the previous settings
    if (m.batch) onBatch(m.batch);
    else if (m.status) {
      setBroker(m.status.state, m.status.text);
      if (m.status.state === 'error' && /not authori[sz]ed|bad user/i.test(m.status.text)) openSettings(true);
    }
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const el = document.createElement('script');
      el.src = src;
      el.onload = resolve;
      el.onerror = () => reject(new Error(`${src} is missing`));
      document.head.appendChild(el);
    });
  }

  async function connect() {
    for (const s of stations.values()) if (s.tile) s.tile.remove();
    stations.clear();
    dirty.clear();
    posDirty.clear();
    headerDirty = true;
    requestFrame();
    today = loadToday(); // of this prefix
    todayDirty = true;
    generation++;
    const message = { connect: { ...settings }, generation };
    if (!worker && !feed) {
      try {
        // The worker is made from the fetched texts: the broker's web server names no
        // content type, and a worker's importScripts insists on one.
        const texts = await Promise.all(['vendor/mqtt.min.js', 'feed.js'].map(async (u) => {
          const r = await fetch(u);
          if (!r.ok) throw new Error(`${u}: ${r.status}`);
          return r.text();
        }));
        worker = new Worker(URL.createObjectURL(new Blob([texts[0], '\n;\n', texts[1]], { type: 'text/javascript' })));
        worker.onmessage = (e) => onFeed(e.data);
        worker.onerror = (e) => {
          e.preventDefault();
          setBroker('error', `the broker connection failed to start: ${e.message}`);
        };
      } catch (e) {
        worker = null; // a page opened from a file, or no workers: the feed runs here
      }
    }
    if (worker) {
      worker.postMessage(message);
      return;
    }
    try {
      if (typeof kvnFeed === 'undefined') {
        await loadScript('vendor/mqtt.min.js');
        await loadScript('feed.js');
      }
      if (feed) feed.end();
      feed = kvnFeed(message.connect, onFeed);
    } catch (e) {
      setBroker('error', 'the MQTT library is missing (vendor/mqtt.min.js): build the dashboard first');
    }
  }

  // ---- settings form ----

  const form = $('#settings');
  const toggle = $('#settings-toggle');

  function openSettings(open) {
    const wasHidden = form.hidden;
    form.hidden = !open;
    toggle.setAttribute('aria-expanded', String(open));
    if (open && wasHidden) { // never over what is being typed
      form.url.value = settings.url;
      form.prefix.value = settings.prefix;
      form.user.value = settings.user;
      form.password.value = settings.password;
    }
  }

  toggle.addEventListener('click', () => openSettings(form.hidden));
  form.addEventListener('submit', (ev) => {
    ev.preventDefault();
    settings = {
      url: form.url.value.trim() || defaultUrl(),
      prefix: trimSlashes(form.prefix.value),
      user: form.user.value.trim(),
      password: form.password.value,
    };
    saveSettings(settings);
    openSettings(false);
    connect();
  });

  tick();
  setInterval(tick, 1000);
  connect();
})();
