"""A form is never sent twice unasked, in the real binary: the page a form produced, reloaded
with F5, asks "Send the form again?" first; Enter and Esc send nothing, Yes sends it. The server
counts the forms it is sent."""

import time
import unittest

from harness import BrowserCase, wait_for

MINT, SKY = (0x60, 0xC0, 0x90), (0x60, 0x90, 0xE0)
QUESTION = "Send the form again?"

# A form whose one button covers the page.
FORM = ("<body style='background:#6090e0'><form method=post action=/order><input type=hidden name=item value=tea>"
        "<button style='position:fixed;inset:0;border:0;background:#6090e0'>order</button></form></body>")


class SendingAFormAgain(BrowserCase):
    def boxes(self):
        return [w for _, w in self.a11y.named_windows() if w.getRole() == self.a11y.pyatspi.ROLE_ALERT]

    def question(self):
        def asking():
            for box in self.boxes():
                labels = [self.a11y.text(label) for label in self.a11y.find_all(box, self.a11y.pyatspi.ROLE_LABEL)]
                if QUESTION in labels:
                    return box
            return None
        return wait_for(asking, what="the question")

    def test_f5_on_the_page_a_form_produced_asks_and_sends_nothing_unless_told(self):
        self.server.page("/order", MINT)
        self.go(self.server.markup("/form", FORM))
        self.shows(SKY)
        self.click_at(*self.page_point())
        self.shows(MINT)
        self.assertEqual(self.server.posts("/order"), ["item=tea"])

        for key in ("Return", "Escape"):
            with self.subTest(answer=key):
                self.display.key(self.window, "F5")
                self.question()
                box = wait_for(lambda: (self.display.windows_named("Confirm") or [None])[0], what="the box's window")
                self.display.key(box, key)
                wait_for(lambda: not self.boxes(), what="the question to go")
                time.sleep(2)
                self.assertEqual(len(self.server.posts("/order")), 1, "the form was sent again")
                self.assertTrue(self.covers(MINT))

        self.display.key(self.window, "F5")
        self.a11y.press(self.a11y.button("Yes", root=self.question()))
        wait_for(lambda: len(self.server.posts("/order")) == 2, what="the form sent again")
        self.assertEqual(self.server.posts("/order")[1], "item=tea")
        self.shows(MINT)


if __name__ == "__main__":
    unittest.main()
