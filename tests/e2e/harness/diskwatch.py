"""Every file written on a disk by a process tree, seen by the kernel as it happens (fanotify).

The watcher is a process of its own, started as the first process of a new PID namespace: the
processes it is meant to watch are started into that namespace after it, and the kernel gives
the watcher the id of a process outside its namespace as 0, so that writes of other programs on
the machine (builds, other tests) are told apart even from helpers that live a moment only. For
each file written it keeps a descriptor open, so that what was written can still be read at
the end when the file has been deleted since (a deleted file lives on in the blocks of a disk).

Run as root (fanotify and namespaces need it): make a DiskWatch, start the program to watch
with its launcher() before the command, and stop() gives the report."""

import ctypes
import json
import os
import resource
import select
import stat
import struct
import subprocess
import sys

FAN_CLOEXEC, FAN_NONBLOCK, FAN_UNLIMITED_QUEUE = 0x1, 0x2, 0x10
FAN_MARK_ADD, FAN_MARK_FILESYSTEM = 0x1, 0x100
FAN_MODIFY, FAN_CLOSE_WRITE, FAN_Q_OVERFLOW = 0x2, 0x8, 0x4000
EVENT = struct.Struct("=IBBHQii")  # struct fanotify_event_metadata
CLONE_NEWNS, CLONE_NEWPID, MS_REC, MS_PRIVATE = 0x20000, 0x20000000, 0x4000, 0x40000

# File systems that hold nothing on a disk, which the watcher leaves out.
VIRTUAL = {"proc", "sysfs", "tmpfs", "ramfs", "devtmpfs", "devpts", "mqueue", "cgroup", "cgroup2", "pstore",
           "bpf", "tracefs", "debugfs", "securityfs", "configfs", "fusectl", "hugetlbfs", "autofs", "binfmt_misc",
           "nsfs", "efivarfs", "rpc_pipefs", "selinuxfs"}

libc = ctypes.CDLL(None, use_errno=True)
libc.fanotify_mark.argtypes = (ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int, ctypes.c_char_p)


def fanotify_init():
    """A fanotify group, or raises OSError (EPERM where the kernel or container does not allow it)."""
    fd = libc.fanotify_init(FAN_CLOEXEC | FAN_NONBLOCK | FAN_UNLIMITED_QUEUE,
                            os.O_RDONLY | os.O_LARGEFILE | os.O_CLOEXEC)
    if fd < 0:
        error = ctypes.get_errno()
        raise OSError(error, os.strerror(error))
    return fd


def unavailable_reason():
    """Why fanotify cannot watch the root file system here, or None where it can."""
    try:
        group = fanotify_init()
    except OSError as error:
        return f"fanotify is not allowed here ({error.strerror}): run as root, outside a container that forbids it"
    try:
        if libc.fanotify_mark(group, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, FAN_MODIFY | FAN_CLOSE_WRITE, -100,
                              b"/") != 0:
            return f"fanotify cannot watch the root file system here ({os.strerror(ctypes.get_errno())})"
    finally:
        os.close(group)
    return None


def disk_mounts():
    """The mount points of the file systems that may lie on a disk."""
    points = []
    with open("/proc/self/mountinfo") as mountinfo:
        for line in mountinfo:
            fields = line.split()
            fstype = fields[fields.index("-") + 1]
            if fstype not in VIRTUAL:
                points.append(fields[4].replace("\\040", " "))
    return points


class Watcher:
    """The watcher process's side."""

    def __init__(self, markers, also):
        self.markers = {name: bytes.fromhex(value) for name, value in markers.items()}
        self.group = fanotify_init()
        self.marked, self.unmarked = [], []
        for point in disk_mounts() + also:
            if libc.fanotify_mark(self.group, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, FAN_MODIFY | FAN_CLOSE_WRITE,
                                  -100, point.encode()) == 0:
                self.marked.append(point)
            else:
                self.unmarked.append(f"{point}: {os.strerror(ctypes.get_errno())}")
        self.writes = {}   # path -> {"processes": [...], "file": (dev, ino)}
        self.kept = {}     # (dev, ino) -> an open descriptor of the file
        self.overflow = False

    def drain(self):
        while True:
            try:
                data = os.read(self.group, 65536)
            except BlockingIOError:
                return
            offset = 0
            while offset + EVENT.size <= len(data):
                length, _, _, _, mask, fd, pid = EVENT.unpack_from(data, offset)
                offset += length
                if mask & FAN_Q_OVERFLOW:
                    self.overflow = True
                if fd >= 0:
                    self.record(fd, pid)

    def record(self, fd, pid):
        # 0: a process outside the namespace; 1: the watcher itself.
        if pid in (0, 1):
            os.close(fd)
            return
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode):
            os.close(fd)
            return
        path = os.readlink(f"/proc/self/fd/{fd}")
        try:
            with open(f"/proc/{pid}/comm") as comm:
                process = f"{comm.read().strip()}[{pid}]"
        except OSError:
            process = f"?[{pid}]"  # ended already
        entry = self.writes.setdefault(path, {"processes": [], "file": (info.st_dev, info.st_ino)})
        if process not in entry["processes"]:
            entry["processes"].append(process)
        if entry["file"] in self.kept:
            os.close(fd)
        else:
            self.kept[entry["file"]] = fd

    def found(self, fd):
        """The markers found in the whole of a file's content, as it is now."""
        content = os.pread(fd, os.fstat(fd).st_size, 0)
        return sorted(name for name, marker in self.markers.items() if marker in content)

    def report(self):
        files = {key: self.found(fd) for key, fd in self.kept.items()}
        return {"marked": self.marked, "unmarked": self.unmarked, "overflow": self.overflow,
                "writes": [{"path": path, "processes": entry["processes"], "markers": files[entry["file"]]}
                           for path, entry in self.writes.items()]}

    def run(self):
        print("ready", flush=True)
        while True:
            ready, _, _ = select.select([self.group, sys.stdin], [], [])
            if self.group in ready:
                self.drain()
            if sys.stdin in ready and not sys.stdin.readline():
                break
        self.drain()
        print(json.dumps(self.report()), flush=True)


def main():
    if libc.unshare(CLONE_NEWPID) != 0:
        raise OSError(ctypes.get_errno(), "cannot make a PID namespace")
    child = os.fork()
    if child:
        sys.exit(os.waitstatus_to_exitcode(os.waitpid(child, 0)[1]))
    # The first process of the namespace, with its own view of the process table (the ids the
    # kernel gives are those of the namespace), which the programs watched share.
    if libc.unshare(CLONE_NEWNS) != 0 or libc.mount(None, b"/", None, MS_REC | MS_PRIVATE, None) != 0 or \
            libc.mount(b"proc", b"/proc", b"proc", 0, None) != 0:
        raise OSError(ctypes.get_errno(), "cannot mount a process table of the namespace's own")
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    start = json.loads(sys.stdin.readline())
    Watcher(start["markers"], start["also"]).run()


class DiskWatch:
    """The test's side: starts the watcher and reads its report."""

    def __init__(self, markers, also=()):
        """markers: {name: bytes} to look for in every file written; also: folders on file
        systems held in memory whose writes are to be listed too."""
        self.process = subprocess.Popen([sys.executable, __file__], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        start = {"markers": {name: value.hex() for name, value in markers.items()}, "also": list(also)}
        self.process.stdin.write(json.dumps(start) + "\n")
        self.process.stdin.flush()
        if self.process.stdout.readline().strip() != "ready":
            self.process.wait()
            raise RuntimeError("the disk watcher did not start")
        with open(f"/proc/{self.process.pid}/task/{self.process.pid}/children") as children:
            self.first = int(children.read().split()[0])

    def launcher(self):
        """What starts a command inside the namespace: put it before the command."""
        return ["nsenter", f"--target={self.first}", "--pid", "--mount", "--"]

    def stop(self):
        """Every file written since the start, each as {"path", "processes", "markers"}, and
        which file systems were watched. Ending the watcher, the first process of the
        namespace, ends every process left in it."""
        self.process.stdin.close()
        report = json.loads(self.process.stdout.readline())
        self.process.stdout.close()
        self.process.wait()
        return report

    def kill(self):
        if self.process.poll() is None:
            os.kill(self.first, 9)
            self.process.wait()
        for pipe in (self.process.stdin, self.process.stdout):
            if not pipe.closed:
                pipe.close()


if __name__ == "__main__":
    main()
