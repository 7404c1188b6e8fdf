"""Runs a command where 32-bit programs can start: here if the kernel allows it, else in an emulated PC.

The guest has no system of its own. It boots Debian's kernel and sees this machine's files, read-only, at their own
paths, through a virtio file system whose daemon runs here; only the folder of the Wine prefixes is a disk that it can write.
It has no network but its own loopback.
"""

import os
import contextlib
import hashlib
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
from collections.abc import Iterator
from pathlib import Path

from sandbox.machine import BUILD, ROOT, WORK, bound_to_us, runs_32_bit_programs, wait_until

HOME = BUILD / "guest"
DISK_SIZE = "32G"  # sparse
MODULES = ("virtio_pci", "virtio_blk", "virtiofs", "crc32c_generic", "ext4", "dummy")
MEMORY = "6G"
SLOWDOWN = 5  # how much more patience everything needs under emulation
EXIT_MARK = "guest exit code: "

INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
for module in /modules/*; do insmod $module 2>/refused; done # some are for other processors
mount -t virtiofs -o ro host /host
mount -t proc proc /host/proc
mount -t sysfs sys /host/sys
mount -t devtmpfs dev /host/dev
mkdir /host/dev/shm /project
mount --bind /host{root} /project
for folder in dev/shm run tmp; do mount -t tmpfs tmpfs /host/$folder; done
mkdir -p /host{root}
mount --bind /project /host{root}
mount -t ext4 -o noatime,nobarrier /host/dev/vda /host{work}
for arch in x86 x64; do # where the tests leave pictures of windows
    mkdir -p /host{work}/screenshots/$arch
    mount --bind /host{work}/screenshots/$arch /host{root}/build/$arch/screenshots
done
# This machine's name, which its hosts file gives to loopback. Wine resolves the name "localhost" as the machine's own
# name, and so as the adapter's address, when that is what the machine is called.
hostname {hostname}
ip link set lo up
ip link set dummy0 up # a machine identifier needs an adapter, though this one leads nowhere
ip address add 192.0.2.1/24 dev dummy0
ip route add default dev dummy0
chroot /host /usr/bin/env -C {root} {command} </host/dev/null 2>&1 | cat
"""


def _output(*command: str | Path, **options) -> str:
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True, **options).stdout


def _kernel() -> Path:
    """Debian's current kernel package, unpacked but not installed."""
    folder = HOME / f"kernel-{hashlib.sha1(repr(MODULES).encode()).hexdigest()[:8]}"
    if not folder.exists():
        package = re.search(r"Depends: (linux-image-\S+)", _output("apt-cache", "depends", "linux-image-amd64"))[1]
        print(f"Unpacking {package} for the guest", flush=True)
        with tempfile.TemporaryDirectory(dir=HOME) as scratch:
            _output("apt-get", "download", "-qq", "-o", "APT::Sandbox::User=root", package, cwd=scratch)
            tree = Path(scratch, "tree")
            _output("dpkg-deb", "--extract", next(Path(scratch).glob("*.deb")), tree)
            _pick_boot_files(tree, Path(scratch, "kernel"))
            Path(scratch, "kernel").rename(folder)
    return folder


def _pick_boot_files(tree: Path, folder: Path) -> None:
    """Keeps the kernel and the few modules that the guest needs, numbered in the order of loading."""
    version = next((tree / "lib/modules").iterdir()).name
    _output("/sbin/depmod", "--basedir", tree, version)
    plan = _output("/sbin/modprobe", "--dirname", tree, "--set-version", version, "--show-depends", "--all", *MODULES)
    (folder / "modules").mkdir(parents=True)
    for number, module in enumerate(dict.fromkeys(re.findall(r"^insmod (.*\.ko)", plan, re.MULTILINE))):
        shutil.copy(module, folder / "modules" / f"{number:02}-{Path(module).name}")
    shutil.copy(tree / "boot" / f"vmlinuz-{version}", folder / "vmlinuz")


def _disk() -> Path:
    """The guest's disk. It stays between runs, and with it the prefix template, which is slow to make."""
    image = HOME / "work.img"
    if not image.exists():
        _output("/sbin/mkfs.ext4", "-q", image, DISK_SIZE)
    return image


def _initial_files(scratch: Path, command: list[str]) -> Path:
    """The archive that the kernel starts from: a shell, the modules, and a script that runs `command`."""
    tree = scratch / "tree"
    shutil.copytree(_kernel() / "modules", tree / "modules")
    (tree / "host").mkdir()
    (tree / "bin").mkdir()
    shutil.copy("/bin/busybox", tree / "bin")

    variables = [f"{name}={value}" for name, value in os.environ.items() if name.startswith(("PYTHON", "WINEDEBUG"))]
    variables += [f"PATH={os.defpath}", "HOME=/tmp", "COLUMNS=100", f"QEL_SLOWDOWN={SLOWDOWN}"]
    line = shlex.join([*variables, "sh", "-c", f'{shlex.join(command)}; echo "{EXIT_MARK}$?"'])
    folders = {
        "root": shlex.quote(str(ROOT)),
        "work": shlex.quote(str(WORK)),
        "hostname": shlex.quote(socket.gethostname()),
    }
    script = INIT.format(**folders, command=line)
    (tree / "init").write_text(script + "sync\npoweroff -f\n")
    (tree / "init").chmod(0o755)

    archive = scratch / "initrd"
    names = "\n".join(str(path.relative_to(tree)) for path in sorted(tree.rglob("*")))
    _output("cpio", "--quiet", "--create", "--format=newc", "-O", archive, input=names, cwd=tree)
    return archive


@contextlib.contextmanager
def _file_server(socket: Path) -> Iterator[None]:
    """Serves this machine's files to the guest, many requests at a time, outside the emulator's own busy thread."""
    command = ("/usr/lib/qemu/virtiofsd", f"--socket-path={socket}", "-o", "source=/,cache=always,sandbox=chroot")
    with open(HOME / "file-server.log", "w") as log, subprocess.Popen(
        bound_to_us(*command, "-o", "log_level=err"), stdin=subprocess.DEVNULL, stdout=log, stderr=log
    ) as daemon:
        try:
            wait_until(lambda: socket.exists() or daemon.poll() is not None, "the guest's file server")
            if daemon.poll() is not None:
                raise RuntimeError(f"the guest's file server did not start: {(HOME / 'file-server.log').read_text()}")
            yield
        finally:
            daemon.terminate()


def run_in_guest(command: list[str]) -> int:
    """Boots the guest, passes on what `command` prints there, and gives its exit code."""
    HOME.mkdir(parents=True, exist_ok=True)
    WORK.mkdir(exist_ok=True)
    for arch in ("x86", "x64"):
        (BUILD / arch / "screenshots").mkdir(parents=True, exist_ok=True)  # the guest puts a folder of its disk there
    with tempfile.TemporaryDirectory(dir=HOME) as scratch, _file_server(Path(scratch, "files")):
        emulator = bound_to_us(
            *("qemu-system-x86_64", "-nodefaults", "-no-reboot", "-display", "none", "-serial", "stdio"),
            *("-accel", "tcg,thread=multi,tb-size=2048", "-smp", str(os.cpu_count()), "-m", MEMORY),
            *("-kernel", _kernel() / "vmlinuz", "-initrd", _initial_files(Path(scratch), command)),
            *("-append", "console=ttyS0 quiet loglevel=0 panic=-1 mitigations=off norandmaps"),
            # The file system's daemon reads and writes the guest's memory itself.
            *("-object", f"memory-backend-memfd,id=memory,size={MEMORY},share=on", "-machine", "memory-backend=memory"),
            *(
                "-chardev",
                f"socket,id=files,path={scratch}/files",
                "-device",
                "vhost-user-fs-pci,chardev=files,tag=host",
            ),
            *("-object", "iothread,id=disk", "-drive", f"file={_disk()},format=raw,if=none,id=work,cache=unsafe"),
            *("-device", "virtio-blk-pci,drive=work,iothread=disk"),
        )
        code = 1
        with subprocess.Popen(emulator, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, errors="replace") as guest:
            for line in guest.stdout:
                if line.startswith(EXIT_MARK):
                    code = int(line.removeprefix(EXIT_MARK))
                else:
                    print(line, end="", flush=True)
        return code


if __name__ == "__main__":
    # QEL_FORCE_GUEST=1 takes the guest's path even here, as a machine whose kernel can't start 32-bit programs would.
    forced = os.environ.get("QEL_FORCE_GUEST") == "1"
    sys.exit(subprocess.call(sys.argv[1:]) if runs_32_bit_programs() and not forced else run_in_guest(sys.argv[1:]))
