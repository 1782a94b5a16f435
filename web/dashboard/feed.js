// The broker side of the dashboard: the MQTT connection, in a worker of its own so that
// thousands of position messages a second never hold the page's drawing. It keeps only the
// latest X/Y/Z of each station and hands the page a batch at most every FLUSH_MS: positions,
// then the state and job messages in the order they came. Without workers (a page opened
// from a file) the page runs the same function itself.
'use strict';

const FLUSH_MS = 16;

// settings: {url, prefix, user, password}; post(message) receives
//   {status: {state: 'connecting'|'connected'|'offline'|'error', text}}
//   {batch: {messages: [[kind ('state'|'jobs'), station, text, retained]], pos: {station: [x, y, z]}}}
function kvnFeed(settings, post) {
  const decoder = new TextDecoder();
  const topics = new Map(); // topic -> {id, kind, axis} or null
  const head = settings.prefix ? settings.prefix + '/' : '';
  let messages = [];
  let pos = new Map();
  let timer = 0;

  function parseTopic(topic) {
    let t = topics.get(topic);
    if (t !== undefined) return t;
    t = null;
    if (topic.startsWith(head)) {
      const rest = topic.slice(head.length);
      let m;
      if (rest.endsWith('/state')) t = { id: rest.slice(0, -6), kind: 'state' };
      else if (rest.endsWith('/jobs')) t = { id: rest.slice(0, -5), kind: 'jobs' };
      else if ((m = /^(.+)\/pos\/(40[123])$/.exec(rest))) t = { id: m[1], kind: 'pos', axis: Number(m[2]) - 401 };
      if (t && !t.id) t = null;
    }
    if (topics.size > 10000) topics.clear();
    topics.set(topic, t);
    return t;
  }

  function flush() {
    timer = 0;
    const batch = { messages, pos: Object.fromEntries(pos) };
    messages = [];
    pos = new Map();
    post({ batch });
  }

  function schedule() {
    if (!timer) timer = setTimeout(flush, FLUSH_MS);
  }

  const status = (state, text) => post({ status: { state, text } });
  const options = {
    clientId: 'kvn-dashboard-' + Math.random().toString(16).slice(2, 10),
    clean: true,
    keepalive: 20,
    reconnectPeriod: 2000,
    connectTimeout: 10000,
  };
  if (settings.user) options.username = settings.user;
  if (settings.password) options.password = settings.password;
  const url = settings.url;
  status('connecting', `connecting to ${url}`);
  const client = mqtt.connect(url, options);
  const filter = settings.prefix ? settings.prefix + '/#' : '#';
  client.on('connect', () => {
    status('connected', `connected to ${url}`);
    client.subscribe(filter, { qos: 1 }, (err, granted) => {
      if (err || (granted && granted.some((g) => g.qos === 128))) status('error', `not allowed to read ${filter}`);
    });
  });
  client.on('message', (topic, payload, packet) => {
    const t = parseTopic(topic);
    if (!t) return;
    if (t.kind === 'pos') {
      let p = pos.get(t.id);
      if (!p) {
        p = [null, null, null];
        pos.set(t.id, p);
      }
      p[t.axis] = decoder.decode(payload);
    } else {
      messages.push([t.kind, t.id, decoder.decode(payload), Boolean(packet && packet.retain)]);
    }
    schedule();
  });
  client.on('reconnect', () => status('connecting', `connecting to ${url}`));
  client.on('offline', () => status('offline', `broker lost: ${url}`));
  client.on('error', (err) => status('error', String((err && err.message) || err)));
  return {
    end() {
      clearTimeout(timer);
      client.end(true);
    },
  };
}

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  if (typeof mqtt === 'undefined') importScripts('vendor/mqtt.min.js');
  let feed = null;
  self.onmessage = (e) => {
    if (e.data && e.data.connect) {
      if (feed) feed.end();
      const generation = e.data.generation;
      feed = kvnFeed(e.data.connect, (m) => self.postMessage({ ...m, generation }));
    }
  };
}
