"""The Windows desktop under Wine as a screen reader on Windows reads it:
through winreader.exe, a Win32 program of the tests' own that runs in the
same Wine prefix and lists the top-level windows with their class, title,
client area and DPI, and their child windows with their text."""

import json
import select
import subprocess

DIALOG_CLASS = '#32770'  # the class of every dialog, message boxes included
SC_MINIMIZE, SC_RESTORE = 0xF020, 0xF120
ANSWER_TIME = 30  # s: a generous bound for one answer, a Wine start included


class Window:
    def __init__(self, fields):
        self.hwnd = fields['hwnd']
        self.cls = fields['class']
        self.text = fields['text']
        self.visible = fields['visible']
        self.enabled = fields['enabled']
        self.client = tuple(fields['client'])  # left, top, width, height on the screen
        self.pid = fields.get('pid')
        self.outer = tuple(fields['outer']) if 'outer' in fields else None
        self.dpi = fields.get('dpi')
        self.iconic = fields.get('iconic')
        self.children = [Window(child) for child in fields.get('children', [])]

    def __repr__(self):
        return (f'{self.cls} {self.text!r} {self.client}{"" if self.visible else " hidden"}'
                f'{" " + repr(self.children) if self.children else ""}')


class Label:
    """A label as the e2e scenarios read it: its caption, whether it shows,
    and where on the screen."""

    def __init__(self, window):
        self.name, self.showing, self.extents = window.text, window.visible, window.client

    def __repr__(self):
        return f'label {self.name!r} {self.extents}{" (showing)" if self.showing else ""}'


class DesktopReader:
    def __init__(self, reader, log):
        self.proc = subprocess.Popen(['wine', reader], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=log, text=True,
                                     encoding='utf-8')

    def ask(self, request):
        self.proc.stdin.write(request + '\n')
        self.proc.stdin.flush()
        ready, _, _ = select.select([self.proc.stdout], [], [], ANSWER_TIME)
        if not ready:
            raise RuntimeError(f'the desktop reader did not answer "{request}"')
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError(f'the desktop reader ended at "{request}"')
        return json.loads(line)

    def windows(self):
        return [Window(fields) for fields in self.ask('list')]

    def main_window(self, title):
        """The visible top-level window titled `title` that is no dialog."""
        found = [w for w in self.windows() if w.text == title and w.cls != DIALOG_CLASS]
        return found[0] if len(found) == 1 else None

    def labels(self, title='Zappomat'):
        """Label1 and Label2, the main window's children in creation order."""
        window = self.main_window(title)
        if window is None or len(window.children) != 2:
            return None
        return [Label(child) for child in window.children]

    def message_boxes(self):
        """The visible dialogs: (title, texts of their static controls, the
        OK button's extents), as a11y.Reader gives them."""
        boxes = []
        for window in self.windows():
            if window.cls != DIALOG_CLASS:
                continue
            texts = [c.text for c in window.children
                     if c.cls.lower() == 'static' and c.visible and c.text]
            ok = [c.client for c in window.children
                  if c.cls.lower() == 'button' and c.visible and c.text == 'OK']
            boxes.append((window.text, texts, ok[0] if ok else None))
        return boxes

    def syscommand(self, hwnd, code):
        """What the caption's buttons send."""
        return self.ask(f'syscommand {hwnd} {code:x}')

    def resize(self, hwnd, width, height):
        return self.ask(f'size {hwnd} {width} {height}')

    def close(self):
        self.proc.stdin.close()
        try:
            self.proc.wait(ANSWER_TIME)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
