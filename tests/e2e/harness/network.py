"""A network of the test's own: the test process moves into a network namespace with loopback
alone, where the test's DNS server on loopback answers every name (and logs it), so that the
browser started from there meets the failures a user meets elsewhere, quickly and every time.
Needs root; a test calls isolate() before it starts the browser and skips where it cannot."""

import ctypes
import fcntl
import os
import socket
import struct
import threading

CLONE_NEWNS, CLONE_NEWNET = 0x20000, 0x40000000
MS_BIND, MS_REC, MS_PRIVATE = 0x1000, 0x4000, 0x40000
SIOCGIFFLAGS, SIOCSIFFLAGS, SIOCSIFADDR, IFF_UP = 0x8913, 0x8914, 0x8916, 0x1
SECOND_ADDRESS = "10.255.255.1"

libc = ctypes.CDLL(None, use_errno=True)


def check(result, what):
    if result != 0:
        error = ctypes.get_errno()
        raise OSError(error, f"{what}: {os.strerror(error)}")


def unavailable_reason():
    if os.geteuid() != 0:
        return "a network namespace of the test's own needs root (CI runs this test as root)"
    return None


def isolate(scratch, syn_retries=1):
    """Moves the test process into namespaces of its own (they end with it): the hosts file
    names localhost only, the resolver asks 127.0.0.1, and a connection whose SYN goes
    unanswered times out after syn_retries retries (some 3 s for one) instead of two minutes."""
    etc = os.path.join(scratch, "etc")
    os.makedirs(etc, exist_ok=True)
    with open(os.path.join(etc, "hosts"), "w") as hosts:
        hosts.write("127.0.0.1 localhost\n")
    with open(os.path.join(etc, "resolv.conf"), "w") as resolv:
        resolv.write("nameserver 127.0.0.1\noptions attempts:1\n")
    if libc.unshare(CLONE_NEWNS | CLONE_NEWNET) != 0:
        raise OSError(ctypes.get_errno(), f"cannot make namespaces here: {os.strerror(ctypes.get_errno())}")
    check(libc.mount(None, b"/", None, MS_REC | MS_PRIVATE, None), "private mounts")
    for name in ("hosts", "resolv.conf"):
        check(libc.mount(os.path.join(etc, name).encode(), f"/etc/{name}".encode(), None, MS_BIND, None),
              f"/etc/{name}")
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as control:
        request = struct.pack("16sh", b"lo", 0)
        flags = struct.unpack("16sh", fcntl.ioctl(control, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(control, SIOCSIFFLAGS, struct.pack("16sh", b"lo", flags | IFF_UP))
        # An address besides 127.0.0.1, as any machine on a network has: without one the C
        # library's name lookups (AI_ADDRCONFIG) give up before asking any server.
        address = struct.pack("=H2s4s8x", socket.AF_INET, b"\0\0", socket.inet_aton(SECOND_ADDRESS))
        fcntl.ioctl(control, SIOCSIFADDR, struct.pack("16s16s", b"lo:1", address))
    with open("/proc/sys/net/ipv4/tcp_syn_retries", "w") as retries:
        retries.write(str(syn_retries))


class DnsServer:
    """Answers the A queries for the names given with 127.0.0.1, and every other query with
    "no such name"; logs each name asked for."""

    def __init__(self, names=()):
        self.names = set(names)
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 53))
        self.queries = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                query, peer = self.socket.recvfrom(512)
            except OSError:
                return  # closed
            ident = struct.unpack(">H", query[:2])[0]
            end, labels = 12, []
            while query[end]:
                labels.append(query[end + 1:end + 1 + query[end]].decode(errors="replace"))
                end += 1 + query[end]
            qtype = struct.unpack(">H", query[end + 1:end + 3])[0]
            name = ".".join(labels)
            self.queries.append(name)
            known = name in self.names
            answer = b""
            if known and qtype == 1:
                answer = b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 60, 4) + socket.inet_aton("127.0.0.1")
            flags = 0x8180 if known else 0x8183  # NXDOMAIN for a name nobody serves
            header = struct.pack(">HHHHHH", ident, flags, 1, 1 if answer else 0, 0, 0)
            self.socket.sendto(header + query[12:end + 5] + answer, peer)

    def close(self):
        self.socket.close()


class UnansweredListener:
    """A port where connections are never accepted: its queue is full, so the SYNs of any new
    connection go unanswered and the connection times out."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(0)
        self.port = self.socket.getsockname()[1]
        self.fillers = []
        for _ in range(2):  # a backlog of 0 still holds one; the second makes sure
            filler = socket.socket()
            filler.setblocking(False)
            try:
                filler.connect(("127.0.0.1", self.port))
            except BlockingIOError:
                pass
            self.fillers.append(filler)

    def close(self):
        for filler in self.fillers:
            filler.close()
        self.socket.close()
