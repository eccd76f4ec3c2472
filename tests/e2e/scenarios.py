"""End-to-end scenarios: the built program on a real display, used as a
person uses it (mouse presses, a window manager's close request) and
checked by what the screen and a screen reader show. The display is an X
server (xscreen.py) or a Wayland compositor (swayscreen.py, ...); desktop.py
chooses.

Usage: scenarios.py SCENARIO PROGRAM WORKDIR
Expects DISPLAY, or the compositor of scripts/wayland-session.sh, and a
D-Bus session with the accessibility bus (run.sh, wayland.sh).
"""

import configparser
import ctypes
import os
import random
import shutil
import signal
import subprocess
import sys
import time

from a11y import Reader
from desktop import open_screen
from xscreen import BLACK, RED, WHITE, Screen, find_windows, press, window_title  # noqa: F401

START_TEXT = ('Zum Starten hier klicken [] Linke Maustaste = normal, '
              'Rechte Maustaste= Unterscheidungstest')
PREMATURE = 'Zu früh reagiert! Falschreaktion {}. Testabbruch bei 3!'
ABORT = '3 falsche Reaktionen. Test wird abgebrochen!'
MAIN_TITLE = 'Zappomat'
BOX_TITLE = 'zappomat'
WRONG_COLOUR = 'Reaktion auf die falsche Farbe! Falschreaktion {}. Testabbruch bei 3!'
YELLOW = (255, 255, 0)
CLIENT_SIZE = (792, 573)  # 11880 x 8595 twips at 96 dpi
TRIALS = 25
MISS_BAR = 5000 / 15  # a 500 ms bar: 5000 twips, in pixels at 96 dpi

# Generous bounds for things that must happen; none is a claim on speed.
STARTUP = 30     # program start and its registration with the screen reader bus
NEXT_DISC = 15   # a disc follows 1.2 to 4.2 s after the previous trial closed
REACTION = 10    # the screen's answer to a press or a close request
QUIET = 5        # longer than the longest delay: no disc may come in this time
# A press meant to find no disc comes this long after the disc went, as a
# person's premature one does: under XWayland the program cannot see when
# the compositor shows the clear, and a press within some frames after it
# may have been made on the disc still shown, which is no false reaction.
AFTER_DISC = 0.3
BOX_CHECK = 0.25  # how often a watch for the next disc looks for a message box
# Where the smoke's recorded times may lie against the robot's bounds, in
# ms. None may lie more than LATE below the robot's low bound (press sent -
# first sight of the disc): its onset would have been read late; two
# whole-millisecond readings and a loaded machine's wake-ups make up LATE.
LATE = 3
# Per desk (see desk()): `early`, how far the least of them may lie above
# the low bound, and `slack`, how far their median may lie above the high
# bound (press taken - last look without the disc), which the press's way
# into the program lengthens. Where the onset is the screen's (a bare X
# server, mutter's frame reports, sway's and weston's presentation) the
# robot's first sight is within a look of it, and an onset a few ms early
# fails there. Elsewhere the program's onset is up to a frame or two early,
# or the robot sees late (mutter's 30 Hz screencast, cage's nested output),
# by what the bench measures. Where a robot's looks take a capture each,
# its high bound is loose, and 0 keeps the median within it.
DESK_BOUNDS = {  # desk: (early, slack)
    'x11-none': (2, 2),  # the program reads the round trip's reply a little late
    'x11-mutter': (3, 2),
    'x11-xfwm4': (5, 4),  # xfwm4 composites 1 to 3 ms after the server had the disc
    'x11-picom': (4, 3),
    'sway': (3, 0),
    'sway-xwayland': (20, 0),  # XWayland's Present timer: up to a frame
    'weston': (3, 0),
    'weston-xwayland': (37, 20),  # weston takes XWayland's pixels two frames late
    'mutter': (25, 25),  # the screencast takes every other frame
    'mutter-xwayland': (33, 35),  # up to a frame, and the screencast's
    'kwin': (8, 0),  # screenshots place the disc within half a frame
    'kwin-xwayland': (20, 0),
    'cage': (22, 22),  # cage's output reaches its X server a frame late
    'cage-xwayland': (22, 22),
}

PR_SET_PDEATHSIG = 1  # prctl: the signal a process gets when its parent ends


def desk():
    """The desk the scenario runs on: the X11 window manager (x11-none for a
    bare server), or the Wayland compositor, with -xwayland for an X client."""
    compositor = os.environ.get('RIG_COMPOSITOR')
    if compositor is None:
        return 'x11-' + os.environ.get('RIG_WM', 'none')
    return compositor + ('-xwayland' if os.environ.get('QT_QPA_PLATFORM') == 'xcb' else '')


class Failure(Exception):
    def __init__(self, what, expected, seen):
        super().__init__(what)
        self.what, self.expected, self.seen = what, expected, seen
        self.image = None  # the screen as checked, when a check read one


def check(what, expected, seen):
    if expected != seen:
        raise Failure(what, expected, seen)


def wait_for(what, probe, timeout, interval=0.02):
    """Polls probe() -> (done, seen) until done; fails with the last seen."""
    deadline = time.monotonic() + timeout
    while True:
        done, seen = probe()
        if done:
            return seen
        if time.monotonic() > deadline:
            raise Failure(what, f'within {timeout} s', seen)
        time.sleep(interval)


def step(text):
    print(f'ok: {text}', flush=True)


class Session:
    """One display on which the program is started, used and ended."""

    # The chart's bars in screen pixels: a scaled desktop makes them larger.
    miss_bar = MISS_BAR
    bar_width = 5

    def __init__(self, program, workdir):
        self.program, self.workdir = program, workdir
        self.screen = open_screen()
        self.runs = 0
        self.proc = None

    # Program lifecycle

    def launch(self, *args, env=None, cpu=None):
        """Starts the program with args, and with env added to the environment;
        with cpu, confined to that one processor."""
        self.runs += 1
        self.log = os.path.join(self.workdir, f'program-{self.runs}.log')
        log = open(self.log, 'w')
        self.proc = subprocess.Popen([self.program, *args], stdin=subprocess.DEVNULL,
                                     stdout=log, stderr=subprocess.STDOUT,
                                     env={**os.environ, **(env or {})},
                                     preexec_fn=None if cpu is None else lambda: pin(cpu))
        log.close()
        # run.sh ends the program through this file if the driver is killed.
        with open(os.path.join(self.workdir, 'program.pid'), 'w') as f:
            f.write(str(self.proc.pid))
        self.reader = Reader(self.proc.pid, self.screen.place)

        def main_window():
            self.expect_running()
            ids = self.screen.find_windows(MAIN_TITLE, self.proc.pid)
            return bool(ids), ids[0] if ids else 'no mapped window titled "Zappomat"'
        self.window = wait_for('the main window to show', main_window, STARTUP, 0.1)
        check('main window title', MAIN_TITLE, self.screen.window_title(self.window))
        self.left, self.top, width, height = self.screen.geometry(self.window)
        # A kiosk sizes the window itself; elsewhere it keeps the size it asks for.
        sized = getattr(self.screen, 'client_size', None)
        check('client size in pixels at 96 dpi' if sized is None else 'client size given by the desktop',
              sized(self.window, CLIENT_SIZE) if sized else CLIENT_SIZE, (width, height))
        self.width, self.height = width, height
        # The chart's bars are placed on the outer width, the frame that a
        # window manager draws around the client area included. A Screen
        # whose desktop draws no such frame need not tell.
        frame = getattr(self.screen, 'frame_extents', None)
        left, right = frame(self.window)[:2] if frame else (0, 0)
        self.outer_width = width + left + right
        wait_for('the program to register with the accessibility bus',
                 lambda: (self.reader.labels() is not None, self.reader.tree()), STARTUP, 0.1)
        step(f'program started, window {self.window} "{MAIN_TITLE}" {width}x{height}')

    def close(self):
        self.stop()
        self.screen.close()

    def expect_running(self):
        code = self.proc.poll()
        if code is not None:
            raise Failure('the program to keep running', 'running', f'exited with status {code}')

    def stop(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        pidfile = os.path.join(self.workdir, 'program.pid')
        if os.path.exists(pidfile):
            os.remove(pidfile)

    def close_and_expect_exit(self, when):
        """A desktop that offers no way to close the window says why: the
        program then gets SIGTERM, as at the end of the session."""
        unclosable = self.screen.send_close_request(self.window)
        if unclosable:
            step(f'no close on this desktop ({unclosable}): SIGTERM instead')
            self.terminate_and_expect_exit(when)
            return
        self._expect_exit('closing the window', 'the close request', when)

    def terminate_and_expect_exit(self, when):
        """SIGTERM, as a session's end or kill sends it."""
        self.proc.send_signal(signal.SIGTERM)
        self._expect_exit('SIGTERM', 'SIGTERM', when)

    def _expect_exit(self, action, cause, when):
        code = self.wait_exit()
        if code is None:
            raise Failure(f'the program to end after {cause} {when}', f'within {REACTION} s',
                          'still running')
        check(f'exit status after {action} {when}', 0, code)
        step(f'{action} {when} ended the program with status 0')
        self.stop()

    def wait_exit(self):
        """The program's exit status, or None if it still runs after REACTION s."""
        try:
            return self.proc.wait(REACTION)
        except subprocess.TimeoutExpired:
            return None

    # Presses, as a person makes them

    def press_start_text(self, button=1):
        """A press in the top third of the window, on the start text; by
        default the left button (buttons numbered as in X: 2 middle, 3 right)."""
        self.screen.press(self.left + self.width // 2, self.top + self.height // 6, button)

    def press_centre(self, button=1):
        """Returns when the press was sent and taken, as the screen's press()."""
        return self.screen.press(self.left + self.width // 2, self.top + self.height // 2, button)

    def press_after_disc(self):
        """A press at the centre with no disc, some time after the last went."""
        time.sleep(AFTER_DISC)
        return self.press_centre()

    # The disc, read from the screen

    def disc_samples(self):
        """Colours at the window's centre and 80 px left, right, above and below."""
        cx, cy = self.left + self.width // 2, self.top + self.height // 2
        image = self.screen.grab(cx - 80, cy - 80, 161, 161)
        return [image.pixel(x, y) for x, y in ((80, 80), (0, 80), (160, 80), (80, 0), (80, 160))]

    def wait_disc(self, what, no_box=False, report=True, colours=(RED,)):
        """Waits for a red disc, or one of `colours`, and returns its colour;
        with no_box, fails if a message box opens."""
        polls = 0

        def probe():
            nonlocal polls
            polls += 1
            self.expect_running()
            if no_box and polls % 5 == 0 and BOX_TITLE in self.screen.visible_titles():
                raise Failure(what, 'no message box', f'message box {self.reader.message_boxes()}')
            samples = self.disc_samples()
            return (samples[0] in colours and all(c == samples[0] for c in samples),
                    f'colours at centre and around: {samples}')
        wait_for(what, probe, NEXT_DISC)
        colour = self.disc_samples()[0]
        if report:
            step(what)
        return colour

    def wait_disc_gone(self, what, report=True):
        def probe():
            samples = self.disc_samples()
            return all(c == BLACK for c in samples), f'colours at centre and around: {samples}'
        wait_for(what, probe, REACTION)
        if report:
            step(what)

    def watch_disc_onset(self):
        """Waits for the next red disc; returns when the last look without
        it began and when the first look with it ended (monotonic s), or
        None if a message box opens instead."""
        start = time.monotonic()
        before = start
        asked = None
        while True:
            self.expect_running()
            # The screen reader is slow to ask: a disc that shows meanwhile
            # is known only to within that time, so it is asked seldom.
            if asked is None or time.monotonic() - asked > BOX_CHECK:
                if self.reader.message_boxes():
                    return None
                asked = time.monotonic()
            began = time.monotonic()
            samples = self.disc_samples()
            ended = time.monotonic()
            if samples[0] == RED and all(c == RED for c in samples):
                return before, ended
            if ended - start > NEXT_DISC:
                raise Failure('a red disc', f'within {NEXT_DISC} s',
                              f'colours at centre and around: {samples}')
            before = began

    def expect_no_disc_for(self, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            samples = self.disc_samples()
            if RED in samples:
                raise Failure(what, f'no disc for {seconds} s', f'colours at centre and around: {samples}')
            time.sleep(0.05)
        step(what)

    # Labels and message boxes, read as a screen reader reads them

    def expect_labels(self, what, label1_showing, label2_showing):
        def probe():
            labels = self.reader.labels()
            if labels is None:
                return False, 'no labels'
            seen = (labels[0].name, labels[0].showing, labels[1].showing)
            return seen == (START_TEXT, label1_showing, label2_showing), labels
        labels = wait_for(f'{what}: Label1 {"shown" if label1_showing else "hidden"} '
                          f'with the start text, Label2 {"shown" if label2_showing else "hidden"}',
                          probe, REACTION)
        step(what)
        return labels

    def expect_start_screen(self, what, results):
        label1, label2 = self.expect_labels(what, True, results)
        x, y, w, h = label1.extents
        check('start text label covers the full width and the top third (x, y, w, h)',
              (self.left, self.top, self.width, round(self.height / 3)), (x, y, w, h))
        return label1, label2

    def expect_box(self, text):
        def titled():
            self.expect_running()
            ids = self.screen.find_windows(BOX_TITLE, self.proc.pid)
            return bool(ids), ids or self.screen.visible_titles()
        ids = wait_for(f'a message box titled "{BOX_TITLE}" saying "{text}"', titled, REACTION, 0.05)
        check('message box window title', BOX_TITLE, self.screen.window_title(ids[0]))

        def read():
            boxes = self.reader.message_boxes()
            return len(boxes) == 1 and boxes[0][2] is not None, boxes
        boxes = wait_for('the message box to reach the screen reader', read, REACTION)
        title, texts, self.ok_button = boxes[0]
        check('message box title (screen reader)', BOX_TITLE, title)
        check('message box text (screen reader)', [text], texts)
        step(f'message box "{title}": "{text}"')

    def dismiss_box(self):
        x, y, w, h = self.ok_button
        self.screen.press(x + w // 2, y + h // 2)

        def gone():
            titles = self.screen.visible_titles()
            return BOX_TITLE not in titles, titles
        wait_for('the message box to close when OK is pressed', gone, REACTION)
        step('message box dismissed with OK')

    # The results screen

    def check_result_text(self, caption):
        first, sep, second = caption.partition('\r\n')
        check('result text line break', '\r\n', sep)
        check('result text first line', '  '.join(['500'] * TRIALS), first)
        check('result text second line', ' Schnitt: 500 Modalwert: 500', second)
        step('result text: 25 x "500" and " Schnitt: 500 Modalwert: 500"')

    def check_bars(self, label1, label2):
        """25 white 5 px bars of 333 px on Label2's top edge, centred at
        (0.5 + i) / 26 of the outer width; the rest of the chart area black."""
        # The result text may reach the screen reader before the chart's
        # pixels reach the screen (under Wine a paint goes out once the
        # thread next waits for messages): the chart is looked for until
        # it is there.
        deadline = time.monotonic() + REACTION
        while True:
            image = self.screen.grab(self.left, self.top, self.width, self.height)
            try:
                self._check_chart(image, label1, label2)
                return
            except Failure as f:
                if time.monotonic() < deadline:
                    time.sleep(0.1)
                    continue
                f.image = image
                raise

    def _check_chart(self, image, label1, label2):
        top = label1.extents[1] + label1.extents[3] - self.top   # below the start text
        base = label2.extents[1] - self.top                       # Label2's top edge

        def runs(y):
            found, x = [], 0
            while x < image.width:
                if image.pixel(x, y) == WHITE:
                    start = x
                    while x < image.width and image.pixel(x, y) == WHITE:
                        x += 1
                    found.append((start, x - start))
                else:
                    x += 1
            return found

        for y in (base - 1, base - 150, base - 330):
            bars = runs(y)
            check(f'number of white bars in row {y}', TRIALS, len(bars))
            for i, (start, width) in enumerate(bars):
                check(f'width of bar {i} in row {y}', self.bar_width, width)
                expected = (0.5 + i) * self.outer_width / 26
                centre = start + (width - 1) / 2
                if abs(centre - expected) > 1:
                    raise Failure(f'x centre of bar {i}', f'{expected:.2f} +- 1 px', centre)

        columns = {}
        for i, (start, width) in enumerate(runs(base - 1)):
            y = base - 1
            while y >= 0 and image.pixel(start + 2, y) == WHITE:
                y -= 1
            height = base - 1 - y
            if abs(height - self.miss_bar) >= 1:
                raise Failure(f'height of bar {i} (500 ms)', f'{self.miss_bar:.2f} px, rounded',
                              height)
            for x in range(start, start + width):
                columns[x] = y + 1

        wrong = []
        for y in range(top, base):
            for x in range(image.width):
                expected = WHITE if x in columns and y >= columns[x] else BLACK
                if image.pixel(x, y) != expected:
                    wrong.append((x, y, image.pixel(x, y)))
        if wrong:
            raise Failure('chart area between the labels: only the bars white, the rest black',
                          'no other pixels', f'{len(wrong)} others, first {wrong[:5]}')
        step(f'bar chart: 25 white bars {self.bar_width} px wide, {self.miss_bar:.0f} px high on Label2\'s top edge '
             f'(y {base}), centred at (0.5+i)/26 of {self.outer_width} px')


def scenario_abort(s):
    """Start, a disc answered, premature presses and the abort at the third."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    s.press_start_text()
    s.expect_labels('a left press on the start text starts a test', False, False)
    s.wait_disc('a red disc appears')
    s.press_centre()
    s.wait_disc_gone('the disc goes at the press')
    # Had the press come too late it would be premature and open a message.
    s.wait_disc('the test goes on: the next disc, and no message box', no_box=True)
    s.wait_disc_gone('the unanswered disc goes after its response window')
    s.press_after_disc()
    s.expect_box(PREMATURE.format(1))
    s.dismiss_box()
    s.wait_disc('the test goes on after OK: another disc', no_box=True)
    s.wait_disc_gone('that disc goes unanswered')
    s.press_after_disc()
    s.expect_box(PREMATURE.format(2))
    s.dismiss_box()
    # OK restarted the 1.2 to 4.2 s delay, so this press comes before a disc.
    s.press_centre()
    s.expect_box(ABORT)
    s.dismiss_box()
    s.expect_start_screen('after the abort: the start text, no results', results=False)
    s.expect_no_disc_for(QUIET, 'no further disc after the abort')
    # The next test counts false reactions from zero.
    s.press_start_text()
    s.expect_labels('a new test starts', False, False)
    s.press_centre()
    s.expect_box(PREMATURE.format(1))
    s.dismiss_box()
    s.stop()


def scenario_misses(s):
    """A simple test in which nobody presses: 25 discs, then all results 500."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    s.press_start_text()
    s.expect_labels('a left press on the start text starts a test', False, False)
    for n in range(1, TRIALS + 1):
        s.wait_disc(f'disc {n} of {TRIALS} shows red', no_box=True, report=False)
        if n < TRIALS:
            s.wait_disc_gone(f'disc {n} goes unanswered', report=False)
        step(f'disc {n} of {TRIALS} showed red and went unanswered')
    expect_all_misses_shown(s, RED)


def expect_all_misses_shown(s, colour):
    """The last unanswered disc, of `colour`, gives way to the results of
    25 misses, which presses on the result text leave as they are. The
    chart's bars may cross the points that wait_disc_gone reads."""
    def gone():
        samples = s.disc_samples()
        return colour not in samples, f'colours at centre and around: {samples}'
    wait_for('the last disc to go', gone, REACTION)
    label1, label2 = s.expect_start_screen('results: start text and result text shown', results=True)
    s.check_result_text(label2.name)
    s.check_bars(label1, label2)
    x, y, w, h = label2.extents
    for button in (1, 2, 3):
        s.screen.press(x + w // 2, y + h // 2, button)
    s.expect_labels('presses on the result text change nothing', True, True)
    s.expect_no_disc_for(QUIET, 'no disc after the results')
    s.close_and_expect_exit('while the results show')


def scenario_close(s):
    """Closing the window ends the program with status 0 in every state, and
    so does SIGTERM while a message box is open."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    s.close_and_expect_exit('while idle')

    s.launch()
    s.press_start_text()
    s.wait_disc('a test runs and shows a disc')
    s.close_and_expect_exit('while a test runs')

    open_premature_message(s)
    s.close_and_expect_exit('while a message box is open')

    open_premature_message(s)
    s.terminate_and_expect_exit('while a message box is open')


def open_premature_message(s, cpu=None):
    """Starts the program and a test, and opens the first premature message."""
    s.launch(cpu=cpu)
    s.press_start_text()
    s.expect_labels('a test runs', False, False)
    s.press_centre()
    s.expect_box(PREMATURE.format(1))


def pin(cpu):
    os.sched_setaffinity(0, {cpu})


def busy_loop(cpu):
    """A process that spins on processor cpu until it is killed or the
    driver ends, however it ends."""
    def confine():
        pin(cpu)
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    return subprocess.Popen(['sh', '-c', 'while :; do :; done'], preexec_fn=confine)


def scenario_closes(s):
    """The close scenario's endings under load, over and over: each round
    starts the program confined to one processor that two busy loops share,
    brings it into one of the states and closes it or sends SIGTERM.
    E2E_CLOSE_ROUNDS rounds (12 unless set); every one must end the program
    with status 0 within REACTION s."""
    rounds = int(os.environ.get('E2E_CLOSE_ROUNDS', '12'))
    cpu = random.choice(sorted(os.sched_getaffinity(0)))
    busy = [busy_loop(cpu) for _ in range(2)]
    # Every other round closes the start screen, where a close lingered most often.
    idle = ('closing the window', 'while idle')
    endings = [idle, ('closing the window', 'while a test runs'),
               idle, ('closing the window', 'while a message box is open'),
               idle, ('SIGTERM', 'while a message box is open')]
    failed = []
    try:
        for n in range(rounds):
            action, when = endings[n % len(endings)]
            if when == 'while a message box is open':
                open_premature_message(s, cpu)
            else:
                s.launch(cpu=cpu)
                s.expect_start_screen('start screen', results=False)
                if when == 'while a test runs':
                    s.press_start_text()
                    s.wait_disc('a test runs and shows a disc', report=False)
            if action == 'SIGTERM':
                s.proc.send_signal(signal.SIGTERM)
            else:
                s.screen.send_close_request(s.window)
            code = s.wait_exit()
            if code != 0:
                failed.append((n + 1, when, 'still running' if code is None else code))
            step(f'round {n + 1}: {action} {when}: '
                 f'{"still running" if code is None else f"status {code}"}')
            s.stop()
    finally:
        for loop in busy:
            loop.kill()
            loop.wait()
    step(f'{rounds - len(failed)} of {rounds} rounds ended with status 0 (on processor {cpu})')
    check(f'every round of {rounds} to end with status 0 within {REACTION} s', [], failed)


def scenario_buttons(s):
    """The buttons as the program tells them apart: the middle one starts
    no test, on the start text or on the window; the right one starts the
    discrimination test; in it any button answers a yellow disc, and one on
    a red disc is a false reaction."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    s.press_start_text(2)
    s.press_centre(2)
    s.expect_no_disc_for(QUIET, 'middle presses on the start text and the window start no test')
    s.expect_start_screen('the start screen stays', results=False)
    s.press_centre(3)
    s.expect_labels('a right press on the window starts a test', False, False)
    seen = set()
    while seen != {RED, YELLOW}:
        colour = s.wait_disc('a disc', no_box=True, report=False, colours=(RED, YELLOW))
        if colour == YELLOW and YELLOW not in seen:
            s.press_centre(2)
            s.wait_disc_gone('a middle press answers a yellow disc')
        elif colour == RED and RED not in seen:
            s.press_centre(3)
            s.expect_box(WRONG_COLOUR.format(1))
            s.dismiss_box()
        else:
            s.wait_disc_gone(f'a {colour} disc goes unanswered', report=False)
        seen.add(colour)
    s.close_and_expect_exit('during the discrimination test')


def scenario_hidpi(s):
    """At the output's scale the disc keeps its size in screen pixels and is
    drawn at device resolution, not scaled up or smoothed."""
    s.launch()
    s.expect_start_screen('start screen', results=False)
    s.press_start_text()
    s.wait_disc('a red disc appears')
    image = s.screen.grab(s.left, s.top, s.width, s.height)
    width, height = image.device_size
    red = [(x, y) for y in range(height) for x in range(width) if image.device_pixel(x, y) == RED]
    left, right = min(x for x, _ in red), max(x for x, _ in red)
    top, bottom = min(y for _, y in red), max(y for _, y in red)
    # The radius in twips from the window's size; the 5 px outline covers
    # 2.5 px of it; 15 twips to the screen pixel.
    radius = (CLIENT_SIZE[1] * 15 - 50) * CLIENT_SIZE[0] / sum(CLIENT_SIZE) / 2 / 15
    diameter = 2 * (radius - 2.5) * image.scale
    for what, size in (('width', right - left + 1), ('height', bottom - top + 1)):
        if abs(size - diameter) > 2:
            raise Failure(f'disc {what} in device pixels at scale {image.scale}',
                          f'{diameter:.1f} +- 2', size)
    colours = {image.device_pixel(x, y) for y in range(top - 8, bottom + 9)
               for x in range(left - 8, right + 9)}
    check('colours around the disc: nothing smoothed', {BLACK, RED}, colours)
    if image.scale >= 2:
        blocks = all(image.device_pixel(x, y) == image.device_pixel(x | 1, y)
                     == image.device_pixel(x, y | 1) == image.device_pixel(x | 1, y | 1)
                     for y in range(top & ~1, bottom, 2) for x in range(left & ~1, right, 2))
        check('disc drawn at device resolution, not in 2 x 2 blocks', False, blocks)
    step(f'disc {right - left + 1} x {bottom - top + 1} device pixels at scale {image.scale}, '
         'only red and black, drawn at device resolution')
    s.close_and_expect_exit('while the disc shows')


def scenario_identity(s):
    """The desktop can match the window to the installed entry: a Wayland
    window's app_id is the entry's id, an X window's WM_CLASS its
    StartupWMClass; an X window carries the installed icon; and without an
    installed icon the program starts as quietly."""
    packaging = os.environ['E2E_PACKAGING']
    entries = [f for f in os.listdir(packaging) if f.endswith('.desktop')]
    check('one desktop entry', 1, len(entries))
    app_id = entries[0][:-len('.desktop')]
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(packaging, entries[0]))
    wm_class = entry['Desktop Entry'].get('StartupWMClass')
    check('the entry names its icon by its id', app_id, entry['Desktop Entry'].get('Icon'))
    native = os.environ.get('QT_QPA_PLATFORM') == 'wayland'

    # Both icons where the package puts them; the window takes the PNG.
    for size, suffix in (('scalable', '.svg'), ('128x128', '.png')):
        icons = os.path.join(s.workdir, 'data', 'icons', 'hicolor', size, 'apps')
        os.makedirs(icons, exist_ok=True)
        shutil.copy(os.path.join(packaging, app_id + suffix), icons)
    # The icon installed under a prefix of its own, the system's theme index after it.
    for data_dirs, installed in ((os.path.join(s.workdir, 'data') + ':/usr/share', True),
                                 (os.path.join(s.workdir, 'empty'), False)):
        s.launch(env={'XDG_DATA_DIRS': data_dirs})
        expected = app_id if native else wm_class
        check('the window\'s ' + ('app_id' if native else 'WM_CLASS class'), expected,
              s.screen.window_identity(s.window))
        sizes = s.screen.window_icon_sizes(s.window)
        if sizes is not None:
            check('an icon on the window' if installed else 'no icon on the window',
                  installed, bool(sizes))
        with open(s.log) as log:
            check('program output', '', log.read())
        step(f'identity {expected!r}, icon {sizes}, '
             f'{"with" if installed else "without"} the icon installed, nothing printed')
        s.close_and_expect_exit('after the identity checks')


def scenario_screenshots(s):
    """Writes start.png, disc.png and results.png of the window to WORKDIR;
    the discs are answered so that the chart shows measured times."""
    def save(name):
        path = os.path.join(s.workdir, name)
        s.screen.grab(s.left, s.top, s.width, s.height).save_png(path)
        print(f'wrote {path}', flush=True)

    s.launch()
    s.expect_start_screen('start screen', results=False)
    save('start.png')
    s.press_start_text()
    s.expect_labels('a test starts', False, False)
    s.wait_disc('a red disc appears')
    save('disc.png')

    def results_shown():
        labels = s.reader.labels()
        return labels is not None and labels[1].showing
    while not results_shown():
        s.wait_disc('the next disc', report=False)
        s.press_centre()
        s.wait_disc_gone('the disc goes at the press', report=False)
        boxes = s.reader.message_boxes()
        if boxes:  # a press that came after the disc had gone
            s.ok_button = boxes[0][2]
            s.dismiss_box()
    s.expect_start_screen('results', results=True)
    save('results.png')
    s.stop()


def scenario_smoke(s):
    """What a person meets first on a desktop, in one run: the window's
    identity, a whole simple test answered press by press with its result
    text, a premature press's message, and a close while it is open. Each
    recorded time must lie where the robot's own looks and presses put it:
    not below (press sent - first look that saw the disc) and not far above
    (press taken - last look without it); a disc's onset taken from a wrong
    clock or the wrong frame shows there. A Screen's press() returns when
    the press was sent and when the display had it."""
    s.launch()
    native = os.environ.get('QT_QPA_PLATFORM') == 'wayland'
    packaging = os.environ['E2E_PACKAGING']
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read([os.path.join(packaging, f) for f in os.listdir(packaging)
                if f.endswith('.desktop')])
    expected = (entry['Desktop Entry']['Icon'] if native
                else entry['Desktop Entry']['StartupWMClass'])
    unseen = getattr(s.screen, 'identity_unseen', lambda _: None)(s.window)
    if unseen:
        step(f'identity not checked: {unseen}')
    else:
        check('the window\'s ' + ('app_id' if native else 'WM_CLASS class'), expected,
              s.screen.window_identity(s.window))
        step(f'identity {expected!r}')
    s.expect_start_screen('start screen', results=False)
    s.press_start_text()
    s.expect_labels('a left press on the start text starts a test', False, False)
    bounds, late = [], 0
    while len(bounds) < TRIALS:
        onset = s.watch_disc_onset()
        if onset is None:
            # The last press came after its response window: the program
            # counted a miss and opened the premature message.
            late += 1
            bounds[-1] = (500, 500)
            s.expect_box(PREMATURE.format(late))
            s.dismiss_box()
            continue
        before, seen = onset
        sent, taken = s.press_centre()
        bounds.append(((sent - seen) * 1000, (taken - before) * 1000))
        s.wait_disc_gone('the disc goes at the press', report=False)
    label1, label2 = s.expect_start_screen('results: start text and result text shown',
                                           results=True)
    recorded = [int(v) for v in label2.name.partition('\r\n')[0].split()]
    check('number of results', TRIALS, len(recorded))
    check('results sorted', sorted(recorded), recorded)
    # The results come sorted, so they are held against the bounds sorted:
    # a time within its own trial's bounds is within those of its rank.
    lows = sorted(low for low, _ in bounds)
    highs = sorted(high for _, high in bounds)
    shown = f'recorded {recorded}, bounds {[(round(a), round(b)) for a, b in bounds]}'
    below = [(r, round(low, 1)) for r, low in zip(recorded, lows) if r < low - LATE]
    if below:
        raise Failure('recorded times not below the robot\'s press - first sight',
                      'none', below)
    early, slack = DESK_BOUNDS[desk()]
    margin = min(r - low for r, low in zip(recorded, lows))
    if margin > early:
        raise Failure(f'least of recorded - (press sent - first sight) on {desk()}',
                      f'<= {early} ms', f'{margin:.1f} ms; {shown}')
    # A press's way from the robot to the program is not the program's:
    # the median leaves a few held-up presses out.
    excess = sorted(r - high for r, high in zip(recorded, highs))[TRIALS // 2]
    if excess > slack:
        raise Failure(f'median of recorded - (press - last look without the disc) on {desk()}',
                      f'<= {slack} ms', f'{excess:.1f} ms; {shown}')
    step(f'25 results {recorded}, each within the robot\'s bounds on {desk()} '
         f'(median excess {excess:.1f} ms, least margin over its low bound {margin:.1f} ms)')
    s.press_start_text()
    s.expect_labels('a new test starts', False, False)
    s.press_centre()
    s.expect_box(PREMATURE.format(1))
    s.close_and_expect_exit('while a message box is open')


SCENARIOS = {'abort': scenario_abort, 'misses': scenario_misses,
             'close': scenario_close, 'closes': scenario_closes, 'buttons': scenario_buttons,
             'hidpi': scenario_hidpi, 'identity': scenario_identity,
             'screenshots': scenario_screenshots, 'smoke': scenario_smoke}


def run(s, name, scenario):
    """Runs scenario(s) and reports it; ends the program and the session
    however it ends."""
    try:
        scenario(s)
    except Failure as f:
        image = f.image or s.screen.grab_all()
        path = image.save_png(os.path.join(s.workdir, 'failure.png'))
        print(f'FAIL: {f.what}\n  expected: {f.expected!r}\n  seen:     {f.seen!r}\n'
              f'  screenshot: {path}\n  program output: {s.workdir}/program-{s.runs}.log',
              flush=True)
        return 1
    finally:
        s.close()
    print(f'PASS: {name}', flush=True)
    return 0


def main():
    scenario, program, workdir = sys.argv[1:4]
    # Turn run.sh's TERM into an ordinary exit so the program is ended below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    return run(Session(program, workdir), scenario, SCENARIOS[scenario])


if __name__ == '__main__':
    sys.exit(main())
