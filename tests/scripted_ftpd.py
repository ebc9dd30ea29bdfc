"""What the scripted FTP servers of the tests share: the served file's name,
times and bytes, the listing line, active data connections, the command loop
of a well-behaved server, the command log, the common options and the
listening loop.

Standard library only; imported by fake_ftpd.py and fault_ftpd.py, which sit
beside it and change only what their faults are about.
"""
import argparse
import os
import socket
import threading

FILE_NAME = "_MARCHE.EXE"
MDTM_TIME = "20261211153347"  # 2026-12-11 15:33:47 UTC
LIST_TIME = "Dec 23  1998"


def pattern(n):
    """Bytes 0, 1, ..., 255, 0, 1, ... of length n."""
    block = bytes(range(256)) * 4096
    out = bytearray()
    while len(out) < n:
        out += block
    return bytes(out[:n])


def listing_line(size, name=FILE_NAME):
    return "-rw-r--r--   1 ftp      ftp      %10d %s %s\r\n" % (size, LIST_TIME, name)


def data_address(cmd, arg):
    """The (host, port) that a PORT or EPRT argument names."""
    if cmd == "PORT":
        p = arg.split(",")
        return ".".join(p[:4]), int(p[4]) * 256 + int(p[5])
    parts = arg.split(arg[0])  # EPRT |af|host|port|
    return parts[2], int(parts[3])


def connect_data(control, address, source_host=None):
    """An active data connection to `address`, from the control connection's
    own address unless `source_host` is given."""
    s = socket.socket(socket.AF_INET6 if ":" in address[0] else socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source_host or control.getsockname()[0], 0))
    s.connect(address)
    return s


def log_command(path, line):
    if path:
        with open(path, "a") as f:
            f.write(line + "\n")


class Session:
    """One control connection: the greeting, then one command a line, each
    logged and answered by the method named after it (do_USER, do_LIST, ...),
    until QUIT or the end of the connection. Any user and password log in;
    active mode only. A command without a method gets 502."""

    greeting = "220 ready."

    def __init__(self, conn, args, content):
        self.c = conn
        self.args = args
        self.content = content
        self.data_addr = None
        self.step = 0  # 0: the greeting, K: the K-th command received
        self.rfile = conn.makefile("rb")

    def send(self, text):
        self.c.sendall(text.encode("latin-1"))

    def reply(self, line):
        """Sends one reply line; whether it went out as given."""
        self.send(line + "\r\n")
        return True

    def greet(self):
        self.reply(self.greeting)

    def run(self):
        self.greet()
        while True:
            raw = self.rfile.readline()
            if not raw:
                return
            line = raw.decode("latin-1").rstrip("\r\n")
            self.step += 1
            log_command(self.args.log, line)
            cmd, _, arg = line.partition(" ")
            if self.command(cmd.upper(), arg) is False:
                return

    def command(self, cmd, arg):
        """Answers one command; False ends the session."""
        handler = getattr(self, "do_" + cmd, None) if cmd.isalpha() else None
        if handler is None:
            self.reply("502 Command not implemented.")
            return True
        return handler(arg) is not False

    def open_data(self):
        return connect_data(self.c, self.data_addr)

    def size(self):
        return len(self.content)

    def data_port(self, cmd, arg):
        self.data_addr = data_address(cmd, arg)
        self.reply("200 %s command successful." % cmd)

    def do_USER(self, arg):
        self.reply("331 Password please.")

    def do_PASS(self, arg):
        self.reply("230 Logged in.")

    def do_TYPE(self, arg):
        self.reply("200 Type set to %s." % arg)

    def do_QUIT(self, arg):
        self.reply("221 Bye.")
        return False

    def do_PORT(self, arg):
        self.data_port("PORT", arg)

    def do_EPRT(self, arg):
        self.data_port("EPRT", arg)

    def do_SIZE(self, arg):
        self.reply("213 %d" % self.size() if arg == FILE_NAME else "550 Could not get file size.")

    def do_MDTM(self, arg):
        self.reply("213 " + MDTM_TIME if arg == FILE_NAME else "550 No such file.")


def argument_parser(size):
    """The options every scripted server takes; `size` is the default length
    of the served file."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--ready-file")
    ap.add_argument("--log")
    ap.add_argument("--size", type=int, default=size)
    return ap


def serve_forever(args, session_class, expected_ends=()):
    """Listens on args.host:args.port, writes "HOST PORT" to args.ready_file
    once it does, then runs a `session_class` for each connection on a thread
    of its own, serving args.size bytes of the pattern. A session may end by
    raising OSError or one of `expected_ends`."""
    content = pattern(args.size)
    srv = socket.socket(socket.AF_INET6 if ":" in args.host else socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((args.host, args.port))
    srv.listen(8)
    if args.ready_file:
        tmp = args.ready_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%s %d\n" % srv.getsockname()[:2])
        os.rename(tmp, args.ready_file)

    def serve(conn):
        try:
            session_class(conn, args, content).run()
        except (OSError,) + tuple(expected_ends):
            pass
        finally:
            try:  # a reader made by makefile() would keep the socket open
                conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            conn.close()

    while True:
        conn, _ = srv.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()
