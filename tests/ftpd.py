#!/usr/bin/python3
"""A real FTP server (pyftpdlib) for tests, benchmarks and the demo.

  /usr/bin/python3 tests/ftpd.py --host 127.0.0.2 --port 21 --root DIR \
      [--user NAME --password PW] [--anonymous] [--ready-file PATH] [--log PATH]

Serves DIR to the named account and/or anonymously. Once it listens it writes
"HOST PORT" to the ready file (port 0 picks a free port). With --log every
command received is appended to PATH, one line each. It runs until killed.
"""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=21)
    ap.add_argument("--root", required=True)
    ap.add_argument("--user")
    ap.add_argument("--password", default="")
    ap.add_argument("--anonymous", action="store_true")
    ap.add_argument("--ready-file")
    ap.add_argument("--log")
    ap.add_argument("--reply-delay-ms", type=int, default=0,
                    help="sleep this long before every control reply")
    args = ap.parse_args()

    authorizer = DummyAuthorizer()
    root = os.path.abspath(args.root)
    if args.user:
        authorizer.add_user(args.user, args.password, root, perm="elr")
    if args.anonymous or not args.user:
        authorizer.add_anonymous(root, perm="elr")

    log_path = args.log
    delay = args.reply_delay_ms / 1000.0

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            if log_path:
                with open(log_path, "a") as f:
                    f.write(line + "\n")
            return super().pre_process_command(line, cmd, arg)

        def respond(self, resp, logfun=logging.debug):
            if delay:
                import time
                time.sleep(delay)
            return super().respond(resp, logfun)

    Handler.authorizer = authorizer
    Handler.banner = "ftpd.py ready."
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    server = FTPServer((args.host, args.port), Handler)
    host, port = server.socket.getsockname()[:2]
    if args.ready_file:
        tmp = args.ready_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%s %d\n" % (host, port))
        os.rename(tmp, args.ready_file)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
