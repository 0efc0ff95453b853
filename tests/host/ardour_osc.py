#!/usr/bin/env python3
"""Asks Ardour's OSC surface on 127.0.0.1 a question and prints its answer.

    ardour_osc.py PORT /transport_speed   ->  1.0
    ardour_osc.py PORT /transport_frame   ->  48000
    ardour_osc.py --port-of PID           ->  3819
    ardour_osc.py --send PORT /loop_location 0 192000

Exits 1 when no answer comes within two seconds. --send sends a command
with integer arguments and waits for no answer. The surface takes the first
free UDP port from 3819 on; --port-of names the one the process PID listens
on (its lowest UDP port), or exits 1 while it listens on none."""
import os
import socket
import struct
import sys


def padded(data: bytes) -> bytes:
    data += b"\0"
    return data + b"\0" * (-len(data) % 4)


def read_string(data: bytes, at: int):
    end = data.index(b"\0", at)
    return data[at:end].decode(), (end + 4) & ~3


def parse(data: bytes):
    address, at = read_string(data, 0)
    tags, at = read_string(data, at)
    values = []
    for tag in tags[1:]:
        size, fmt = {"i": (4, ">i"), "f": (4, ">f"), "h": (8, ">q"), "d": (8, ">d")}.get(tag, (0, None))
        if fmt is None:
            if tag == "s":
                text, at = read_string(data, at)
                values.append(text)
            continue
        values.append(struct.unpack(fmt, data[at:at + size])[0])
        at += size
    return address, values


def udp_port_of(pid: str):
    inodes = set()
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:  # the process has ended
        return None
    for fd in fds:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    ports = []
    with open(f"/proc/{pid}/net/udp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if fields[9] in inodes:
                ports.append(int(fields[1].split(":")[1], 16))
    return min(ports) if ports else None


def message(address: str, *ints: int) -> bytes:
    return (padded(address.encode()) + padded(("," + "i" * len(ints)).encode())
            + b"".join(struct.pack(">i", v) for v in ints))


def send(port: int, address: str, *ints: int):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        sock.sendto(message(address, *ints), ("127.0.0.1", port))


def ask(port: int, address: str):
    """Ardour's answer to a question, as text, or None."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        sock.bind(("127.0.0.1", 0))
        sock.settimeout(2.0)
        sock.sendto(message(address), ("127.0.0.1", port))
        try:
            while True:
                reply, _ = sock.recvfrom(65536)
                answered, values = parse(reply)
                if answered == address:
                    return " ".join(str(v) for v in values)
        except socket.timeout:
            return None


def main():
    if sys.argv[1] == "--port-of":
        port = udp_port_of(sys.argv[2])
        if port is None:
            return 1
        print(port)
        return 0
    if sys.argv[1] == "--send":
        send(int(sys.argv[2]), sys.argv[3], *(int(v) for v in sys.argv[4:]))
        return 0
    answer = ask(int(sys.argv[1]), sys.argv[2])
    if answer is None:
        return 1
    print(answer)
    return 0


if __name__ == "__main__":
    sys.exit(main())
