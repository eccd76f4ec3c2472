"""What a screen reader sees of the program, through AT-SPI."""

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402


class Node:
    def __init__(self, accessible):
        self.role = accessible.get_role_name()
        self.name = accessible.get_name()
        self.showing = accessible.get_state_set().contains(Atspi.StateType.SHOWING)
        e = accessible.get_extents(Atspi.CoordType.SCREEN)
        self.extents = (e.x, e.y, e.width, e.height)
        self.children = [Node(accessible.get_child_at_index(i))
                         for i in range(accessible.get_child_count())]

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def __repr__(self):
        return f'{self.role} {self.name!r}{" (showing)" if self.showing else ""}'


class Reader:
    """Reads the accessible tree of one process anew on every call. With
    place(title, pid, window_extents, extents), the extents of every node
    are turned into screen positions (see the screens' place())."""

    def __init__(self, pid, place=None):
        self.pid = pid
        self.place = place

    def application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.pid:
                # Polling must see changes, not what an earlier read cached.
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    def tree(self):
        """The application's tree, or None while it is not registered."""
        app = self.application()
        if app is None:
            return None
        try:
            tree = Node(app)
        except gi.repository.GLib.Error:
            return None  # a window came or went while we read
        if self.place:
            for window in tree.children:
                origin = window.extents
                for node in window.walk():
                    node.extents = self.place(window.name, self.pid, origin, node.extents)
        return tree

    def labels(self):
        """Label1 and Label2 of the main window, in creation order, or None."""
        tree = self.tree()
        if tree is None:
            return None
        for window in tree.children:
            if window.role == 'filler' and window.name == 'Zappomat':
                found = [c for c in window.children if c.role == 'label']
                return found if len(found) == 2 else None
        return None

    def message_boxes(self):
        """The showing message boxes: (title, texts, OK button extents)."""
        tree = self.tree()
        boxes = []
        for window in tree.children if tree else []:
            if window.role in ('alert', 'dialog') and window.showing:
                nodes = list(window.walk())
                texts = [n.name for n in nodes if n.role == 'label' and n.showing and n.name]
                ok = [n.extents for n in nodes if n.role == 'push button' and n.name == 'OK']
                boxes.append((window.name, texts, ok[0] if ok else None))
        return boxes
