"""Network and mount namespaces of the test's own, for tests of the real binary that need host
names of their own: loopback alone, with addresses besides 127.0.0.1 (the C library's lookups
give up without one, AI_ADDRCONFIG), a hosts file naming them, no name server, and optionally
a certificate authority of the test's own in place of the system's list (the browser stops on
any certificate that does not verify). The namespaces are the test process's: they last as long
as it does, and everything it starts from then on shares them. Needs root."""

import ctypes
import fcntl
import os
import socket
import struct

CLONE_NEWNS, CLONE_NEWNET = 0x20000, 0x40000000
MS_BIND, MS_REC, MS_PRIVATE, MNT_DETACH = 0x1000, 0x4000, 0x40000, 0x2
SIOCGIFFLAGS, SIOCSIFFLAGS, SIOCSIFADDR, IFF_UP = 0x8913, 0x8914, 0x8916, 0x1
SYSTEM_AUTHORITIES = "/etc/ssl/certs/ca-certificates.crt"

libc = ctypes.CDLL(None, use_errno=True)


def check(result, what):
    if result != 0:
        error = ctypes.get_errno()
        raise OSError(error, f"{what}: {os.strerror(error)}")


def unavailable_reason():
    """Why this test process cannot have namespaces of its own, or None."""
    if os.geteuid() != 0:
        return "namespaces need root (CI runs the end-to-end tests as root)"
    return None


def isolate(scratch, hosts=None, authority=None, syn_retries=None):
    """Moves the test process into namespaces of its own. hosts: {name: address}, each address
    on loopback (127.x.y.z), added to it; authority: a PEM file to trust in place of the system's
    authorities; syn_retries: how often an unanswered connection is tried again before it times
    out (some 3 s for one, instead of two minutes). Files go to scratch. Raises OSError where the
    kernel refuses."""
    hosts = hosts or {}
    etc = os.path.join(scratch, "etc")
    os.makedirs(etc, exist_ok=True)
    with open(os.path.join(etc, "hosts"), "w") as file:
        file.write("127.0.0.1 localhost\n" + "".join(f"{address} {name}\n" for name, address in hosts.items()))
    with open(os.path.join(etc, "resolv.conf"), "w") as file:
        file.write("nameserver 127.0.0.1\noptions attempts:1 timeout:1\n")
    check(libc.unshare(CLONE_NEWNS | CLONE_NEWNET), "namespaces")
    check(libc.mount(None, b"/", None, MS_REC | MS_PRIVATE, None), "private mounts")
    for name in ("hosts", "resolv.conf"):
        bind(os.path.join(etc, name), f"/etc/{name}")
    if authority:
        bind(authority, SYSTEM_AUTHORITIES)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as control:
        request = struct.pack("16sh", b"lo", 0)
        flags = struct.unpack("16sh", fcntl.ioctl(control, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(control, SIOCSIFFLAGS, struct.pack("16sh", b"lo", flags | IFF_UP))
        others = sorted({address for address in hosts.values() if address != "127.0.0.1"} | {"127.0.0.2"})
        for number, address in enumerate(others, 1):
            packed = struct.pack("=H2s4s8x", socket.AF_INET, b"\0\0", socket.inet_aton(address))
            fcntl.ioctl(control, SIOCSIFADDR, struct.pack("16s16s", f"lo:{number}".encode(), packed))
    if syn_retries is not None:
        with open("/proc/sys/net/ipv4/tcp_syn_retries", "w") as retries:
            retries.write(str(syn_retries))


def bind(source, target):
    check(libc.mount(source.encode(), target.encode(), None, MS_BIND, None), target)


def tmpfs(path):
    """A fresh file system in memory over path (0700), gone with the namespace."""
    check(libc.mount(b"tmpfs", path.encode(), b"tmpfs", 0, b"mode=0700"), f"a tmpfs on {path}")
