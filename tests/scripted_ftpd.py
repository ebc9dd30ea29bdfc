"""What the scripted FTP servers of the tests share: the served file's name,
times and bytes, the listing line, the data address of PORT and EPRT, active
data connections, the command log and the listening loop.

Standard library only; imported by fake_ftpd.py and fault_ftpd.py, which sit
beside it.
"""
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


def serve_forever(host, port, ready_file, run_session, expected_ends=()):
    """Listens on host:port, writes "HOST PORT" to `ready_file` once it does,
    then runs `run_session(conn)` for each connection on a thread of its own.
    A session may end by raising OSError or one of `expected_ends`."""
    srv = socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((host, port))
    srv.listen(8)
    if ready_file:
        tmp = ready_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%s %d\n" % srv.getsockname()[:2])
        os.rename(tmp, ready_file)

    def serve(conn):
        try:
            run_session(conn)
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
