#!/usr/bin/env python3
"""kvl against a real sync engine: two Syncthing instances on 127.0.0.1 share one folder.

Side A makes a document; then kvl adds items on A and on B at the same moment, several rounds, so
that Syncthing keeps a losing version beside the document as NAME.sync-conflict-*.kvl. Those
copies are merged back with `kvl merge` on A and deleted there, and the engine carries the result
to B. In the end both folders hold one document, byte for byte the same, listing every title added
on either side exactly once (an item both versions hold is one item after a merge).

Usage: syncthing_test.py --kvl PATH --work DIR [--syncthing PATH] [--rounds N]
Exits 0 when every check passed, else 1 with the reason and both engines' logs.
"""

import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import traceback
import urllib.error
import urllib.request
import xml.etree.ElementTree as ET

FOLDER_ID = "kvl-sync"
DOCUMENT = "Safe.kvl"
CONFLICT_MARK = ".sync-conflict-"
MASTER = "sync-test-master"

# Generous, for two cores shared with builds and other tests: every wait polls and returns as soon
# as its condition holds, so a quiet machine is not slowed down by them.
START_TIMEOUT = 60
SETTLE_TIMEOUT = 120
POLL_SECONDS = 0.25


class Failure(Exception):
    pass


def wait_for(what, timeout, probe):
    """Calls probe until it returns a true value, which is returned; fails naming what and the
    last thing probe reported (probe returns (value, note))."""
    deadline = time.monotonic() + timeout
    note = ""
    while True:
        try:
            value, note = probe()
        except (OSError, ValueError, urllib.error.URLError) as e:
            value, note = None, f"{type(e).__name__}: {e}"
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}; last seen: {note}")
        time.sleep(POLL_SECONDS)


def free_ports(count):
    """Ports the system hands out as free now; kept open until all are chosen so none repeats."""
    sockets = []
    try:
        for _ in range(count):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind(("127.0.0.1", 0))
            sockets.append(s)
        return [s.getsockname()[1] for s in sockets]
    finally:
        for s in sockets:
            s.close()


def set_text(parent, tag, text):
    node = parent.find(tag)
    if node is None:
        node = ET.SubElement(parent, tag)
    node.text = text


class Peer:
    """One Syncthing instance with its own home (keys, config, database, log) and shared folder."""

    def __init__(self, syncthing, name, root, gui_port, sync_port):
        self.syncthing = syncthing
        self.name = name
        self.home = os.path.join(root, name, "home")
        self.folder = os.path.join(root, name, "folder")
        self.log = os.path.join(root, name, "syncthing.log")
        self.gui_port = gui_port
        self.sync_port = sync_port
        self.process = None
        self.device_id = None
        self.api_key = None

    @property
    def address(self):
        return f"tcp://127.0.0.1:{self.sync_port}"

    def environment(self):
        env = dict(os.environ)
        # Nothing of the user's own home is read or written; no upgrade, restart or default folder.
        env.update(HOME=self.home, STNOUPGRADE="1", STNORESTART="1", STNODEFAULTFOLDER="1")
        return env

    def generate(self):
        os.makedirs(self.folder)
        result = subprocess.run(
            [self.syncthing, "generate", f"--home={self.home}", "--no-default-folder",
             "--skip-port-probing"],
            env=self.environment(), capture_output=True, text=True, timeout=START_TIMEOUT)
        if result.returncode != 0:
            raise Failure(f"{self.name}: syncthing generate failed ({result.returncode}): "
                          f"{result.stdout}{result.stderr}")
        root = ET.parse(self.config_path()).getroot()
        self.device_id = root.find("device").get("id")
        self.api_key = root.find("gui/apikey").text

    def config_path(self):
        return os.path.join(self.home, "config.xml")

    def configure(self, peers):
        """Loopback only: GUI and sync on our ports, every way of finding or reaching others off,
        each peer known by its static address, one folder shared by all, watched closely."""
        tree = ET.parse(self.config_path())
        root = tree.getroot()
        gui = root.find("gui")
        gui.set("tls", "false")
        set_text(gui, "address", f"127.0.0.1:{self.gui_port}")
        options = root.find("options")
        for tag, text in [
            ("listenAddress", self.address),
            ("globalAnnounceEnabled", "false"),
            ("localAnnounceEnabled", "false"),
            ("relaysEnabled", "false"),
            ("natEnabled", "false"),
            ("urAccepted", "-1"),  # usage reporting declined
            ("crashReportingEnabled", "false"),
            ("autoUpgradeIntervalH", "0"),
            ("startBrowser", "false"),
            ("reconnectionIntervalS", "1"),
            ("setLowPriority", "false"),
        ]:
            set_text(options, tag, text)

        defaults = root.find("defaults")
        for old in root.findall("device"):
            root.remove(old)
        for old in root.findall("folder"):
            root.remove(old)
        position = list(root).index(gui)
        folder = ET.fromstring(ET.tostring(defaults.find("folder")))
        folder.set("id", FOLDER_ID)
        folder.set("label", FOLDER_ID)
        folder.set("path", self.folder)
        folder.set("fsWatcherEnabled", "true")
        folder.set("fsWatcherDelayS", "1")
        folder.set("rescanIntervalS", "5")
        for node in folder.findall("device"):
            folder.remove(node)
        # Every conflict copy is kept: losing one would lose the items only it holds.
        set_text(folder, "maxConflicts", "-1")
        # A file changed while it was being pulled is tried again in seconds, not after a minute.
        set_text(folder, "pullerPauseS", "2")
        nodes = [folder]
        for peer in peers:
            shared = ET.Element("device", id=peer.device_id, introducedBy="")
            ET.SubElement(shared, "encryptionPassword").text = ""
            folder.insert(0, shared)
            device = ET.fromstring(ET.tostring(defaults.find("device")))
            device.set("id", peer.device_id)
            device.set("name", peer.name)
            set_text(device, "address", peer.address)
            nodes.append(device)
        for offset, node in enumerate(nodes):
            root.insert(position + offset, node)
        tree.write(self.config_path())

    def start(self):
        with open(self.log, "ab") as log:
            self.process = subprocess.Popen(
                [self.syncthing, "serve", "--no-browser", "--no-restart", "--no-upgrade",
                 f"--home={self.home}", "--logflags=3"],
                env=self.environment(), stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT, start_new_session=True)

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=20)
        except ProcessLookupError:
            pass

    def rest(self, path):
        if self.process.poll() is not None:
            raise Failure(f"{self.name}: syncthing ended with code {self.process.returncode}")
        request = urllib.request.Request(f"http://127.0.0.1:{self.gui_port}{path}",
                                         headers={"X-API-Key": self.api_key})
        with urllib.request.urlopen(request, timeout=10) as response:
            return json.loads(response.read().decode("utf-8"))

    def path(self, name):
        return os.path.join(self.folder, name)

    def files(self):
        """The folder's files as Syncthing would sync them: its marker and temporaries left out."""
        return {
            name: open(self.path(name), "rb").read()
            for name in sorted(os.listdir(self.folder))
            if name != ".stfolder" and not name.startswith(".syncthing.")
        }

    def conflict_copies(self):
        return [name for name in self.files() if CONFLICT_MARK in name]


def connected(peers):
    def probe():
        notes = []
        for peer in peers:
            connections = peer.rest("/rest/system/connections")["connections"]
            for other in peers:
                if other is not peer and not connections.get(other.device_id, {}).get("connected"):
                    notes.append(f"{peer.name} not connected to {other.name}")
        return not notes, "; ".join(notes)

    wait_for("both instances to connect to each other", START_TIMEOUT, probe)


def settle(peers, what):
    """Waits until the engine has nothing left to do: every instance connected, idle, needing
    nothing, its index agreeing with its folder on disk, the other side complete as far as it
    knows, and both folders holding the same bytes; held over two looks a scan interval apart so
    a change the watcher has not reported yet is not taken for rest."""
    streak = {"since": None}

    def look():
        notes = []
        contents = [peer.files() for peer in peers]
        for peer, files in zip(peers, contents):
            status = peer.rest(f"/rest/db/status?folder={FOLDER_ID}")
            connections = peer.rest("/rest/system/connections")["connections"]
            if status["state"] != "idle":
                notes.append(f"{peer.name} {status['state']}")
            if status["needTotalItems"] != 0:
                notes.append(f"{peer.name} needs {status['needTotalItems']} items")
            if status["localFiles"] != len(files) or status["localBytes"] != sum(
                    len(b) for b in files.values()):
                notes.append(f"{peer.name} index has {status['localFiles']} files, disk "
                             f"{len(files)}")
            for other in peers:
                if other is peer:
                    continue
                if not connections.get(other.device_id, {}).get("connected"):
                    notes.append(f"{peer.name} not connected to {other.name}")
                    continue
                completion = peer.rest(
                    f"/rest/db/completion?folder={FOLDER_ID}&device={other.device_id}")
                if completion["completion"] != 100 or completion["needItems"] != 0:
                    notes.append(f"{other.name} {completion['completion']:.0f}% complete for "
                                 f"{peer.name}")
        if any(files != contents[0] for files in contents[1:]):
            notes.append("folders differ: " + " / ".join(
                f"{peer.name} {sorted(files)}" for peer, files in zip(peers, contents)))
        return notes

    def probe():
        notes = look()
        if notes:
            streak["since"] = None
            return False, "; ".join(notes)
        if streak["since"] is None:
            streak["since"] = time.monotonic()
        return time.monotonic() - streak["since"] >= 6, "quiet, holding"

    wait_for(f"the engine to settle ({what})", SETTLE_TIMEOUT, probe)


class Kvl:
    def __init__(self, program):
        self.program = program

    def run(self, args, stdin):
        return subprocess.run([self.program] + args, input=stdin.encode("utf-8"),
                              capture_output=True, timeout=120)

    def check(self, args, stdin):
        result = self.run(args, stdin)
        if result.returncode != 0:
            raise Failure(f"kvl {' '.join(args)} ended with {result.returncode}: "
                          f"{result.stderr.decode('utf-8', 'replace').strip()}")
        return result.stdout.decode("utf-8")

    def start_add(self, file, title):
        # The master password, then the new item's password.
        process = subprocess.Popen([self.program, "add", file, title], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return process, f"{MASTER}\npw-{title}\n".encode("utf-8")


def edit_both_sides(kvl, peers, rounds):
    """Each round adds one item on every side at the same moment, so that the engine keeps one
    side's version as a conflict copy. The engine settles between rounds: a file changed while
    the engine itself replaces it is the engine's to lose (it checks the file, then moves its own
    over it), which no program writing the file can prevent."""
    titles = []
    for n in range(1, rounds + 1):
        started = []
        for peer in peers:
            title = f"{peer.name}-{n}"
            titles.append(title)
            started.append((title, *kvl.start_add(peer.path(DOCUMENT), title)))
        # Input is written only once every process runs, so the saves fall close together.
        for title, process, stdin in started:
            process.stdin.write(stdin)
            process.stdin.close()
        for title, process, _ in started:
            err = process.stderr.read().decode("utf-8", "replace").strip()
            process.stdout.read()
            if process.wait(timeout=120) != 0:
                raise Failure(f"kvl add {title} ended with {process.returncode}: {err}")
            if err:
                print(f"kvl add {title}: {err}")
        settle(peers, f"round {n}")
    return titles


def merge_conflict_copies(kvl, peer):
    """Merges every conflict copy into the document on one side and deletes it there."""
    copies = peer.conflict_copies()
    for name in copies:
        listed = kvl.check(["list", peer.path(name)], MASTER + "\n").split()
        print(f"{name} holds {listed}")
        kvl.check(["merge", peer.path(DOCUMENT), peer.path(name)], f"{MASTER}\n{MASTER}\n")
        os.remove(peer.path(name))
    return copies


def run(args):
    syncthing = args.syncthing or shutil.which("syncthing")
    if not syncthing:
        print("FAILED: syncthing is not installed (scripts/install-deps.sh installs it)")
        return 1
    kvl = Kvl(args.kvl)
    if os.path.exists(args.work):
        shutil.rmtree(args.work)
    ports = free_ports(4)
    peers = [Peer(syncthing, "A", args.work, ports[0], ports[1]),
             Peer(syncthing, "B", args.work, ports[2], ports[3])]
    try:
        for peer in peers:
            peer.generate()
        for peer in peers:
            peer.configure(peers)
        for peer in peers:
            peer.start()
        for peer in peers:
            wait_for(f"{peer.name}'s REST API", START_TIMEOUT,
                     lambda peer=peer: (peer.rest("/rest/system/ping").get("ping") == "pong", ""))
        connected(peers)
        settle(peers, "empty folders")
        a, b = peers

        kvl.check(["import", a.path(DOCUMENT), "--classic", "--user", "Sync", "--need-check"],
                  MASTER + '\n{"items": [{"title": "seed", "password": "s33d"}]}')
        wait_for(f"{DOCUMENT} to reach B", SETTLE_TIMEOUT,
                 lambda: (b.files().get(DOCUMENT) == a.files().get(DOCUMENT), sorted(b.files())))
        settle(peers, "the new document")

        titles = ["seed"] + edit_both_sides(kvl, peers, args.rounds)

        merged = []
        for _ in range(5):
            copies = merge_conflict_copies(kvl, a)
            if not copies:
                break
            merged += copies
            settle(peers, f"the merge of {len(copies)} conflict copies")
        print(f"conflict copies merged: {len(merged)}: {merged}")
        if not merged:
            raise Failure("no conflict copy appeared, so the merge was not exercised: the edits "
                          "of both sides did not meet")

        for peer in peers:
            names = sorted(peer.files())
            if names != [DOCUMENT]:
                raise Failure(f"{peer.name}'s folder holds {names}, not just {DOCUMENT}")
        if a.files()[DOCUMENT] != b.files()[DOCUMENT]:
            raise Failure(f"{DOCUMENT} differs between A and B")
        for peer in peers:
            listed = kvl.check(["list", peer.path(DOCUMENT)], MASTER + "\n").splitlines()
            if sorted(listed) != sorted(titles):
                missing = sorted(set(titles) - set(listed))
                extra = sorted(t for t in set(listed) if listed.count(t) > titles.count(t))
                raise Failure(f"kvl list on {peer.name}: missing {missing}, extra or doubled "
                              f"{extra}; listed {listed}")
        print(f"both sides hold {len(titles)} items, byte-identical")
        return 0
    except Exception as e:
        print(f"FAILED: {e}" if isinstance(e, Failure) else traceback.format_exc())
        for peer in peers:
            if os.path.exists(peer.folder):
                print(f"--- {peer.name}'s folder: {sorted(os.listdir(peer.folder))}")
        for peer in peers:
            peer.stop()
            if os.path.exists(peer.log):
                print(f"--- {peer.name}'s syncthing log (last 150 lines)")
                with open(peer.log, encoding="utf-8", errors="replace") as log:
                    print("".join(log.readlines()[-150:]), end="")
        return 1
    finally:
        for peer in peers:
            peer.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kvl", required=True)
    parser.add_argument("--work", required=True, help="emptied, then holds both homes and folders")
    parser.add_argument("--syncthing")
    parser.add_argument("--rounds", type=int, default=4)
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)  # the reason comes before the logs

    # A run stopped from outside (CTest's timeout, Ctrl+C) still stops both engines and says so.
    def stopped(number, _frame):
        raise Failure(f"stopped by signal {number}")

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, stopped)
    return run(args)

if __name__ == "__main__":
    sys.exit(main())
