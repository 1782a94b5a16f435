#!/usr/bin/env python3
"""A loopback TCP proxy that can cut the link, for trying the station against kvn-sim.

  tools/linkcut.py LISTEN_PORT TARGET_PORT [--cut-after S] [--cut-for S]

Forwards every connection on 127.0.0.1:LISTEN_PORT to 127.0.0.1:TARGET_PORT. A cut closes the
open connections and, for its duration, accepts new ones only to close them again, as a pulled
cable or a switched-off controller looks to the station. --cut-after S cuts once, S seconds
after start; SIGUSR1 starts a cut at any time. A cut lasts --cut-for seconds (default 5).
"""
import argparse, selectors, signal, socket, sys, time

def main():
    ap = argparse.ArgumentParser(description="loopback TCP proxy that can cut the link")
    ap.add_argument("listen", type=int)
    ap.add_argument("target", type=int)
    ap.add_argument("--cut-after", type=float)
    ap.add_argument("--cut-for", type=float, default=5.0)
    a = ap.parse_args()

    sel = selectors.DefaultSelector()
    srv = socket.create_server(("127.0.0.1", a.listen), reuse_port=False)
    srv.setblocking(False)
    sel.register(srv, selectors.EVENT_READ)
    peer = {}
    cut_until = 0.0
    next_cut = time.monotonic() + a.cut_after if a.cut_after is not None else None

    def drop(s):
        other = peer.pop(s, None)
        for x in (s, other):
            if x is None:
                continue
            peer.pop(x, None)
            try:
                sel.unregister(x)
            except (KeyError, ValueError):
                pass
            x.close()

    def cut(*_):
        nonlocal cut_until
        cut_until = time.monotonic() + a.cut_for
        for s in list(peer):
            drop(s)
        print(f"linkcut: cut for {a.cut_for:g} s", flush=True)

    signal.signal(signal.SIGUSR1, cut)
    print(f"linkcut: 127.0.0.1:{a.listen} -> 127.0.0.1:{a.target}", flush=True)
    while True:
        if next_cut is not None and time.monotonic() >= next_cut:
            next_cut = None
            cut()
        for key, _ in sel.select(timeout=0.05):
            s = key.fileobj
            if s is srv:
                c, _ = srv.accept()
                if time.monotonic() < cut_until:
                    c.close()
                    continue
                try:
                    t = socket.create_connection(("127.0.0.1", a.target), timeout=1)
                except OSError:
                    c.close()
                    continue
                peer[c], peer[t] = t, c
                for x in (c, t):
                    x.setblocking(False)
                    sel.register(x, selectors.EVENT_READ)
                continue
            if s not in peer:
                continue
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            if not data:
                drop(s)
                continue
            try:
                peer[s].sendall(data)
            except OSError:
                drop(s)

if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
