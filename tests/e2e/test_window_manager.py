"""The real binary under an X11 window manager (openbox), where windows get frames, focus and
stacking: a box the browser opens belongs to its main window even when another program's
window is the active one, as when a screen reader or a voice-control tool chooses the command."""

import os
import subprocess
import unittest

from Xlib import X

from harness import BrowserCase, wait_for


class WindowManager(BrowserCase):
    serves_pages = False
    start_in_setup = False

    def setUp(self):
        super().setUp()
        self.env = {**os.environ, "DISPLAY": self.display.name}
        home = self.new_home()
        self.wm = self.run_program(["openbox", "--sm-disable"], HOME=home.path)
        root = self.display.x.screen().root
        supporting = self.display.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_for(lambda: root.get_full_property(supporting, X.AnyPropertyType), what="openbox to manage the screen")
        self.start(home)

    def run_program(self, argv, **env):
        process = subprocess.Popen(argv, env={**self.env, **env}, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)

        def end():
            process.terminate()
            process.wait()
        self.addCleanup(end)
        return process

    def active_window(self):
        prop = self.display.x.screen().root.get_full_property(self.display.x.intern_atom("_NET_ACTIVE_WINDOW"),
                                                              X.AnyPropertyType)
        return prop.value[0] if prop and len(prop.value) else None

    def test_about_chosen_while_another_programs_window_is_active_belongs_to_the_main_window(self):
        self.run_program(["xmessage", "-title", "Another program", "Another program's window"])
        other = self.browser.window("Another program")
        self.display.xdotool("windowactivate", "--sync", other.id)
        wait_for(lambda: self.active_window() == other.id, what="the other program's window to be active")

        self.a11y.press(self.a11y.menu_item("Help", "About"))
        box = self.browser.window("Information")
        transient_for = wait_for(box.get_wm_transient_for, what="the box's WM_TRANSIENT_FOR")
        self.assertEqual(transient_for.id, self.window.id)
        self.a11y.press(self.a11y.button("OK", root=next(w for name, w in self.a11y.named_windows()
                                                         if name == "Information")))
        wait_for(lambda: not self.display.windows_named("Information") or
                 all(not self.is_viewable(w) for w in self.display.windows_named("Information")),
                 what="the box to close")
        self.assertIsNone(self.browser.process.poll())

    @staticmethod
    def is_viewable(window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except Exception:  # gone
            return False


if __name__ == "__main__":
    unittest.main()
