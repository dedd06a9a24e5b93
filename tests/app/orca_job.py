#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Does the whole job in the real window by keyboard alone while Orca, the desktop's own screen
reader, reads it, and checks what Orca says at each step.

  atspi_session.sh orca_job.py PROGRAM

PROGRAM is the built program; it runs from a copy in a temporary folder, beside data files of the
test's own, with a private data folder, so no real list or key is touched. Orca speaks through
speech-dispatcher into silence and writes what it says to its debug log, which is read line by
line: each `SPEECH OUTPUT: '...'` line is one utterance.

The job is a table of steps (STEPS): the keys sent, then what must and what must not be spoken
before the speech settles. Every step runs even when one before it failed, and every failure is
listed at the end. Exit status 0 when every step holds, 1 when one does not, 77 when a tool is
missing (1 in CI).
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# A stand-in: Orca's log records what is typed, so no real password may ever be used here.
PASSWORD = "Secr3t!x"
USERNAME = "alice"

CATALOGUE = ["http://www.alpha.example.com/", "http://www.bravo.example.com/",
             "http://www.charlie.example.com/"]
REFERRALS = ["http://www.alpha.example.com/?ref=test"]
CASH = ["http://cash-delta.example.net/", "http://cash-echo.example.net/"]
CASH_REFERRALS = ["http://cash-delta.example.net/?ref=test"]
DATA_FILES = {"vqr878qth.vqr": CATALOGUE, "ref3569.vqr": REFERRALS,
              "kzp878qth.vqr": CASH, "refcash3569.vqr": CASH_REFERRALS}

DISCLAIMER = r"Use of Quellmark is entirely at your own risk"

# How long an expected utterance may take to come, and how long Orca must stay silent before
# what it said for a step counts as complete.
EXPECT_TIMEOUT_S = 6.0
# A file dialog is the largest window Qt builds here, and the first one loads the desktop's file
# types: on a loaded machine it may take longer to be read.
DIALOG_TIMEOUT_S = 20.0
SETTLE_S = 0.5
SETTLE_LIMIT_S = 6.0
# How long a focus move may take to be spoken: on a loaded machine Orca falls seconds behind.
MOVE_TIMEOUT_S = 8.0
STARTUP_TIMEOUT_S = 45.0


def keys(*names):
    return [("key", name) for name in names]


def typed(text):
    return [("type", text)]


class Step:
    """Keys to send, then what Orca must say (every pattern, in any order) and must not say.

    With `until`, the keys are sent again and again, at most `presses` times, until what one press
    brings matches every pattern of `until` (from press `at_least` on): the way a user tabs to
    a control, or once round the window. `forbid` holds at every press.
    """

    def __init__(self, name, send, expect=(), forbid=(), until=(), presses=1, at_least=1,
                 typed_into=None, timeout=EXPECT_TIMEOUT_S):
        self.at_least = at_least
        self.timeout = timeout
        # Typing is sent only once the step before has heard the focus reach this box: typed
        # anywhere else, a password would be echoed as keys (and the steps after would not hold).
        self.typed_into = typed_into
        self.name = name
        self.send = send
        self.expect = [re.compile(p, re.IGNORECASE) for p in expect]
        # A forbidden pattern alone, or (panel, pattern): only within the panel Orca last named.
        self.forbid = [(None, re.compile(f, re.IGNORECASE)) if isinstance(f, str) else
                       (re.compile(f[0], re.IGNORECASE), re.compile(f[1], re.IGNORECASE))
                       for f in forbid]
        # Every pattern heard after one press ends the presses; none at all: press them all.
        self.until = [re.compile(p, re.IGNORECASE) for p in
                      ([until] if isinstance(until, str) else until)]
        self.presses = presses


# Controls wholly hidden beneath the shown Earn Cash panel, and beneath the disclaimer, by the
# panel they lie in: the Earn Cash panel has a Username box and a Copy username button of its own.
HIDDEN_BY_CASH = [("^Master list$", r"^Join\b"), ("^Bundle$", r"^Username"),
                  ("^Bundle$", r"^Copy username")]
HIDDEN_BY_DISCLAIMER = [("^Master list$", r"^Join\b")]
# A bundle row must never be read with the separator or its symbol name.
SEPARATOR = [r"\u00ac", r"\bnot sign\b", r"\bnot\b.*\bnot\b"]
# Any password character spoken as itself.
PASSWORD_CHARACTER = [r"^\s*[%s]\s*$" % re.escape(PASSWORD), r"^\s*(exclam|exclamation|bang)\b"]
# Something besides Orca's echo of the key itself: the press changed what is shown, and a
# screen reader user hears that it did.
SAID_MORE_THAN_THE_KEY = r"^(?!\s*(return|space|tab|left shift|escape)\s*$)\S"
MOVED = re.compile(SAID_MORE_THAN_THE_KEY, re.IGNORECASE)
BUNDLE_FILE = "job.bundle"
# Entering the bundle list (not the master list, which may show the same site).
BUNDLE_ROW = [r"^Bundle\.?$", r"bravo\.example\.com"]

STEPS = [
    # Start: the window and the first control in the tab order.
    Step("the window is read when it gets the focus", [("activate", "")],
         expect=[r"Quellmark", r"Delete entry"]),
    Step("Shift+Tab reaches Earn Cash!", keys("shift+Tab"), expect=[r"Earn Cash!"]),
    # A list says where you are, and entering it chooses nothing: Join, reached through it, has
    # no site to open. Down then goes to the next row, not the one after, and selects it.
    Step("entering the master list speaks its current row", keys("shift+Tab"),
         expect=[r"alpha\.example\.com"]),
    Step("Shift+Tab on to Join", keys("shift+Tab"), until=r"^Join\b", presses=3),
    Step("Enter presses Join: nothing was chosen, the box says to highlight an entry",
         keys("Return"), expect=[r"Please highlight entry"]),
    Step("Enter closes the box", keys("Return")),
    Step("Tab back to the master list: still on its first row", keys("Tab"),
         until=r"alpha\.example\.com", presses=3),
    Step("Down speaks the next row", keys("Down"), expect=[r"bravo\.example\.com"],
         forbid=[r"charlie"]),
    Step("Shift+Tab reaches Add -->", keys("shift+Tab"), expect=[r"^Add -->"]),
    # Enter presses a button, and what the press changed is heard.
    Step("Enter presses Add --> and the added row is heard", keys("Return"),
         expect=[r"bravo\.example\.com"]),
    Step("Shift+Tab to the bundle list: its lone row is read", keys("shift+Tab"),
         until=BUNDLE_ROW, presses=16, forbid=SEPARATOR),
    Step("Space selects the row", keys("space"), expect=[r"^selected\.?$"], forbid=SEPARATOR),
    Step("Shift+Tab to the Username box", keys("shift+Tab"), until=r"^Username", presses=3),
    Step("typing the username", typed(USERNAME), typed_into="Username"),
    # Not one character of the password is spoken, typed or taken back.
    Step("Shift+Tab to the Password box", keys("shift+Tab"), until=r"^Password", presses=3),
    Step("typing the password speaks none of it", typed(PASSWORD), forbid=PASSWORD_CHARACTER,
         typed_into="Password"),
    Step("Backspace in the password speaks no character", keys("BackSpace"),
         forbid=PASSWORD_CHARACTER, typed_into="Password"),
    Step("typing the last character again", typed(PASSWORD[-1]), forbid=PASSWORD_CHARACTER,
         typed_into="Password"),
    Step("Shift+Tab to Add", keys("shift+Tab"), until=r"^Add(?! -->)\b", presses=3),
    Step("Enter presses Add: the box says the details were added", keys("Return"),
         expect=[r"Details added"]),
    Step("Enter closes the box", keys("Return")),
    # Back through the boxes: the password box says how many characters it holds, the username
    # box its whole text; the bundle row is read as words, not symbols.
    Step("Tab to the bundle list: boxes and row are read naturally", keys("Tab"),
         until=BUNDLE_ROW, presses=16,
         expect=[r"\*{8}|(\bstar\b.*){8}|\b8 star characters\b", r"^alice\.?( selected\.?)?$",
                 r"bravo\.example\.com/?,? *username alice,? *password set"],
         forbid=SEPARATOR + [r"\balic\b"]),
    # F10 works as Alt: into the menu bar, and Escape back.
    Step("F10 puts the focus on the menu bar", keys("F10"), expect=[r"(?<!Load )\bHelp\b"]),
    Step("Escape returns to where the focus was", keys("Escape"),
         expect=[r"bravo\.example\.com"]),
    Step("F10, Right reaches Disclaimer", keys("F10", "Right"), expect=[r"Disclaimer"]),
    # The disclaimer is read, and takes the keyboard while it shows.
    Step("Enter shows the disclaimer and its text is read", keys("Return"),
         expect=[DISCLAIMER]),
    Step("Tab goes round the window once, past what the disclaimer hides, to its Hide",
         keys("Tab"), until=r"^Hide push button", at_least=5, presses=20,
         forbid=HIDDEN_BY_DISCLAIMER),
    Step("Enter presses Hide and the focus is back where it was", keys("Return"),
         expect=[r"bravo\.example\.com"]),
    # The Earn Cash panel takes the keyboard while it shows, both ways round.
    Step("Tab to Earn Cash!", keys("Tab"), until=r"^Earn Cash! push button", presses=16),
    Step("Enter shows the Earn Cash panel and the focus moves into it", keys("Return"),
         expect=[r"^Earn Cash:? panel"]),
    Step("Tab goes round the window once, past what the panel hides, to its Hide",
         keys("Tab"), until=r"^Hide push button", at_least=8, presses=30,
         forbid=HIDDEN_BY_CASH),
    Step("Shift+Tab goes round once the other way, past what the panel hides, to Hide",
         keys("shift+Tab"), until=r"^Hide push button", at_least=8, presses=30,
         forbid=HIDDEN_BY_CASH),
    Step("Enter presses Hide and the focus is back on Earn Cash!", keys("Return"),
         expect=[r"Earn Cash!"]),
    # The bundle saved, cleared and opened again, by keyboard through the file dialogs.
    Step("Tab to Save bundle", keys("Tab"), until=r"^Save bundle push button", presses=16),
    Step("Enter opens the save dialog", keys("Return"), expect=[r"\bSave\b"],
         timeout=DIALOG_TIMEOUT_S),
    Step("typing the file name", typed(BUNDLE_FILE)),
    Step("Enter saves the bundle: the box says so", keys("Return"),
         expect=[r"job\.bundle saved"]),
    Step("Enter closes the box", keys("Return")),
    Step("Shift+Tab to Clear bundle", keys("shift+Tab"), until=r"^Clear bundle push button",
         presses=16),
    Step("Enter clears the bundle and that is heard", keys("Return"),
         expect=[SAID_MORE_THAN_THE_KEY]),
    Step("Shift+Tab to Open bundle", keys("shift+Tab"), until=r"^Open bundle push button",
         presses=16),
    Step("Enter opens the open dialog", keys("Return"), expect=[r"\bOpen\b"],
         timeout=DIALOG_TIMEOUT_S),
    Step("typing the file name", typed(BUNDLE_FILE)),
    Step("Enter opens the bundle", keys("Return"), expect=[SAID_MORE_THAN_THE_KEY]),
    Step("Tab to the bundle list: the opened row is read naturally", keys("Tab"),
         until=BUNDLE_ROW, presses=16,
         expect=[r"bravo\.example\.com/?,? *username alice,? *password set"], forbid=SEPARATOR),
]


def password_spoken(utterance):
    """The password, or all of it but its last character, anywhere in what was said."""
    said = utterance.lower()
    return PASSWORD.lower() in said or PASSWORD[:-1].lower() in said


class Failure(Exception):
    pass


def need(tools):
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("orca_job: missing " + ", ".join(missing) + " (Debian packages orca, "
              "speech-dispatcher-espeak-ng, openbox, xdotool, bsdutils)", file=sys.stderr)
        sys.exit(1 if os.environ.get("CI") == "true" else 77)


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


def run(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True, check=False)


class Speech:
    """What Orca has said so far, read from its debug log."""

    # The utterance, then the voice it is spoken in: 'Add push button.'{'established': False}
    PATTERN = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{")
    PANEL = re.compile(r"^(.*): panel\.?$")

    def __init__(self, log):
        self.log = log

    def all(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as handle:
                text = handle.read()
        except FileNotFoundError:
            return []
        said = []
        for line in text.splitlines():
            match = self.PATTERN.search(line.rstrip("\r"))
            if match and match.group(1).strip():
                said.append(match.group(1))
        return said

    def since(self, mark):
        return self.all()[mark:]

    def panels(self):
        """For each utterance, the panel Orca last named before it."""
        panel = None
        named = []
        for utterance in self.all():
            match = self.PANEL.match(utterance.strip())
            if match:
                panel = match.group(1)
            named.append(panel)
        return named

    def size(self):
        try:
            return os.path.getsize(self.log)
        except OSError:
            return 0

    def settle(self, mark):
        """Waits until Orca has been idle for SETTLE_S, at most SETTLE_LIMIT_S: its log, which
        grows with every event it takes in, has stopped growing. Silence alone is not enough:
        on a loaded machine Orca may still be working through the events of a key when it
        pauses between two utterances, and what it says next belongs to that key."""
        deadline = time.monotonic() + SETTLE_LIMIT_S
        size = self.size()
        quiet_since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.size()
            if now != size:
                size = now
                quiet_since = time.monotonic()
            elif time.monotonic() - quiet_since >= SETTLE_S:
                break
        return self.since(mark)


def send(actions, window):
    for kind, value in actions:
        if kind == "activate":
            run("xdotool", "windowactivate", "--sync", window)
        elif kind == "key":
            run("xdotool", "key", "--clearmodifiers", value)
        else:
            run("xdotool", "type", "--delay", "150", "--", value)


def first_missing(patterns, said):
    for pattern in patterns:
        if not any(pattern.search(utterance) for utterance in said):
            return pattern
    return None


def run_step(step, speech, window):
    """Runs one step; gives its failures (empty when it holds) and what was said."""
    failures = []
    mark = len(speech.all())
    if step.presses == 1 and not step.until:
        send(step.send, window)
        if step.expect:
            try:
                wait_for(lambda: first_missing(step.expect, speech.since(mark)) is None,
                         step.timeout, "speech")
            except Failure:
                pass
        said = speech.settle(mark)
    else:
        reached = False
        for press in range(1, step.presses + 1):
            press_mark = len(speech.all())
            send(step.send, window)
            # Each press moves the focus: what Orca says of it is awaited before the silence
            # after it counts, so that a slow answer is not taken for the next press's.
            try:
                wait_for(lambda: first_missing([MOVED], speech.since(press_mark)) is None,
                         MOVE_TIMEOUT_S, "speech")
            except Failure:
                pass
            said_now = speech.settle(press_mark)
            if (step.until and press >= step.at_least and
                    first_missing(step.until, said_now) is None):
                reached = True
                break
        said = speech.since(mark)
        if step.until and not reached:
            failures.append("never heard %s in %d presses" % (
                " and ".join("/%s/" % p.pattern for p in step.until), step.presses))
    missing = first_missing(step.expect, said)
    if missing is not None:
        failures.append("never heard /%s/" % missing.pattern)
    panels = speech.panels()[mark:mark + len(said)]
    for panel, pattern in step.forbid:
        for utterance, where in zip(said, panels):
            if pattern.search(utterance) and (panel is None or
                                              (where is not None and panel.search(where))):
                failure = "heard /%s/%s: %r" % (pattern.pattern, " in " + where if panel else "",
                                                utterance)
                if failure not in failures:
                    failures.append(failure)
    return failures, said


def start_speech(home, config):
    # Speech goes to libao's null driver: without a sound device Orca hangs after a few
    # utterances while speech-dispatcher waits for audio that never plays.
    shutil.copytree("/etc/speech-dispatcher", os.path.join(config, "speech-dispatcher"))
    with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "a",
              encoding="utf-8") as conf:
        conf.write('\nAudioOutputMethod "libao"\n')
    with open(os.path.join(home, ".libao"), "w", encoding="utf-8") as libao:
        libao.write("default_driver=null\n")


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid), encoding="ascii") as handle:
            return [int(child) for child in handle.read().split()]
    except OSError:
        return []


def end(process, pid=None):
    """Ends a process by its id: SIGTERM, then SIGKILL when it lingers."""
    pid = pid or (process.pid if process else None)
    if not pid:
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    if process is not None:
        try:
            process.wait(timeout=5)
            return
        except subprocess.TimeoutExpired:
            pass
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    if process is not None:
        process.wait()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    need(["orca", "speech-dispatcher", "openbox", "xdotool", "xprop", "script"])
    program = os.path.abspath(sys.argv[1])
    home = os.environ["HOME"]
    config = os.environ.get("XDG_CONFIG_HOME", os.path.join(home, ".config"))
    runtime = os.environ["XDG_RUNTIME_DIR"]
    started = time.monotonic()

    work = tempfile.mkdtemp(prefix="quellmark-orca-")
    folder = os.path.join(work, "program")
    os.mkdir(folder)
    # The program reads its data files from its own folder: a copy of it, beside the test's lists.
    shutil.copy2(program, folder)
    for name, lines in DATA_FILES.items():
        with open(os.path.join(folder, name), "w", encoding="cp1252", newline="") as data:
            data.write("".join(line + "\r\n" for line in lines))
    os.environ["XDG_DATA_HOME"] = os.path.join(work, "data")
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    start_speech(home, config)
    log = os.path.join(work, "orca.log")
    speech = Speech(log)

    window_manager = orca = window = None
    orca_pid = None
    failures = []
    try:
        window_manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                          stderr=open(os.path.join(work, "openbox.log"), "w"))

        def window_manager_up():
            if window_manager.poll() is not None:
                with open(os.path.join(work, "openbox.log"), encoding="utf-8") as told:
                    raise Failure("openbox ended: " + told.read().strip())
            return "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout

        wait_for(window_manager_up, STARTUP_TIMEOUT_S, "the window manager")
        # Orca will not start while any other Orca of the same user runs on the machine (another
        # desktop session, another run of this test), which it finds with pgrep. This session has
        # its own bus and screen, so its Orca is given a pgrep that finds none.
        tools = os.path.join(work, "bin")
        os.mkdir(tools)
        with open(os.path.join(tools, "pgrep"), "w", encoding="ascii") as pgrep:
            pgrep.write("#!/bin/sh\nexit 1\n")
        os.chmod(os.path.join(tools, "pgrep"), 0o755)
        orca_environment = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"])
        # `script` gives Orca a terminal for its debug output and writes it line by line.
        orca = subprocess.Popen(["script", "-qfc", "exec orca --debug-file=/dev/tty", log],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=orca_environment)
        orca_pid = wait_for(lambda: next(iter(children(orca.pid)), None), 10, "Orca to start")
        wait_for(lambda: speech.all(), STARTUP_TIMEOUT_S, "Orca's first words")

        window = subprocess.Popen([os.path.join(folder, os.path.basename(program))],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window_id = wait_for(
            lambda: run("xdotool", "search", "--onlyvisible", "--pid", str(window.pid),
                        "--name", "^Quellmark$").stdout.split(),
            STARTUP_TIMEOUT_S, "the window")[0]

        # QUELLMARK_ORCA_LAST=N, or the name of a step, stops after that step, to try the start
        # of the job alone.
        last = os.environ.get("QUELLMARK_ORCA_LAST") or str(len(STEPS))
        last = int(last) if last.isdigit() else [step.name for step in STEPS].index(last) + 1
        focus_heard = True
        for number, step in enumerate(STEPS[:last], 1):
            if step.typed_into and not focus_heard:
                step_failures, said = ["not sent: the focus was not heard on the %s box" %
                                       step.typed_into], []
            else:
                step_failures, said = run_step(step, speech, window_id)
            if not step.typed_into:
                focus_heard = not step_failures
            status = "FAIL" if step_failures else "ok"
            print("%2d %-4s %s" % (number, status, step.name))
            print("         heard: " + " | ".join(said))
            for failure in step_failures:
                print("         " + failure)
                failures.append("%d %s: %s" % (number, step.name, failure))
            if window.poll() is not None:
                failures.append("the program ended at step %d" % number)
                break

        # The save dialog starts in the program's folder, which is the test's own.
        saved = [step.name for step in STEPS].index("Enter saves the bundle: the box says so")
        if last > saved and not os.path.isfile(os.path.join(folder, BUNDLE_FILE)):
            failures.append("the bundle was not saved as " + BUNDLE_FILE)
        # Its characters one by one are looked for while it is typed (PASSWORD_CHARACTER); the
        # word itself must not be heard at all, also later, when the boxes and rows are read.
        for utterance in speech.all():
            if password_spoken(utterance):
                failures.append("the password was spoken: %r" % utterance)
    except Failure as failure:
        failures.append(str(failure))
    finally:
        end(window)
        # Orca does not heed SIGTERM while it waits: it is ended by its own id.
        if orca_pid:
            try:
                os.kill(orca_pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        end(orca)
        pid_file = os.path.join(runtime, "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pid_file, encoding="ascii") as handle:
                end(None, int(handle.read().strip()))
        except (OSError, ValueError):
            pass
        end(window_manager)
        if os.environ.get("QUELLMARK_ORCA_LOG"):
            shutil.copy(log, os.environ["QUELLMARK_ORCA_LOG"])
        shutil.rmtree(work, ignore_errors=True)

    print("took %.0f s" % (time.monotonic() - started))
    if failures:
        print("\n%d failures:" % len(failures))
        for failure in failures:
            print("  " + failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
