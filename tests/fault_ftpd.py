#!/usr/bin/python3
"""An FTP server that serves one update run correctly except at one chosen step.

  /usr/bin/python3 tests/fault_ftpd.py --host 127.0.0.N [--port P] --ready-file PATH
      [--log PATH] [--size N] [--fault KIND --step K [--delay S]] [--cut N]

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
  slow       the normal reply, --delay seconds late
--cut N makes RETR stop after N bytes of the file; --cut-end says what follows:
  226 (the server claims success), 426 (it admits the abort), drop (it closes
  the control connection too) or stall (nothing more: both connections stay
  open and silent).

Once it listens it writes "HOST PORT" to the ready file (port 0, the default,
picks a free port).
"""
import socket
import time

from scripted_ftpd import FILE_NAME, Session, argument_parser, listing_line, serve_forever

FOLDER = "pub"
FAULT_REPLIES = {
    "4xx": "450 Requested action not taken.",
    "5xx": "550 Requested action not taken.",
    "malformed": "this is no reply",
}


class Hang(Exception):
    pass


class FaultSession(Session):
    greeting = "220 fault_ftpd.py ready."

    def reply(self, line):
        """The reply of the current step, or the fault when this is its step."""
        if self.step == self.args.step and self.args.fault:
            fault = self.args.fault
            if fault == "close":
                raise EOFError
            if fault == "hang":
                raise Hang
            if fault == "slow":
                time.sleep(self.args.delay)
                return super().reply(line)
            super().reply(FAULT_REPLIES[fault])
            return False
        return super().reply(line)

    def run(self):
        try:
            super().run()
        except Hang:
            time.sleep(3600)

    def do_LIST(self, arg):
        if arg not in (FOLDER, FILE_NAME):
            self.reply("550 No such file or directory.")
            return
        if not self.reply("150 Here comes the directory listing."):
            return
        d = self.open_data()
        d.sendall(listing_line(self.size()).encode())
        d.close()
        self.send("226 Directory send OK.\r\n")

    def do_RETR(self, arg):
        if arg != FILE_NAME:
            self.reply("550 Failed to open file.")
            return
        size = self.size()
        if not self.reply("150 Opening BINARY mode data connection for %s (%d bytes)." % (FILE_NAME, size)):
            return
        d = self.open_data()
        cut = self.args.cut if self.args.cut is not None else size
        d.sendall(self.content[:cut])
        if cut < size and self.args.cut_end == "stall":
            time.sleep(3600)
        if cut < size and self.args.cut_end == "drop":
            self.c.shutdown(socket.SHUT_RDWR)
            d.close()
            raise EOFError
        d.close()
        if cut < size and self.args.cut_end == "426":
            self.send("426 Connection closed; transfer aborted.\r\n")
        else:
            self.send("226 Transfer complete.\r\n")


def main():
    ap = argument_parser(size=10000)
    ap.add_argument("--fault", choices=["close", "4xx", "5xx", "malformed", "hang", "slow"])
    ap.add_argument("--step", type=int, default=-1)
    ap.add_argument("--delay", type=float, default=0)
    ap.add_argument("--cut", type=int)
    ap.add_argument("--cut-end", choices=["226", "426", "drop", "stall"], default="226")
    serve_forever(ap.parse_args(), FaultSession, (EOFError,))


if __name__ == "__main__":
    main()
