"""Find in page and zoom, with the real binary and real keys through the X server.

The fixture pages report what they see to the test's server: the page's selection as it changes,
the keys that reach the page, and its width in CSS pixels. The find bar's count is read through
AT-SPI, as a screen reader reads it."""

import unittest
from urllib.parse import parse_qs, urlsplit

from harness import BrowserCase, wait_for

# Each report is a request for /report?<what>=<value>; the server logs it.
REPORTS = """<script>
function report(what, value) { fetch('/report?' + what + '=' + encodeURIComponent(value)); }
document.addEventListener('selectionchange', () => {
  const s = getSelection();
  report('selection', s.rangeCount ? s.getRangeAt(0).startContainer.parentNode.id + ':' + s : 'none');
});
document.addEventListener('keydown', e => report('key', e.key));
let width = 0;
setInterval(() => { if (innerWidth != width) report('width', width = innerWidth); }, 50);
</script>"""

THREE_WORDS = f"""<!DOCTYPE html><html><head><title>words</title></head><body style="font-size: 18px">
<p><span id=first>Tarn</span> one <span id=second>TARN</span> two <span id=third>tarn</span> three</p>
{REPORTS}</body></html>"""


class FindAndZoom(BrowserCase):
    def reports(self, what):
        """The values the page has reported of one kind, in order."""
        found = []
        for address in self.server.requests():
            if urlsplit(address).path == "/report":
                found += parse_qs(urlsplit(address).query).get(what, [])
        return found

    def last_report(self, what):
        values = self.reports(what)
        return values[-1] if values else None

    def open_page(self, path):
        url = self.server.markup(path, THREE_WORDS)
        widths, keys = len(self.reports("width")), len(self.reports("key"))
        self.go(url)
        wait_for(lambda: len(self.reports("width")) > widths, what=f"{path} to load and report")
        # Keys go to the page from here.
        x, y, width, height = self.field.queryComponent().getExtents(self.a11y.pyatspi.DESKTOP_COORDS)
        self.display.click(x + 20, y + height + 150)
        self.keys("Shift")
        wait_for(lambda: self.reports("key")[keys:] == ["Shift"], what="a key reaching the page")

    def keys(self, *keys):
        self.display.key(self.window, *keys)

    def count(self):
        bar = self.a11y.find(self.a11y.main_window(), self.a11y.pyatspi.ROLE_STATUS_BAR)
        return bar.name

    def shows(self, selection, count):
        wait_for(lambda: self.last_report("selection") == selection and self.count() == count,
                 what=f"'{selection}' selected and the count '{count}' (it is {self.last_report('selection')!r},"
                      f" {self.count()!r})")

    def listen(self, role):
        """What a screen reader hears from widgets of a role as they change: the events it is told
        of, each as the text it carries (kept until read, so that no timing matters)."""
        from gi.repository import Atspi
        heard = []

        def hear(event):
            try:
                if event.source.get_role() == role and isinstance(event.any_data, str):
                    heard.append(event.any_data)
            except Exception:  # a source gone meanwhile
                pass

        listener = Atspi.EventListener.new(hear)
        for event_type in ("object:property-change:accessible-name", "object:text-changed:insert"):
            listener.register(event_type)
            self.addCleanup(listener.deregister, event_type)
        return heard

    def hears(self, heard, text):
        wait_for(lambda: self.dispatch_events() or text in heard, what=f"'{text}' announced (heard {heard})")

    @staticmethod
    def dispatch_events():
        from gi.repository import GLib
        while GLib.MainContext.default().iteration(False):
            pass

    def test_find_counts_moves_through_the_matches_wraps_and_closes(self):
        self.open_page("/words")
        from gi.repository import Atspi
        heard = self.listen(Atspi.Role.STATUS_BAR)
        self.keys("ctrl+f")
        field = self.a11y.find(self.a11y.main_window(), self.a11y.pyatspi.ROLE_TEXT, "Find in page")
        wait_for(lambda: field.getState().contains(self.a11y.pyatspi.STATE_FOCUSED), what="the find field focused")
        self.display.type_text(self.window, "tarn")
        self.shows("first:Tarn", "1 of 3")
        self.hears(heard, "1 of 3")
        self.assertNotIn("No matches", heard, "a search that finds announced nothing found on its way")
        for keys, selection, count in [
            (["Return"], "second:TARN", "2 of 3"),
            (["Return"], "third:tarn", "3 of 3"),
            (["Return"], "first:Tarn", "1 of 3"),        # wraps around
            (["shift+Return"], "third:tarn", "3 of 3"),  # and back
            (["F3"], "first:Tarn", "1 of 3"),
        ]:
            with self.subTest(keys=keys):
                self.keys(*keys)
                self.shows(selection, count)
        self.assertEqual(self.a11y.find_all(self.a11y.main_window(), self.a11y.pyatspi.ROLE_STATUS_BAR)[0].name,
                         "1 of 3")

        self.keys("Escape")
        wait_for(lambda: not self.a11y.find_all(self.a11y.main_window(), self.a11y.pyatspi.ROLE_TEXT, "Find in page"),
                 what="the find bar to close")
        # The focus is back in the page: the next key reaches it.
        self.keys("x")
        wait_for(lambda: self.last_report("key") == "x", what="a key reaching the page after the bar closed")

        # Opened again: the last search is there, selected, so that typing replaces it.
        self.keys("ctrl+f")
        field = self.a11y.find(self.a11y.main_window(), self.a11y.pyatspi.ROLE_TEXT, "Find in page")
        wait_for(lambda: self.a11y.text(field) == "tarn", what="the last search in the field")
        self.display.type_text(self.window, "one")
        wait_for(lambda: self.a11y.text(field) == "one", what=f"the typed text in place of the last search (the field has {self.a11y.text(field)!r})")
        self.shows(":one", "1 of 1")

    def test_zoom_keys_and_ctrl_wheel_change_the_pages_css_width_and_hold_on_the_next_page(self):
        self.open_page("/first")
        normal = int(self.last_report("width"))

        def width_becomes(expected, what):
            wait_for(lambda: abs(int(self.last_report("width")) - expected) <= 1,
                     what=f"{what}: innerWidth {expected} (it is {self.last_report('width')})")

        from gi.repository import Atspi
        notices = self.listen(Atspi.Role.NOTIFICATION)
        self.keys("ctrl+plus")
        width_becomes(normal * 100 // 110, "after Ctrl+plus")
        self.hears(notices, "Zoom 110 %")
        self.keys("ctrl+equal")
        width_becomes(normal * 100 // 120, "after Ctrl+=")

        # The next page is zoomed as well.
        self.open_page("/second")
        width_becomes(normal * 100 // 120, "on the next page")

        self.keys("ctrl+0")
        width_becomes(normal, "after Ctrl+0")
        self.keys("ctrl+minus")
        width_becomes(normal * 100 // 90, "after Ctrl+minus")

        # Ctrl with the wheel over the page: up zooms in, down zooms out.
        x, y, width, height = self.a11y.address_field().queryComponent().getExtents(self.a11y.pyatspi.DESKTOP_COORDS)
        self.display.xdotool("mousemove", x + 20, y + height + 150)
        self.display.xdotool("keydown", "ctrl", "click", 4, "keyup", "ctrl")
        width_becomes(normal, "after Ctrl with the wheel up")
        self.display.xdotool("keydown", "ctrl", "click", 5, "click", 5, "keyup", "ctrl")
        width_becomes(normal * 100 // 80, "after Ctrl with the wheel down twice")


if __name__ == "__main__":
    unittest.main()
