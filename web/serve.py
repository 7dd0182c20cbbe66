#!/usr/bin/env python3
"""Serves a folder over HTTP on 127.0.0.1 and prints its address.

serve.py [DIR] [PORT]: DIR defaults to build/web, PORT 8000; port 0 picks a
free one. The address goes to standard output as the first line.

Every reply carries the two headers that make the page cross-origin
isolated (Cross-Origin-Opener-Policy: same-origin and
Cross-Origin-Embedder-Policy: require-corp), so that it may share memory
with worker threads and load the threaded module.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile a module while it downloads only when it is served
    # as application/wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm'}

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()

    def log_message(self, format, *args):
        pass


def make_server(folder, port):
    handler = functools.partial(Handler, directory=folder)
    return http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else 'build/web'
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    server = make_server(folder, port)
    print(f'http://127.0.0.1:{server.server_address[1]}/index.html', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
