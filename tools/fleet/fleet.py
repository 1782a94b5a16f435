#!/usr/bin/env python3
"""The fleet run behind tools/fleet.sh: starts, measures, stops, prints (see fleet.sh)."""
import argparse
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PREFIX = "fleet"
CLK = os.sysconf("SC_CLK_TCK")


def lower():
    """Stations and simulators yield to the broker and the subscriber: in a plant these run
    on machines of their own, so their share of this machine's cores is not the plant's."""
    os.nice(5)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def set_ini(path, section, key, value):
    """Sets one key of an INI file, keeping everything else as it is."""
    with open(path, encoding="latin-1") as f:
        lines = f.read().splitlines()
    out, in_section, done, seen = [], False, False, False
    for line in lines:
        m = re.match(r"\s*\[(.*)\]\s*$", line)
        if m:
            if in_section and not done:
                out.append(f"{key}={value}")
                done = True
            in_section = m.group(1).strip().lower() == section.lower()
            seen = seen or in_section
        elif in_section and not done and line.split("=", 1)[0].strip().lower() == key.lower():
            out.append(f"{key}={value}")
            done = True
            continue
        out.append(line)
    if not done:
        if not seen:
            out += ["", f"[{section}]"]
        out.append(f"{key}={value}")
    with open(path, "w", encoding="latin-1") as f:
        f.write("\n".join(out) + "\n")


def wait_port(port, proc, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if proc.poll() is not None:
            return False
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


def mosquitto_binary():
    for d in os.environ.get("PATH", "").split(":") + ["/usr/sbin", "/usr/local/sbin", "/sbin"]:
        p = os.path.join(d, "mosquitto")
        if os.access(p, os.X_OK):
            return p
    sys.exit("fleet: mosquitto is not installed (Debian package \"mosquitto\")")


def start_broker(work, name, bridge_to=None):
    port = free_port()
    conf = os.path.join(work, name + ".conf")
    with open(conf, "w") as f:
        if os.getuid() == 0:
            f.write("user root\n")
        f.write(f"listener {port} 127.0.0.1\nallow_anonymous true\npersistence false\n"
                f"log_dest file {os.path.join(work, name + '.log')}\n"
                "max_queued_messages 100000\n")
        if bridge_to:
            # The same form as packaging/mosquitto/bridge.conf.
            f.write(f"connection {name}-to-plant\naddress 127.0.0.1:{bridge_to}\n"
                    "bridge_protocol_version mqttv50\ncleansession false\n"
                    f"topic {PREFIX}/# out 1\ntopic {PREFIX}/+/jobs/request in 1\n")
    proc = subprocess.Popen([mosquitto_binary(), "-c", conf], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    if not wait_port(port, proc):
        sys.exit(f"fleet: the broker {name} did not start (see {conf})")
    return proc, port


def start_sim(build, work, i, speed):
    log = open(os.path.join(work, f"sim{i}.out"), "w+")
    proc = subprocess.Popen([os.path.join(build, "apps/kvn-sim/kvn-sim"), "--listen",
                             "127.0.0.1:0", "--speed", str(speed), "--home-delay", "0.5"],
                            stdout=log, stderr=subprocess.STDOUT, preexec_fn=lower)
    end = time.time() + 20
    while time.time() < end:
        log.seek(0)
        m = re.search(r"listening on 127\.0\.0\.1:(\d+)", log.read())
        if m:
            return proc, int(m.group(1))
        time.sleep(0.05)
    sys.exit(f"fleet: kvn-sim {i} did not start")


def proc_cpu_rss(pid):
    """CPU seconds used so far, and the peak resident memory in kB."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        cpu = (int(fields[11]) + int(fields[12])) / CLK
        rss = 0
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    rss = int(line.split()[1])
        return cpu, rss
    except OSError:
        return 0.0, 0


def pct(values, p):
    if not values:
        return float("nan")
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100 * (len(v) - 1))))]


def run_layout(args, layout):
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix=f"kvn-fleet-{layout}-")
    procs = []
    try:
        plant, plant_port = start_broker(work, "plant")
        procs.append(plant)
        ports = [plant_port]
        if layout == "two":
            second, second_port = start_broker(work, "hall2", bridge_to=plant_port)
            procs.append(second)
            ports.append(second_port)
            time.sleep(1)  # the bridge connects
        out_path = os.path.join(work, "subscriber.out")
        sub = subprocess.Popen(["mosquitto_sub", "-h", "127.0.0.1", "-p", str(plant_port),
                                "-V", "5", "-q", "1", "-t", f"{PREFIX}/#", "-F", "%U %t %p"],
                               stdout=open(out_path, "w"), stderr=subprocess.DEVNULL)
        procs.append(sub)
        time.sleep(0.5)

        sims, stations, logs = [], [], []
        for i in range(1, args.n + 1):
            sim, sim_port = start_sim(build, work, i, args.speed)
            procs.append(sim)
            sims.append(sim)
            home = os.path.join(work, f"m{i}")
            shutil.copytree(os.path.join(ROOT, "demo/home"), home)
            ini = os.path.join(home, "KVN.INI")
            for section, key, value in [
                ("Communications", "Link", "ethernet"), ("Communications", "Host", "127.0.0.1"),
                ("Communications", "Port", sim_port),
                ("PositionShare", "Broker", f"127.0.0.1:{ports[(i - 1) % len(ports)]}"),
                ("PositionShare", "Topic", f"{PREFIX}/m{i}"),
                ("Headless", "Positions", "1"),
                # Each entry once: the list does not repeat, so each job is one start and one end.
                ("Preferences", "RunEachOnce", "1")]:
                set_ini(ini, section, key, value)
        began = time.time()
        for i in range(1, args.n + 1):
            home = os.path.join(work, f"m{i}")
            log = os.path.join(home, "station.out")
            logs.append(log)
            st = subprocess.Popen([os.path.join(build, "apps/korvane/korvane"), "--headless",
                                   "--run", "--home", home],
                                  stdout=open(log, "w"), stderr=subprocess.STDOUT,
                                  preexec_fn=lower)
            procs.append(st)
            stations.append(st)
        entries = 3  # the demo home's run list
        cpu0 = [proc_cpu_rss(p.pid)[0] for p in stations]
        t0 = time.time()
        end = t0 + args.seconds
        while time.time() < end:
            ended = sum(open(l, errors="replace").read().count("job: ended") for l in logs)
            if ended >= entries * args.n:
                break
            time.sleep(1)
        time.sleep(2)  # the last events cross the broker
        t1 = time.time()
        usage = [proc_cpu_rss(p.pid) for p in stations]
        cpu = [(u[0] - c0) / (t1 - t0) * 100 for u, c0 in zip(usage, cpu0)]
        rss = [u[1] / 1024 for u in usage]
        for p in stations:
            p.send_signal(signal.SIGTERM)
        for p in stations:
            try:
                p.wait(20)
            except subprocess.TimeoutExpired:
                p.kill()
        # What the broker still holds for the subscriber arrives before the count: an event
        # late is not an event lost. Drained when nothing came for 5 s (at most 2 minutes).
        size, quiet, drain_end = -1, time.time(), time.time() + 120
        while time.time() < drain_end and time.time() - quiet < 5:
            now = os.path.getsize(out_path)
            if now != size:
                size, quiet = now, time.time()
            time.sleep(0.5)
        sub.terminate()
        sub.wait()
        return analyse(args, layout, work, out_path, logs, t0, t1, cpu, rss, began)
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"fleet: files kept in {work}")


def analyse(args, layout, work, out_path, logs, t0, t1, cpu, rss, began):
    import json
    # What the stations say they published: "job: started id=X row=..".
    expected = {}
    for i, log in enumerate(logs, 1):
        for m in re.finditer(r"^job: (started|ended) id=(\S+)", open(log, errors="replace").read(),
                             re.M):
            expected[(f"{PREFIX}/m{i}/jobs", m.group(2), m.group(1))] = 1
    seen, latency, count, in_window, stamped = {}, [], 0, 0, set()
    for line in open(out_path, errors="replace"):
        parts = line.rstrip("\n").split(" ", 2)
        if len(parts) < 3:
            continue
        at, topic, payload = float(parts[0]), parts[1], parts[2]
        count += 1
        if t0 <= at <= t1:
            in_window += 1
        if topic.endswith("/state") or topic.endswith("/jobs"):
            try:
                o = json.loads(payload)
            except ValueError:
                continue
            # A state published again after a reconnection keeps its time: the change it
            # tells of was measured when it first arrived.
            if "ms" in o and (topic, o["ms"], o.get("event")) not in stamped:
                stamped.add((topic, o["ms"], o.get("event")))
                latency.append(at * 1000 - o["ms"])
            if topic.endswith("/jobs") and "id" in o:
                k = (topic, o["id"], o["event"])
                seen[k] = seen.get(k, 0) + 1
    lost = sum(1 for k in expected if k not in seen)
    dup = sum(v - 1 for v in seen.values() if v > 1)
    runs = sum(1 for k in expected if k[2] == "ended")
    rate = in_window / (t1 - t0) if t1 > t0 else 0
    print(f"\nfleet layout={layout} stations={args.n}: {count} messages at the subscriber, "
          f"{in_window} in {t1 - t0:.1f} s; {runs} of {args.n * 3} entries ended")
    print(f"  latency change->subscriber (state and job events, {len(latency)} samples): "
          f"p50 {pct(latency, 50):.1f} ms, p99 {pct(latency, 99):.1f} ms, "
          f"max {max(latency) if latency else float('nan'):.1f} ms")
    print(f"  CPU per station: mean {statistics.mean(cpu):.1f} %, max {max(cpu):.1f} % of one "
          f"core; memory (peak RSS) mean {statistics.mean(rss):.1f} MB, max {max(rss):.1f} MB")
    print(f"  job events: {len(expected)} published, {lost} lost, {dup} duplicated")
    summary = (f"FLEET layout={layout} N={args.n} messages/s={rate:.0f} "
               f"p50={pct(latency, 50):.1f}ms p99={pct(latency, 99):.1f}ms "
               f"cpu/station={statistics.mean(cpu):.1f}% rss/station={statistics.mean(rss):.1f}MB "
               f"lost={lost} duplicated={dup}")
    print(summary)
    return summary


def main():
    ap = argparse.ArgumentParser(description="N headless stations on one broker, or on two "
                                 "joined by a bridge; figures for the plant.")
    ap.add_argument("n", type=int)
    ap.add_argument("--layout", choices=["one", "two", "both"], default="both")
    ap.add_argument("--seconds", type=float, default=120)
    ap.add_argument("--speed", type=float, default=4)
    ap.add_argument("--build", default=os.path.join(ROOT, "build/default"))
    ap.add_argument("--keep", action="store_true", help="keep the scratch directory")
    args = ap.parse_args()
    if args.n < 1:
        sys.exit("fleet: N must be at least 1")
    summaries = []
    for layout in (["one", "two"] if args.layout == "both" else [args.layout]):
        summaries.append(run_layout(args, layout))
    if len(summaries) > 1:
        print("\n" + "\n".join(summaries))


if __name__ == "__main__":
    main()
