#!/usr/bin/python3
"""A scripted FTP server for faults a real server will not produce on purpose.

  /usr/bin/python3 tests/fake_ftpd.py --scenario NAME [--host 127.0.0.2] [--port 0]
      [--ready-file PATH] [--log PATH] [--size N] [--entries N]
      [--third-party-host 127.0.0.3] [--names A,B,...] [--interval SECONDS]
      [--trickle-for SECONDS] [--flood N]

Standard library only. Once it listens it writes "HOST PORT" to the ready file
(port 0 picks a free port); with --log every command received is appended to
PATH, one line each. It serves any number of sessions until killed. Any user
and password log in. Active mode only (PORT and EPRT). The one file it serves
is "_MARCHE.EXE": --size bytes of a fixed pattern; its time is 2026-12-11
15:33:47 UTC through MDTM, "Dec 23  1998" in listings.

Scenarios (what differs from a well-behaved server):
  normal           nothing
  abort426         RETR sends half the file, closes the data connection, 426
  short            SIZE and 150 "(N bytes)" announce the size, half is sent, 226
  short_unannounced  no SIZE, no size in 150; half is sent, 226
  drop_control     RETR sends half, then closes the control connection
  stall_data       RETR sends a little, then neither sends nor closes
  third_party      before its own data connection, another host
                   (--third-party-host) connects to the data port and sends junk
  early_connect    connects to the data port right after PORT, before RETR
  data_before_150  on RETR sends the data first, the 150 and 226 only after
  endless_greeting greets with one endless line
  endless_list     answers LIST with one endless line
  silent           accepts and never says anything
  refuse_login     530 to PASS
  echo_password    530 to PASS, with the password in the reply's text
  login_at_user    230 already to USER
  big_listing      LIST sends --entries lines (plus "." and "..")
  no_mdtm          MDTM and MLST are unknown (502)
  mlst_only        MDTM unknown, MLST answers
  case_insensitive stores the file as "_marche.exe" and takes names in any case
  knocking         answers LIST with 150 but never connects; meanwhile another
                   host (--third-party-host) connects to the data port again
                   and again, until the client goes
  names            answers every LIST, whatever its argument, with the entries
                   --names (comma-separated, Python escapes such as \x1b
                   allowed), each --size bytes; RETR, SIZE and MDTM take any
                   of them, and "_MARCHE.EXE" in any case
  trickle_greeting greets with "220 " and then one byte each --interval
                   seconds; only after --trickle-for seconds ends the line
  trickle_reply    answers PASS that way
  repeat_150       answers RETR with a 150 each --interval seconds, and only
                   after --trickle-for seconds sends the file
  trickle_data     RETR sends one byte each --interval seconds, and after
                   --trickle-for seconds closes and confirms with 226
  flood            announces --size bytes (in the listing and the 150 reply,
                   not to SIZE) but sends --flood bytes, then 226
"""
import socket
import time

from scripted_ftpd import (FILE_NAME, MDTM_TIME, Session, argument_parser, connect_data, data_address,
                           listing_line, serve_forever)


class FakeSession(Session):
    # Other codes and the same code without a blank may sit inside a reply.
    greeting = "220-fake_ftpd.py\r\n 220 not the end\r\n230 neither\r\n220-still greeting\r\n220 ready."

    def __init__(self, conn, args, content):
        super().__init__(conn, args, content)
        self.sc = args.scenario
        self.early = None  # data socket opened right after PORT

    def connect_data(self, source_host=None):
        return connect_data(self.c, self.data_addr, source_host)

    def open_data(self):
        if self.early:
            s, self.early = self.early, None
            return s
        return self.connect_data()

    def run(self):
        if self.sc == "silent":
            time.sleep(3600)
        elif self.sc == "endless_greeting":
            self.endless()
        else:
            super().run()

    def greet(self):
        if self.sc == "trickle_greeting":
            self.trickle(b"220 ")
        else:
            super().greet()

    def trickling(self):
        """Yields once each interval until --trickle-for seconds have passed."""
        end = time.monotonic() + self.args.trickle_for
        while time.monotonic() < end:
            yield
            time.sleep(self.args.interval)

    def trickle(self, start):
        """Sends `start`, then one byte each interval, then the line's end."""
        self.c.sendall(start)
        for _ in self.trickling():
            self.c.sendall(b"x")
        self.c.sendall(b"\r\n")

    def listed_names(self):
        return [n.encode("latin-1").decode("unicode_escape") for n in self.args.names.split(",")]

    def served(self, arg):
        """Whether RETR, SIZE and MDTM serve the file under the name `arg`."""
        if self.sc == "names":
            return arg in self.listed_names() or arg.upper() == FILE_NAME
        return arg == FILE_NAME

    def endless(self):
        chunk = b"x" * 65536
        try:
            self.c.sendall(b"220 ")
            while True:
                self.c.sendall(chunk)
        except OSError:
            pass

    def command(self, cmd, arg):
        if self.sc == "case_insensitive" and arg.upper() == FILE_NAME:
            arg = FILE_NAME
        return super().command(cmd, arg)

    def data_port(self, cmd, arg):
        self.data_addr = data_address(cmd, arg)
        if self.sc == "early_connect":
            self.early = self.connect_data()
        self.reply("200 Active data connection established.")

    def do_USER(self, arg):
        self.reply("230 Welcome." if self.sc == "login_at_user" else "331 Password please.")

    def do_PASS(self, arg):
        if self.sc == "trickle_reply":
            self.trickle(b"230 ")
            return
        if self.sc == "echo_password":
            self.reply("530 Password %s is wrong." % arg)
            return
        self.reply("530 Login incorrect." if self.sc == "refuse_login" else "230 Logged in.")

    def do_SIZE(self, arg):
        if self.sc in ("short_unannounced", "flood"):
            self.reply("550 Could not get file size.")
        else:
            self.reply("213 %d" % self.size() if self.served(arg) else "550 Could not get file size.")

    def do_MDTM(self, arg):
        if self.sc in ("no_mdtm", "mlst_only"):
            self.reply("502 Command not implemented.")
        else:
            self.reply("213 " + MDTM_TIME if self.served(arg) else "550 No such file.")

    def do_MLST(self, arg):
        if self.sc == "mlst_only" and arg == FILE_NAME:
            self.reply("250-Listing %s\r\n type=file;size=%d;modify=%s; %s\r\n250 End." %
                       (arg, self.size(), MDTM_TIME, FILE_NAME))
        else:
            self.reply("502 Command not implemented.")

    def knock_until_the_client_speaks(self):
        self.c.settimeout(0.3)
        try:
            while True:
                try:
                    self.connect_data(self.args.third_party_host).close()
                except OSError:
                    pass  # the client no longer listens
                try:
                    self.c.recv(1, socket.MSG_PEEK)
                    return  # a command, or the end of the connection
                except socket.timeout:
                    continue
        finally:
            self.c.settimeout(None)

    def do_LIST(self, arg):
        sc = self.sc
        if sc == "knocking":
            self.reply("150 Here it comes.")
            self.knock_until_the_client_speaks()
            return
        if sc == "endless_list":
            self.reply("150 Here it comes.")
            self.endless()
            return
        if sc == "names":  # the argument is not even looked at
            self.reply("150 Here comes the directory listing.")
            d = self.open_data()
            d.sendall("".join(listing_line(self.size(), n) for n in self.listed_names()).encode("latin-1"))
            d.close()
            self.reply("226 Directory send OK.")
            return
        if arg not in ("", "/", FILE_NAME, "-a") and not (sc == "big_listing" and arg == "big"):
            self.reply("550 No such file or directory.")
            return
        self.reply("150 Here comes the directory listing.")
        d = self.open_data()
        if sc == "big_listing" and arg == "big":
            d.sendall(b"drwxr-xr-x 2 ftp ftp 4096 Dec 01 10:00 .\r\n"
                      b"drwxr-xr-x 2 ftp ftp 4096 Dec 01 10:00 ..\r\n")
            batch = []
            for i in range(self.args.entries):
                batch.append(listing_line(i, "entry-%07d.dat" % i))
                if len(batch) == 2000:
                    d.sendall("".join(batch).encode())
                    batch = []
            d.sendall("".join(batch).encode())
        else:
            name = FILE_NAME.lower() if sc == "case_insensitive" else FILE_NAME
            d.sendall(listing_line(self.size(), name).encode())
        d.close()
        self.reply("226 Directory send OK.")

    def do_RETR(self, arg):
        sc = self.sc
        if not self.served(arg):
            self.reply("550 Failed to open file.")
            return
        size = self.size()
        opening = "150 Opening BINARY mode data connection for %s" % arg
        if sc == "trickle_data":
            opening += " (%d bytes)." % (1 << 30)
        elif sc != "short_unannounced":
            opening += " (%d bytes)." % size
        if sc == "repeat_150":
            for _ in self.trickling():
                self.reply(opening)
        if sc == "data_before_150":
            d = self.open_data()
            d.sendall(self.content)
            d.close()
            self.reply(opening)
            self.reply("226 Transfer complete.")
            return
        if sc == "third_party":
            intruder = self.connect_data(self.args.third_party_host)
            intruder.sendall(b"JUNK FROM A THIRD PARTY" * 100)
            time.sleep(0.2)  # the client sees it first
        self.reply(opening)
        d = self.open_data()
        if sc == "abort426":
            d.sendall(self.content[:size // 2])
            d.close()
            self.reply("426 Connection closed; transfer aborted.")
        elif sc in ("short", "short_unannounced"):
            d.sendall(self.content[:size // 2])
            d.close()
            self.reply("226 Transfer complete.")
        elif sc == "drop_control":
            d.sendall(self.content[:size // 2])
            self.c.shutdown(socket.SHUT_RDWR)
            self.c.close()
            time.sleep(0.2)
            d.close()
            raise SystemExit
        elif sc == "stall_data":
            d.sendall(self.content[:1000])
            time.sleep(3600)
        elif sc == "trickle_data":
            for _ in self.trickling():
                d.sendall(b"x")
            d.close()
            self.reply("226 Transfer complete.")
        elif sc == "flood":
            block = self.content[:1] * 65536
            for _ in range(self.args.flood // len(block)):
                d.sendall(block)
            d.sendall(block[:self.args.flood % len(block)])
            d.close()
            self.reply("226 Transfer complete.")
        else:
            d.sendall(self.content)
            d.close()
            self.reply("226 Transfer complete.")
        if sc == "third_party":
            intruder.close()


def main():
    ap = argument_parser(size=100000)
    ap.add_argument("--scenario", default="normal")
    ap.add_argument("--entries", type=int, default=200000)
    ap.add_argument("--third-party-host", default="127.0.0.3")
    ap.add_argument("--names", default=FILE_NAME)
    ap.add_argument("--interval", type=float, default=1.0)
    ap.add_argument("--trickle-for", type=float, default=200.0)
    ap.add_argument("--flood", type=int, default=64 << 20)
    serve_forever(ap.parse_args(), FakeSession, (SystemExit,))


if __name__ == "__main__":
    main()
