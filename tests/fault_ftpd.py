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
import socket
import time

from scripted_ftpd import (FILE_NAME, MDTM_TIME, connect_data, data_address, listing_line,
                           log_command, pattern, serve_forever)

FOLDER = "pub"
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

    def run(self):
        try:
            self.reply("220 fault_ftpd.py ready.")
            while True:
                raw = self.rfile.readline()
                if not raw:
                    return
                line = raw.decode("latin-1").rstrip("\r\n")
                self.step += 1
                log_command(self.args.log, line)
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
        elif cmd in ("PORT", "EPRT"):
            self.data_addr = data_address(cmd, arg)
            self.reply("200 %s command successful." % cmd)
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
        return connect_data(self.c, self.data_addr)

    def list(self, arg):
        if arg not in (FOLDER, FILE_NAME):
            self.reply("550 No such file or directory.")
            return
        if not self.reply("150 Here comes the directory listing."):
            return
        d = self.open_data()
        d.sendall(listing_line(len(self.content)).encode())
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

    serve_forever(args.host, args.port, args.ready_file,
                  lambda conn: Session(conn, args, content).run(), (EOFError,))


if __name__ == "__main__":
    main()
