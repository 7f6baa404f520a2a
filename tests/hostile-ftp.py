#!/usr/bin/python3
"""An FTP server that misbehaves on purpose, for the client's tests.

    hostile-ftp.py MODE [ADDRESS]

Listens on ADDRESS (loopback only, default 127.0.0.21), a free port, and prints
"port N". Then serves one client at a time in MODE, printing each command it
receives ("cmd USER user"), "data N" for the bytes of a data connection, and
"sent N" with the bytes of reply text it managed to send before the client left.

Modes: endless-multiline, huge-line, refuse-pass, silent-after-greeting,
stor-unanswered, data-never-closed.
"""
import socket
import sys
import threading

MODES = {"endless-multiline", "huge-line", "refuse-pass", "silent-after-greeting",
         "stor-unanswered", "data-never-closed"}


def say(text):
    print(text, flush=True)


def lines(conn):
    pending = b""
    while True:
        chunk = conn.recv(4096)
        if not chunk:
            return
        pending += chunk
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            yield line.rstrip(b"\r").decode("latin-1")


def flood(conn, first, piece):
    """Sends `first`, then `piece` again and again (if any) until the client goes."""
    sent = 0
    try:
        for block in [first]:
            while block:
                n = conn.send(block)
                sent += n
                block = block[n:]
        while piece:
            sent += conn.send(piece)
        # Nothing more to say: wait for the client to leave.
        while conn.recv(4096):
            pass
    except OSError:
        pass
    say("sent %d" % sent)


def serve(conn, mode, address):
    if mode == "endless-multiline":
        flood(conn, b"220-Welcome\r\n", b"220-and there is more to say about it\r\n" * 256)
        return
    if mode == "huge-line":
        # One reply line of 4 MB, then the rest of the reply: no server ends it.
        flood(conn, b"220 " + b"A" * (4 * 1024 * 1024) + b"\r\n", None)
        return
    conn.sendall(b"220 Hostile server ready\r\n")
    data_server = None
    for line in lines(conn):
        say("cmd " + line)
        verb = line.split(" ")[0].upper()
        if mode == "silent-after-greeting":
            continue
        if verb == "USER":
            conn.sendall(b"331 Password required\r\n")
        elif verb == "PASS":
            if mode == "refuse-pass":
                conn.sendall(b"530 Login incorrect.\r\n")
            else:
                conn.sendall(b"230 User logged in.\r\n")
        elif verb == "TYPE":
            conn.sendall(b"200 Type set to I.\r\n")
        elif verb == "PASV":
            data_server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            data_server.bind((address, 0))
            data_server.listen(1)
            port = data_server.getsockname()[1]
            host = address.replace(".", ",")
            conn.sendall(("227 Entering Passive Mode (%s,%d,%d)\r\n" % (host, port // 256, port % 256)).encode())
            threading.Thread(target=take_data, args=(data_server,), daemon=True).start()
        elif verb == "STOR":
            if mode == "stor-unanswered":
                continue
            conn.sendall(b"150 Opening BINARY mode data connection.\r\n")
            # data-never-closed: the data is read, the connection kept, no 226 ever.
        else:
            conn.sendall(b"502 Not here.\r\n")


def take_data(data_server):
    data, _ = data_server.accept()
    total = 0
    while True:
        chunk = data.recv(65536)
        if not chunk:
            break
        total += len(chunk)
        say("data %d" % total)
    # Never closed from this side: the socket is left as it is.
    threading.Event().wait()


def main():
    mode = sys.argv[1]
    address = sys.argv[2] if len(sys.argv) > 2 else "127.0.0.21"
    if mode not in MODES or not address.startswith("127."):
        sys.exit("usage: hostile-ftp.py MODE [127.x.y.z]")
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((address, 0))
    server.listen(4)
    say("port %d" % server.getsockname()[1])
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, mode, address), daemon=True).start()


if __name__ == "__main__":
    main()
