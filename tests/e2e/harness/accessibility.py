"""The browser's widgets as a screen reader sees them, through AT-SPI."""

import warnings

from .waiting import wait_for


class Accessibility:
    """The browser's widgets as a screen reader sees them, through AT-SPI.

    While a page's script dialog is open the web process waits on it, and any question about the
    web view then waits too: look up what a test needs before such a dialog opens."""

    def __init__(self, browser):
        # pyatspi calls what its own library has deprecated: nothing a test can change.
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
        warnings.filterwarnings("ignore", category=ImportWarning)
        import pyatspi
        from gi.repository import Atspi
        # A question nobody answers fails after this long, rather than after the default 25 s.
        Atspi.set_timeout(8000, 15000)
        self.pyatspi = pyatspi
        self.pid = browser.process.pid
        self.app = wait_for(self.find_application, what="the browser on the accessibility bus")

    def find_application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:  # an application that is going away
                pass
        return None

    def named_windows(self):
        """The application's windows that are on screen, as (name, window), each name read as the
        window is listed: a window that goes away meanwhile, as a dialog does once answered, is
        left out rather than failing the question (reading its name later could fail)."""
        from gi.repository import GLib
        found = []
        for i in range(max(self.app.childCount, 0)):
            try:
                window = self.app.getChildAtIndex(i)
                if window is not None and window.getState().contains(self.pyatspi.STATE_SHOWING):
                    found.append((window.name, window))
            except GLib.GError:  # AT-SPI's answer for an object that has gone
                pass
        return found

    def windows(self):
        """The application's windows that are on screen (see named_windows)."""
        return [window for _, window in self.named_windows()]

    def window_names(self):
        return [name for name, _ in self.named_windows()]

    def main_window(self):
        return self.window("Tarnwick")

    def window(self, name, timeout=20.0):
        """The application's window of that name, once it is on screen."""
        return wait_for(lambda: next((w for shown, w in self.named_windows() if shown == name), None),
                        timeout=timeout, what=f"the window '{name}'")

    def find_all(self, root, role, name=None):
        """Every showing descendant of root with this role (and name), in tree order. Web pages
        are not searched: the widgets are outside them."""
        found = []

        def walk(node):
            for i in range(max(node.childCount, 0)):
                child = node.getChildAtIndex(i)
                if child is None:
                    continue
                child_role = child.getRole()
                if child_role == self.pyatspi.ROLE_DOCUMENT_WEB:
                    continue
                if child_role == role and (name is None or child.name == name) \
                        and child.getState().contains(self.pyatspi.STATE_SHOWING):
                    found.append(child)
                walk(child)

        walk(root)
        return found

    def find_in_page(self, role, name, timeout=20.0):
        """A showing element of the page with this role and name (the web view's content is
        searched too: not while the page's process may be stuck)."""
        def walk(node):
            for i in range(max(node.childCount, 0)):
                child = node.getChildAtIndex(i)
                if child is None:
                    continue
                if child.getRole() == role and child.name == name and self.showing(child):
                    return child
                found = walk(child)
                if found is not None:
                    return found
            return None

        return wait_for(lambda: walk(self.main_window()), timeout=timeout,
                        what=f"{self.pyatspi.Role(role)} '{name}' in the page")

    def find(self, root, role, name=None):
        return wait_for(lambda: (self.find_all(root, role, name) or [None])[0],
                        what=f"{self.pyatspi.Role(role)} '{name}'")

    def button(self, name, root=None):
        return self.find(root or self.main_window(), self.pyatspi.ROLE_PUSH_BUTTON, name)

    def address_field(self):
        return self.find(self.main_window(), self.pyatspi.ROLE_TEXT)

    def menu_item(self, *path):
        """The item at the end of a path of labels from the menu bar: ("Help", "About")."""
        node = self.find(self.main_window(), self.pyatspi.ROLE_MENU_BAR)
        for depth, label in enumerate(path):
            roles = (self.pyatspi.ROLE_MENU,) if depth < len(path) - 1 else \
                (self.pyatspi.ROLE_MENU, self.pyatspi.ROLE_MENU_ITEM)
            node = wait_for(lambda: next((c for c in (node.getChildAtIndex(i) for i in range(node.childCount))
                                          if c is not None and c.getRole() in roles and c.name == label), None),
                            what=f"menu entry '{label}'")
        return node

    @staticmethod
    def press(accessible):
        """What a screen reader does to press a button or choose a menu item."""
        accessible.queryAction().doAction(0)

    @staticmethod
    def text(accessible):
        return accessible.queryText().getText(0, -1)

    @staticmethod
    def set_text(accessible, text):
        accessible.queryEditableText().setTextContents(text)

    def centre(self, accessible):
        x, y, width, height = accessible.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return x + width // 2, y + height // 2

    def showing(self, accessible):
        try:
            return accessible.getState().contains(self.pyatspi.STATE_SHOWING)
        except Exception:  # gone
            return False
