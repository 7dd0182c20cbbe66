#!/usr/bin/env python3
"""The web build in headless Chromium.

test_browser.py WEB_DIR FRAMES_TABLE REF_DIR OUT_DIR [--bench]

Serves WEB_DIR on a free port of 127.0.0.1 and loads the page:
- for every row of the golden-frame table, the page's checking mode
  renders the row's frames, and each frame's CRC-32 (of the RGB bytes read
  back from the canvas) must equal that of the native reference picture;
- a screenshot of a frame of the running demo (OUT_DIR/web.png) must show
  the canvas exactly as the native reference frame, floor and cube included;
- a bad parameter in the address, or a size that the module's memory
  cannot hold, is refused before anything is allocated, with the desktop
  demo's message or one that names the parameter, and no demo;
- in real time, the a, z and Esc keys change the delay offset and stop the
  demo, as the page's status area shows.
Each check of frames and keys runs twice: on the folder served plainly
(the one-thread module) and served cross-origin isolated (the threaded
module, which must draw with more than one thread).
With --bench [FRAMES], prints the page's frame time (200 frames unless
given) at 640x480, 1280x720 and 1920x1080 instead: the plain page, and the
isolated page on one thread and on as many as this process may use.

The server and every browser stop whatever happens; each browser run is
killed after a bounded time.
"""
import functools
import html
import http.server
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import zlib

BROWSER_TIMEOUT = 90  # seconds for one page load, however it goes
HOLD_LIMIT = 60       # seconds the held script waits for its release
HERE = os.path.dirname(os.path.abspath(__file__))

failures = []
browsers = []         # running browser processes
profiles = []         # their profile folders


def fail(message):
    failures.append(message)
    print('FAIL: ' + message, flush=True)


class Handler(http.server.SimpleHTTPRequestHandler):
    """The web folder, plus /test/hold.html and the hold and release of
    the script that keeps its load event waiting."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm'}
    holds = {}
    lock = threading.Lock()
    isolated = False  # the replies carry the two cross-origin isolation headers

    def end_headers(self):
        if self.isolated:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()

    def log_message(self, format, *args):
        pass

    @classmethod
    def event(cls, token):
        with cls.lock:
            return cls.holds.setdefault(token, threading.Event())

    def reply(self, body, kind):
        self.send_response(200)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-store')
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split('?')[0]
        if path == '/test/hold.html':
            token = re.search(r'token=(\w+)', self.path).group(1)
            with open(os.path.join(HERE, 'hold.html'), 'rb') as f:
                self.reply(f.read().replace(b'TOKEN', token.encode()), 'text/html')
        elif path.startswith('/hold/'):
            self.event(path[6:]).wait(HOLD_LIMIT)
            self.reply(b'', 'text/javascript')
        elif path.startswith('/release/'):
            self.event(path[9:]).set()
            self.reply(b'', 'text/plain')
        else:
            super().do_GET()


def chromium(url, *options):
    """Runs headless Chromium on url; returns its standard output."""
    profile = tempfile.mkdtemp(prefix='ombrix-chromium-')
    profiles.append(profile)
    command = ['chromium', '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync',
               '--user-data-dir=' + profile, *options, url]
    if os.geteuid() == 0:
        command.insert(1, '--no-sandbox')
    p = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
    browsers.append(p)
    try:
        out, _ = p.communicate(timeout=BROWSER_TIMEOUT)
    except subprocess.TimeoutExpired:
        stop(p)
        fail(f'the browser did not finish {url} within {BROWSER_TIMEOUT} s')
        return ''
    except BaseException:  # a signal's exit included
        stop(p)
        raise
    finally:
        browsers.remove(p)
    return out.decode('utf-8', 'replace')


def stop(p):
    """Ends a browser and every process it started."""
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    p.wait()


def status_of(dom):
    m = re.search(r'<pre id="(?:status|result)">(.*?)</pre>', dom, re.S)
    return html.unescape(m.group(1)) if m else ''


def state_of(dom):
    m = re.search(r'<body data-state="(\w+)"', dom)
    return m.group(1) if m else 'no page'


def rgb_bytes(png):
    """The picture's pixels as R, G, B bytes, row by row, and its size."""
    size = subprocess.run(['identify', '-format', '%w %h', png], check=True, capture_output=True).stdout.split()
    data = subprocess.run(['convert', png, '-depth', '8', 'rgb:-'], check=True, capture_output=True).stdout
    return data, int(size[0]), int(size[1])


def read_table(path):
    rows = []
    with open(path) as f:
        for line in f:
            if line.strip() and not line.startswith('#'):
                name, size, hack, start, frames = line.split()
                rows.append((name, size, hack, start, [int(k) for k in frames.split(',')]))
    return rows


def threads_of(text):
    m = re.search(r'^drawing with (\d+) threads?$', text, re.M)
    return int(m.group(1)) if m else 0


def check_golden_frames(base, table, refs, isolated):
    """Every row of the table; the page that is not isolated draws on one
    thread, the isolated one on more (the threaded module)."""
    rows = read_table(table)
    sizes = set()
    page = 'isolated page' if isolated else 'page'
    for name, size, hack, start, frames in rows:
        query = f's={size}&t={start}&hack={hack}&frames={",".join(map(str, frames))}'
        if isolated:
            # The threaded module starts its workers first, which a virtual
            # time budget does not wait for: in real time.
            text = held(base, f'/index.html?{query}')
            state = re.match(r'state: (\w+)', text).group(1) if text.startswith('state: ') else 'no page'
        else:
            dom = chromium(f'{base}/index.html?{query}', '--virtual-time-budget=60000', '--dump-dom')
            text, state = status_of(dom), state_of(dom)
        got = dict(re.findall(r'frame (\d+) at \d+ ms: crc32 ([0-9a-f]{8})', text))
        if state != 'done':
            fail(f'{name} ({page}): the page ended in state {state}: {text.strip()!r}')
        threads = threads_of(text)
        if (threads > 1) != isolated or threads < 1:
            fail(f'{name} ({page}): drawn with {threads} threads')
        for k in frames:
            data, _, _ = rgb_bytes(os.path.join(refs, f'{name}-{k:04d}.png'))
            want = f'{zlib.crc32(data):08x}'
            if got.get(str(k)) != want:
                fail(f'{name} ({page}, {size}, hack {hack}, start {start}) frame {k}: browser {got.get(str(k))}, '
                     f'native {want}')
        sizes.add(size)
        print(f'{name} ({page}, {threads} thread{"s" if threads != 1 else ""}): {size}, frames {frames} compared',
              flush=True)
    if len(sizes) < 3:
        fail(f'only {len(sizes)} window sizes in {table}')


def near(pixel, colour, steps=2):
    return all(abs(pixel[i] - (colour >> (16 - 8 * i) & 0xFF)) <= steps for i in range(3))


def check_screenshot(base, refs, out):
    """Frame 150 at 640x480: the canvas in the screenshot is the native
    frame, with both of the floor's colours and the cube in it."""
    shot = os.path.join(out, 'web.png')
    if os.path.exists(shot):
        os.remove(shot)
    dom = chromium(f'{base}/index.html?s=640x480&frames=150', '--virtual-time-budget=60000',
                   '--window-size=800,700', '--hide-scrollbars', '--screenshot=' + shot)
    if not os.path.exists(shot):
        return fail('no screenshot was taken')
    data, w, _ = rgb_bytes(shot)
    ref, rw, rh = rgb_bytes(os.path.join(refs, 'vga-0150.png'))
    # The canvas sits where the page's margin puts it: find the reference's
    # first row in the screenshot.
    first_row = ref[:rw * 3]
    at = data.find(first_row)
    while at >= 0 and (at % 3) != 0:
        at = data.find(first_row, at + 1)
    if at < 0:
        return fail(f'the screenshot {shot} does not show frame 150 of the demo')
    x0, y0 = at // 3 % w, at // 3 // w
    canvas = b''.join(data[((y0 + y) * w + x0) * 3:((y0 + y) * w + x0 + rw) * 3] for y in range(rh))
    if canvas != ref:
        fail(f'the canvas in {shot} differs from the native frame')
    pixels = [tuple(canvas[i:i + 3]) for i in range(0, len(canvas), 3)]
    orange = sum(near(p, 0xFFAA40) for p in pixels)
    green = sum(near(p, 0x80FFA0) for p in pixels)
    # The cube is lit and flat-shaded in (1, 0.6, 0.4): reddish faces,
    # neither floor nor background.
    cube = sum(p[0] > 60 and p[0] > p[1] + 20 and p[1] > p[2] and not near(p, 0xFFAA40, 12) for p in pixels[60 * rw:420 * rw])
    print(f'screenshot: {orange} orange and {green} green floor pixels, {cube} cube pixels', flush=True)
    if orange < 2000 or green < 2000:
        fail(f'the screenshot {shot} shows no checkered floor ({orange} orange, {green} green pixels)')
    if cube < 500:
        fail(f'the screenshot {shot} shows no cube ({cube} pixels)')


# Addresses the page refuses before it allocates anything: the message (a
# pattern) names the parameter, or is the desktop demo's refusal of a size
# that the module's memory cannot hold.
TOO_BIG = r'a {0} window needs \d+ MB of memory \(\d+ MB of it for the slime ring\), more than the \d+ MB this machine has'
REFUSALS = [
    ('s=640y480', r'-s must be followed by WIDTHxHEIGHT'),
    ('s=8000x8000', TOO_BIG.format('8000x8000')),
    ('s=32767x32767', TOO_BIG.format('32767x32767')),
    ('s=32767x1', TOO_BIG.format('32767x1')),
    # one column wider than the widest window that fits (below)
    ('s=3924x2207&frames=0', TOO_BIG.format('3924x2207')),
    ('frames=1,,2', r"bad frames value '1,,2': frame numbers 0 to 100000 and ranges A-B with A <= B, joined by commas"),
    ('frames=100001', r"bad frames value '100001': "),
    ('frames=0&t=1e3', r"bad t value '1e3': milliseconds 0 to 2147483647"),
    ('hack=-1', r"bad hack value '-1': 0 to 2147483647"),
    ('bench=abc', r"bad bench value 'abc': a number of frames, 1 to 100000"),
    ('bench=0', r"bad bench value '0': a number of frames, 1 to 100000"),
    ('j=abc', r'-j must be followed by a thread count, 0 to 256 \(0: one per core\)'),
    ('j=257', r'-j must be followed by a thread count, 0 to 256 \(0: one per core\)'),
]


def check_refusals(base):
    for query, pattern in REFUSALS:
        dom = chromium(f'{base}/index.html?{query}', '--virtual-time-budget=20000', '--dump-dom')
        text = status_of(dom).strip()
        if not re.fullmatch(pattern + '.*', text) or state_of(dom) != 'refused' or 'allocating' in text:
            fail(f'?{query} gave state {state_of(dom)} and {text!r}')
    # The widest window of that height whose estimate fits in the module's
    # memory is allocated and drawn: the estimate does not let through what
    # cannot be allocated.
    dom = chromium(f'{base}/index.html?s=3923x2207&frames=0', '--virtual-time-budget=60000', '--dump-dom')
    text = status_of(dom).strip()
    if state_of(dom) != 'done' or not re.search(r'frame 0 at 0 ms: crc32 [0-9a-f]{8}$', text):
        fail(f'?s=3923x2207&frames=0 gave state {state_of(dom)} and {text!r}')
    print(f'refusals: {len(REFUSALS)} addresses refused before allocating, 3923x2207 drawn', flush=True)


def held(base, page, keys=None):
    """The status text of page run in real time inside hold.html."""
    token = f'{time.monotonic_ns()}'
    query = f'token={token}&page=' + page.replace('&', '%26').replace('?', '%3F')
    if keys:
        query += '&keys=' + keys
    dom = chromium(f'{base}/test/hold.html?{query}', '--dump-dom')
    return status_of(dom)


def check_keys(base, page):
    text = held(base, '/index.html', 'a,a,z,z,z,Escape')
    lines = text.strip().split('\n')
    want = ['state: stopped', 'allocating: 48 mb for slime buffers', '153', '154', '153', '152', '151']
    fps = [l for l in lines if re.fullmatch(r'fps: \d+\.\d{3} \(limiter was: 37\.037\)', l)]
    if lines[:7] != want or len(fps) != 1 or lines[-1] != 'stopped (Esc); reload the page to start again':
        fail(f'keys a, a, z, z, z, Esc on the {page} gave {lines!r}')
    else:
        print(f'keys on the {page}: a, z and Esc as on the desktop ({fps[0]})', flush=True)


def check_thread_choice(base, isolated):
    """The threads j asks for on the isolated page (0: one per core as the
    browser counts them, which follows this process's CPUs, at most 16);
    one on the plain page whatever j says."""
    cores = min(len(os.sched_getaffinity(0)), 16)
    cases = [('2', 2), ('0', cores), ('5', 5)] if isolated else [('4', 1), ('0', 1)]
    for j, want in cases:
        text = held(base, f'/index.html?s=64x48&frames=0&j={j}')
        if not text.startswith('state: done') or threads_of(text) != want:
            fail(f'j={j} on the {"isolated " if isolated else ""}page: {text.strip()!r}, not {want} threads')
    print(f'threads on the {"isolated " if isolated else ""}page: j={", ".join(j for j, _ in cases)} as asked',
          flush=True)


def bench_line(text):
    lines = [l for l in text.strip().split('\n') if ' frames at ' in l]
    return lines[-1] if lines else 'no result: ' + text.strip().replace('\n', ' / ')


def serve(web, isolated):
    """A server of the folder on a free port, in a thread of its own."""
    handler = type('IsolatedHandler' if isolated else 'PlainHandler', (Handler,), {'isolated': isolated})
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(handler, directory=web))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    web, table, refs, out = sys.argv[1:5]
    bench = '--bench' in sys.argv[5:]
    frames = int(sys.argv[sys.argv.index('--bench') + 1]) if bench and sys.argv[-1] != '--bench' else 200
    os.makedirs(out, exist_ok=True)
    for path in [os.path.join(web, f) for f in ('index.html', 'ombrix.js', 'ombrix.wasm', 'ombrix-mt.js',
                                                 'ombrix-mt.wasm', 'ombrix-mt.worker.js')]:
        if not os.path.exists(path):
            print(f'no {path}: build the web folder first (make web)', file=sys.stderr)
            return 1
    # Signals end the run through the clean-up below.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(2))
    # The same folder served plain and cross-origin isolated.
    servers = [serve(web, False), serve(web, True)]
    base, isolated = (f'http://127.0.0.1:{s.server_address[1]}' for s in servers)
    try:
        if bench:
            # The one-thread page, then the isolated page on one thread and
            # on as many as this process may use.
            cpus = len(os.sched_getaffinity(0))
            for size in ('640x480', '1280x720', '1920x1080'):
                print(bench_line(held(base, f'/index.html?s={size}&bench={frames}')), flush=True)
                for j in sorted({1, cpus}):
                    print('isolated: ' + bench_line(held(isolated, f'/index.html?s={size}&bench={frames}&j={j}')),
                          flush=True)
            return 0
        check_golden_frames(base, table, refs, False)
        check_golden_frames(isolated, table, refs, True)
        check_screenshot(base, refs, out)
        check_refusals(base)
        check_thread_choice(base, False)
        check_thread_choice(isolated, True)
        check_keys(base, 'page')
        check_keys(isolated, 'isolated page')
    finally:
        for p in list(browsers):
            stop(p)
        for e in list(Handler.holds.values()):
            e.set()
        for server in servers:
            server.shutdown()
            server.server_close()
        for d in profiles:
            shutil.rmtree(d, ignore_errors=True)
    if failures:
        print(f'{len(failures)} failure(s)', flush=True)
        return 1
    print('web build: all checks passed', flush=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
