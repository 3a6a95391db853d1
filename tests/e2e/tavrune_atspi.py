"""Drive the real Tavrune window from outside, through the accessibility bus.

A `Session` starts a private X server (Xvfb), a private D-Bus session bus and
the accessibility bus on it; `Session.launch` starts the program there on a
temporary documents folder and returns an `App` whose helpers find controls by
role and name, press them, type, wait on the window's state and take
screenshots. Nothing in the program exists for these tests: it is found and
pressed the way assistive technology does.

Run with Debian's /usr/bin/python3 (pyatspi comes from python3-pyatspi).
One Session per Python process: libatspi binds to the first bus it sees.

    with Session() as session:
        app = session.launch(TAVRUNE, documents=folder)
        frame = app.wait_for(lambda: app.find("frame", "Tavrune: Interactive Non-Fiction"))
        app.press(app.find("push button", "Campaign Store"))
        app.screenshot("/tmp/store.png")
"""

import atexit
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

DEFAULT_TIMEOUT = 10.0
# Until a started program is on the accessibility bus: about a second on an
# idle machine, many more while it is busy with builds.
STARTUP_TIMEOUT = 30.0


class HarnessError(AssertionError):
    """A control did not appear or the window did not reach a state in time."""


def _wait(predicate, timeout, interval, describe):
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except Exception as error:  # the tree changes under us while we look
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise HarnessError(f"timed out after {timeout:.1f} s waiting for {describe}{detail}")
        time.sleep(interval)


def _stop(process, timeout=5.0):
    """Ends one process we started, by its pid, reaps it and closes its pipe."""
    if process is None:
        return
    if process.stdout is not None:
        process.stdout.close()
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def _exit_on_terminate(signum, frame):
    # A test run ended from outside (a time limit, a runner stopped): leave
    # through SystemExit, so that every open Session closes what it started.
    sys.exit(128 + signum)


signal.signal(signal.SIGTERM, _exit_on_terminate)


class Session:
    """A private display, session bus and accessibility bus."""

    def __init__(self, width=1280, height=800):
        self.width = width
        self.height = height
        self.processes = []
        self.apps = []
        self.folder = None
        self.env = None
        self.display = None

    def __enter__(self):
        atexit.register(self.close)
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _spawn(self, args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.processes.append(process)
        return process

    def _start(self):
        self.folder = tempfile.mkdtemp(prefix="tavrune-e2e-")
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)

        # Xvfb picks a free display and writes its number to the pipe. Without
        # -noreset it resets whenever its last client leaves (a program quit,
        # the accessibility bus launcher done), and a program that connects
        # during the reset fails with "could not connect to display".
        read_end, write_end = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise HarnessError("Xvfb did not start")
        self.display = ":" + number

        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise HarnessError("the session bus did not start")

        env = dict(os.environ)
        env.pop("AT_SPI_BUS_ADDRESS", None)  # with it, Qt 6.4 never registers
        env.update(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=address,
                   XDG_RUNTIME_DIR=runtime)
        self.env = env
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"],
                    env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def bus_answers():
            reply = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                env=env, capture_output=True, text=True)
            return reply.returncode == 0 and "unix:" in reply.stdout
        _wait(bus_answers, 10.0, 0.05, "the accessibility bus")

        # libatspi reads these when it is first imported.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = env[key]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

    def launch(self, program, documents, args=(), extra_env=None, cwd=None):
        """Starts the program on this display with the given documents folder
        (and working folder, when given)."""
        env = dict(self.env)
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   TAVRUNE_DOCUMENTS_DIR=str(documents))
        if extra_env:
            env.update(extra_env)
        log_path = os.path.join(self.folder, f"app-{len(self.apps)}.log")
        # The program writes through its own copy of the descriptor.
        with open(log_path, "w") as log:
            process = self._spawn([str(program), *args], env=env, stdout=log,
                                  stderr=subprocess.STDOUT, cwd=cwd)
        app = App(self, process, log_path)
        self.apps.append(app)
        return app

    def close(self):
        for process in reversed(self.processes):
            _stop(process)
        self.processes = []
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None


class App:
    """The program under test, seen through the accessibility bus."""

    def __init__(self, session, process, log_path):
        self.session = session
        self.process = process
        self.log_path = log_path
        self._root = None

    # --- the program

    def log(self):
        """Everything the program wrote to its standard output and error so far."""
        with open(self.log_path) as file:
            return file.read()

    def alive(self):
        return self.process.poll() is None

    def quit(self, timeout=5.0):
        """Asks the program to end (as a window manager would) and waits for it."""
        if self.alive():
            self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()

    # --- the accessible tree

    def root(self, timeout=STARTUP_TIMEOUT):
        """The program's application node on the accessibility bus."""
        import pyatspi

        def find_application():
            if not self.alive():
                raise HarnessError("the program ended:\n" + self.log())
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                application = desktop.getChildAtIndex(index)
                if application is not None and application.get_process_id() == self.process.pid:
                    return application
            return None
        if self._root is None:
            try:
                self._root = _wait(find_application, timeout, 0.05,
                                   "the program on the accessibility bus")
            except HarnessError as error:
                # Running but not on the bus: what it wrote tells why.
                raise HarnessError(f"{error}; the program wrote:\n{self.log()}") from None
        return self._root

    @staticmethod
    def showing(node):
        import pyatspi
        return node.getState().contains(pyatspi.STATE_SHOWING)

    def find_all(self, role=None, name=None, showing=True, within=None):
        """Every node below `within` (the application) with that role name
        ("push button", "frame", "dialog", "list item", ...) and accessible name.
        Hidden items stay in the tree without the showing state: they are
        left out unless showing=False."""
        def walk():
            start = within if within is not None else self.root()
            found = []
            stack = [start]
            while stack:
                node = stack.pop()
                if node is None:
                    continue
                matches = (role is None or node.getRoleName() == role) and \
                          (name is None or node.name == name)
                if matches and node is not start and (not showing or self.showing(node)):
                    found.append(node)
                for index in range(node.childCount - 1, -1, -1):
                    stack.append(node.getChildAtIndex(index))
            return found
        return self._steady(walk)

    @staticmethod
    def _steady(read, timeout=3.0):
        """Runs read, a walk over the tree, again while a node it reached goes
        away under it (a turn replaces the story's items while the walk runs):
        the result is the tree as it stood during one whole walk."""
        from gi.repository import GLib
        deadline = time.monotonic() + timeout
        while True:
            try:
                return read()
            except GLib.GError:
                if time.monotonic() >= deadline:
                    raise
                time.sleep(0.05)

    def find(self, role=None, name=None, showing=True, within=None):
        """The first matching node, or None."""
        nodes = self.find_all(role, name, showing, within)
        return nodes[0] if nodes else None

    def focused(self):
        """The showing node that holds the keyboard focus, or None."""
        import pyatspi
        nodes = self._steady(lambda: [node for node in self.find_all()
                                      if node.getState().contains(pyatspi.STATE_FOCUSED)])
        return nodes[-1] if nodes else None

    def wait_for_focus(self, role, name, timeout=DEFAULT_TIMEOUT):
        """Waits until the node with that role and name holds the keyboard focus."""
        def focus_is_there():
            node = self.focused()
            return node is not None and node.getRoleName() == role and node.name == name
        try:
            return self.wait_for(lambda: focus_is_there() and self.focused(), timeout,
                                  f'the focus on {role} "{name}"')
        except HarnessError as error:
            node = self.focused()
            where = f'{node.getRoleName()} "{node.name}"' if node is not None else "nothing"
            raise HarnessError(f"{error}; it is on {where}") from None

    def wait_for(self, predicate, timeout=DEFAULT_TIMEOUT, describe="the window's state"):
        """Polls predicate until it returns a true value, which it returns."""
        def check():
            if not self.alive():
                raise HarnessError("the program ended:\n" + self.log())
            return predicate()
        return _wait(check, timeout, 0.05, describe)

    def wait_for_node(self, role, name, timeout=DEFAULT_TIMEOUT, within=None):
        return self.wait_for(lambda: self.find(role, name, within=within), timeout,
                             f'{role} "{name}"')

    def wait_gone(self, role, name, timeout=DEFAULT_TIMEOUT):
        self.wait_for(lambda: self.find(role, name) is None, timeout, f'{role} "{name}" to go away')

    def texts(self, within=None):
        """The names of every showing label and static text, in tree order."""
        def read():
            start = within if within is not None else self.root()
            return [node.name for node in reversed(self.find_all(within=start))
                    if node.getRoleName() in ("label", "static", "text") and node.name]
        return self._steady(read)

    def dump(self, node=None, depth=0):
        """The tree below node as indented text, for debugging a test."""
        node = node if node is not None else self.root()
        lines = ["  " * depth + f"{node.getRoleName()} \"{node.name}\"" +
                 ("" if self.showing(node) else " (hidden)")]
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                lines.append(self.dump(child, depth + 1))
        return "\n".join(lines)

    # --- acting

    def press(self, node):
        """Runs the node's press action (what a screen reader's activate does)."""
        action = node.queryAction()
        for index in range(action.nActions):
            if action.getName(index) in ("Press", "press", "click", "Toggle"):
                action.doAction(index)
                return
        raise HarnessError(f'{node.getRoleName()} "{node.name}" has no press action')

    def center(self, node):
        import pyatspi
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def click(self, node):
        """A real mouse click at the centre of the node (for controls without a press action)."""
        x, y = self.center(node)
        self.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")

    def focus(self):
        """Gives the program's window the keyboard. Without a window manager
        nothing else does: keys go to whatever window X has focused, which
        depends on where the pointer happens to be and on what ran before."""
        windows = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                  str(self.process.pid)],
                                 env=self.session.env, check=True, capture_output=True, text=True)
        for window in windows.stdout.split():
            # Fails harmlessly for a window that is not viewable (yet).
            subprocess.run(["xdotool", "windowfocus", window], env=self.session.env,
                           capture_output=True)

    def key(self, *keys):
        """Presses keys by X name ("Escape", "Tab", "Return", "ctrl+q") in the
        program's window."""
        self.focus()
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self.focus()
        self.xdotool("type", "--delay", "20", text)

    def resize(self, width, height):
        """Resizes the program's window (e.g. to try the narrow layout) and puts
        it at the top left of the screen."""
        windows = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                  str(self.process.pid)],
                                 env=self.session.env, check=True, capture_output=True, text=True)
        for window in windows.stdout.split():
            self.xdotool("windowmove", window, "0", "0")
            self.xdotool("windowsize", "--sync", window, str(width), str(height))

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.session.env, check=True)

    def screenshot(self, path):
        """Saves the whole screen as a PNG."""
        subprocess.run(["import", "-display", self.session.display, "-window", "root", str(path)],
                       env=self.session.env, check=True)
        return path

    def pixel(self, x, y):
        """The screen's colour at (x, y) as "#rrggbb"."""
        reply = subprocess.run(
            ["import", "-display", self.session.display, "-window", "root", "-crop",
             f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
            env=self.session.env, check=True, capture_output=True, text=True)
        for word in reply.stdout.split():
            if word.startswith("#") and len(word) >= 7:
                return word[:7].lower()
        raise HarnessError("no colour in: " + reply.stdout)


class SessionTestCase(unittest.TestCase):
    """A test case whose tests share one Session at 1280 x 800 (libatspi allows
    one per process); `start` launches a program that is quit after the test."""

    session = None

    @classmethod
    def setUpClass(cls):
        cls.session = Session(width=1280, height=800).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def start(self, program, documents, **options):
        app = self.session.launch(program, documents, **options)
        self.addCleanup(app.quit)
        return app


class CampaignServer:
    """`tavrune-cli serve` (the program `cli`) on 127.0.0.1 on a free port,
    serving `folder`, at most `rate` bytes a second when rate is set."""

    def __init__(self, cli, folder, rate=0):
        command = [cli, "serve", folder, "--port", "0"]
        if rate:
            command += ["--rate", str(rate)]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline().split()
        if len(line) != 2 or line[0] != "port":
            self.stop()
            raise AssertionError("the campaign server did not start")
        self.url = "http://127.0.0.1:" + line[1]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(5)
        self.process.stdout.close()
