#!/usr/bin/python3
"""An FTP server that serves one update run correctly except at one chosen step.

  /usr/bin/python3 tests/fault_ftpd.py --host 127.0.0.N [--port 21] --ready-file PATH
      [--log PATH] [--size N] [--fault KIND --step K] [--cut N]

Standard library only; active mode only (PORT, EPRT). Any user and password log
in. The remote folder "pub" lists one file; the file "_MARCHE.EXE" is --size
bytes of the pattern 0, 1, ..., 255, 0, ... with the MDTM time 2026-12-11
15:33:47 UTC ("Dec 23  1998" in listings). SIZE and the 150 reply announce the
size. With --log, every command received is appended to PATH, one a line.

The steps of a session are numbered: 0 is the greeting, K >= 1 the K-th command
received. At step --step the server answers with --fault instead of its normal
reply:
  close      closes the control connection without a reply
  4xx        "450 Requested action not taken."
  5xx        "550 Requested action not taken."
  malformed  a line that is no FTP reply
  hang       says nothing more and keeps the connection open
--cut N makes RETR stop after N bytes of the file; --cut-end says what follows:
  226 (the server claims success), 426 (it admits the abort) or drop (it closes
  the control connection too).

Once it listens it writes "HOST PORT" to the ready file.
"""
import argparse
import os
import socket
import threading
import time

FILE_NAME = "_MARCHE.EXE"
FOLDER = "pub"
MDTM_TIME = "20261211153347"
LIST_TIME = "Dec 23  1998"
FAULT_REPLIES = {
    "4xx": "450 Requested action not taken.",
    "5xx": "550 Requested action not taken.",
    "malformed": "this is no reply",
}


class Hang(Exception):
    pass


class Session:
    def __init__(self, conn, args, content):
        self.c = conn
        self.args = args
        self.content = content
        self.data_addr = None
        self.step = 0
        self.rfile = conn.makefile("rb")

    def reply(self, line):
        """The reply of the current step, or the fault when this is its step."""
        if self.step == self.args.step and self.args.fault:
            fault = self.args.fault
            if fault == "close":
                raise EOFError
            if fault == "hang":
                raise Hang
            line = FAULT_REPLIES[fault]
            self.c.sendall((line + "\r\n").encode("latin-1"))
            return False
        self.c.sendall((line + "\r\n").encode("latin-1"))
        return True

    def log(self, line):
        if self.args.log:
            with open(self.args.log, "a") as f:
                f.write(line + "\n")

    def run(self):
        try:
            self.reply("220 fault_ftpd.py ready.")
            while True:
                raw = self.rfile.readline()
                if not raw:
                    return
                line = raw.decode("latin-1").rstrip("\r\n")
                self.step += 1
                self.log(line)
                cmd, _, arg = line.partition(" ")
                if not self.command(cmd.upper(), arg):
                    return
        except Hang:
            time.sleep(3600)

    def command(self, cmd, arg):
        if cmd == "USER":
            self.reply("331 Password please.")
        elif cmd == "PASS":
            self.reply("230 Logged in.")
        elif cmd == "TYPE":
            self.reply("200 Type set to %s." % arg)
        elif cmd == "QUIT":
            self.reply("221 Bye.")
            return False
        elif cmd == "PORT":
            p = arg.split(",")
            self.data_addr = (".".join(p[:4]), int(p[4]) * 256 + int(p[5]))
            self.reply("200 PORT command successful.")
        elif cmd == "EPRT":
            parts = arg.split(arg[0])
            self.data_addr = (parts[2], int(parts[3]))
            self.reply("200 EPRT command successful.")
        elif cmd == "SIZE":
            if arg == FILE_NAME:
                self.reply("213 %d" % len(self.content))
            else:
                self.reply("550 Could not get file size.")
        elif cmd == "MDTM":
            self.reply("213 " + MDTM_TIME if arg == FILE_NAME else "550 No such file.")
        elif cmd == "LIST":
            self.list(arg)
        elif cmd == "RETR":
            self.retr(arg)
        else:
            self.reply("502 Command not implemented.")
        return True

    def open_data(self):
        s = socket.socket(socket.AF_INET6 if ":" in self.data_addr[0] else socket.AF_INET)
        s.bind((self.c.getsockname()[0], 0))
        s.connect(self.data_addr)
        return s

    def list(self, arg):
        if arg not in (FOLDER, FILE_NAME):
            self.reply("550 No such file or directory.")
            return
        if not self.reply("150 Here comes the directory listing."):
            return
        d = self.open_data()
        d.sendall(("-rw-r--r--   1 ftp      ftp      %10d %s %s\r\n" %
                   (len(self.content), LIST_TIME, FILE_NAME)).encode())
        d.close()
        self.c.sendall(b"226 Directory send OK.\r\n")

    def retr(self, arg):
        if arg != FILE_NAME:
            self.reply("550 Failed to open file.")
            return
        size = len(self.content)
        if not self.reply("150 Opening BINARY mode data connection for %s (%d bytes)." % (FILE_NAME, size)):
            return
        d = self.open_data()
        cut = self.args.cut if self.args.cut is not None else size
        d.sendall(self.content[:cut])
        if cut < size and self.args.cut_end == "drop":
            self.c.shutdown(socket.SHUT_RDWR)
            d.close()
            raise EOFError
        d.close()
        if cut < size and self.args.cut_end == "426":
            self.c.sendall(b"426 Connection closed; transfer aborted.\r\n")
        else:
            self.c.sendall(b"226 Transfer complete.\r\n")


def pattern(n):
    return bytes(i & 0xFF for i in range(n))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=21)
    ap.add_argument("--ready-file")
    ap.add_argument("--log")
    ap.add_argument("--size", type=int, default=10000)
    ap.add_argument("--fault", choices=["close", "4xx", "5xx", "malformed", "hang"])
    ap.add_argument("--step", type=int, default=-1)
    ap.add_argument("--cut", type=int)
    ap.add_argument("--cut-end", choices=["226", "426", "drop"], default="226")
    args = ap.parse_args()
    content = pattern(args.size)

    srv = socket.socket(socket.AF_INET6 if ":" in args.host else socket.AF_INET)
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
            Session(conn, args, content).run()
        except (OSError, EOFError):
            pass
        finally:
            try:  # the reader made by makefile() would keep the socket open
                conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            conn.close()

    while True:
        conn, _ = srv.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
