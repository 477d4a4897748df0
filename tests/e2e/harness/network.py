"""Servers for a network of the test's own (namespaces.py makes it): a DNS server on loopback
that answers every name (and logs it), and a port whose connections time out, so that the
browser started there meets the failures a user meets elsewhere, quickly and every time."""

import socket
import struct
import threading


class DnsServer:
    """Answers the A queries for the names given (every name, with every_name) with 127.0.0.1,
    and every other query with "no such name"; logs each name asked for."""

    def __init__(self, names=(), every_name=False):
        self.names = set(names)
        self.every_name = every_name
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
            known = self.every_name or name in self.names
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
