#!/usr/bin/env python3
# A host for Fendorin: opens a host window, starts the program with its handle
# and prints the outcome of the update.
#   host_example.py PROGRAM SERVER USER PASSWORD REMOTEPATH LOCALDIR DD/MM/YYYY
import os, socket, struct, subprocess, sys

runtime = os.environ.get("XDG_RUNTIME_DIR", "")
folder = os.path.join(runtime, "hwnd") if runtime.startswith("/") else f"/tmp/hwnd-{os.geteuid()}"
os.makedirs(folder, mode=0o700, exist_ok=True)
os.chmod(folder, 0o700)                       # Fendorin posts only into a private folder
handle = os.getpid() % 0xFFFF + 1             # any handle of four hex digits not in use
path = os.path.join(folder, f"{handle:08x}")  # the window: a socket named by its handle
window = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
window.bind(path)
try:
    subprocess.run([*sys.argv[1:], f"/w:{handle:04X}", "/quiet"])
    window.settimeout(5)                      # the message is queued before the program ends
    hwnd, message, wparam, _ = struct.unpack("<IIii", window.recv(16))
    assert (hwnd, message) == (handle, 1125)  # WM_UPDATE_DONE, to this window
    print({1: "downloaded", 0: "not downloaded", -1: "failed"}[wparam])
finally:
    window.close()
    os.unlink(path)
