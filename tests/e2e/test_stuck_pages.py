"""Pages that would hold the window hostage, against the real binary: a script that never
yields, dialogs in a loop, a beforeunload handler that loops. Each command of the user's takes
effect within moments and the page's stuck process is gone; closing the program with such a page
leaves nothing behind; a heavy page's memory is given back once the user has left it.

The pages come from a loopback server that is also the browser's proxy, so every address asked
for is seen. Widgets are looked up through AT-SPI before a page gets stuck: walking into the web
view waits while its process is stuck."""

import statistics
import time
import unittest

from harness import BrowserCase, alive, mem_available_mib, wait_for

CORAL, MINT, SKY, SAND, PLUM = (0xE0, 0x60, 0x50), (0x60, 0xC0, 0x90), (0x60, 0x90, 0xE0), (0xE0, 0xC8, 0x70), \
    (0x90, 0x50, 0xA0)
START_COLOURS = ((0x00, 0x80, 0x00), (0x00, 0x00, 0xFF), (0xFF, 0x00, 0x00))
HOME_PAGE = "http://www.halverd.example/"

# A command takes effect within 3 s whatever the page does (about 1.3 s here: half a second for
# the page's process to answer, then a fresh process); 2 s more for a loaded 2-core machine. The
# times are printed for each case.
DEADLINE = 5.0

# Each script takes its page's process once the page has been shown.
LATER = "addEventListener('load', () => setTimeout(() => {{ {} }}, 300));"
STUCK_PAGES = {
    "endless loop": LATER.format("for (;;) {}"),
    "alert loop": LATER.format("for (;;) alert('again')"),
    "confirm loop": LATER.format("for (;;) confirm('again?')"),
    "prompt loop": LATER.format("for (;;) prompt('again?')"),
    "print loop": LATER.format("for (;;) print()"),
    # Idle until the page is left: then its handler never returns.
    "beforeunload that loops": "onbeforeunload = () => { for (;;) {} };",
}


class StuckPagesCase(BrowserCase):
    proxied = True
    start_in_setup = False

    def start(self):
        super().start()
        # Looked up while no page is stuck: a walk through the window's widgets reaches into the
        # page, and waits on a stuck one.
        for name in ("Go", "<<", ">>", "Reload", "Stop", "Home"):
            self.button(name)
        self.set_source = self.a11y.menu_item("Edit", "Set Page HTML Source")
        self.exit_item = self.a11y.menu_item("File", "Exit")

    def page_text(self):
        """The text of the page shown, read through AT-SPI (only while its process answers); ""
        while the page's accessible objects go away with its process."""
        from gi.repository import GLib
        try:
            return self.read_page_text()
        except GLib.GError:  # AT-SPI's answer for an object whose process has gone
            return ""

    def read_page_text(self):
        pyatspi = self.a11y.pyatspi
        texts = []

        def walk(node, inside):
            for i in range(max(node.childCount, 0)):
                child = node.getChildAtIndex(i)
                if child is None:
                    continue
                now_inside = inside or child.getRole() == pyatspi.ROLE_DOCUMENT_WEB
                if now_inside:
                    texts.append(child.name or "")
                    try:
                        texts.append(self.a11y.text(child))
                    except NotImplementedError:
                        pass
                walk(child, now_inside)

        walk(self.a11y.main_window(), False)
        return "\n".join(texts)


class StuckPages(StuckPagesCase):
    def test_every_command_takes_effect_on_every_stuck_page(self):
        port = self.server.address.rsplit(":", 1)[1]
        self.server.page(HOME_PAGE, SAND)
        before = self.server.page("/before", MINT, script="0")
        taken = {}  # (page, command) -> seconds until the command took effect
        for name, script in STUCK_PAGES.items():
            self.start()
            stuck = self.server.page("/" + name.replace(" ", "-"), CORAL, script=script)
            for command in ("typed address, same site", "typed address, other site", "Home", "Reload", "Back",
                            "Stop", "Set Page HTML Source"):
                with self.subTest(page=name, command=command):
                    try:
                        self.visit(before, MINT)
                        self.go(stuck)
                        wait_for(lambda: self.server.requests(stuck), what="the stuck page asked for")
                        time.sleep(1.5)  # shown, and its script running
                        pids = self.browser.web_processes()
                        if name == "beforeunload that loops" and command == "Stop":
                            self.stop_leaves_an_idle_page_alone(pids)
                            continue
                        taken[name, command] = self.carry_out(command, stuck, before, port)
                        self.assertLessEqual(taken[name, command], DEADLINE, f"{command} took effect too late")
                        wait_for(lambda: not any(alive(pid) for pid in pids), timeout=1.0,
                                 what="the stuck page's processes to be gone")
                    except Exception:
                        self.start()  # a clean browser for the next case
                        raise
        if taken:
            print("\nseconds until each command took effect:")
            for (page, command), seconds in taken.items():
                print(f"  {page:25s} {command:28s} {seconds:5.2f}")
            times = sorted(taken.values())
            print(f"median {statistics.median(times):.2f} s, worst {times[-1]:.2f} s, over {len(times)} cases")

    def carry_out(self, command, stuck, before, port):
        """Gives the command as a user does; returns the seconds until it took effect."""
        if command == "typed address, same site":
            target = f"http://127.0.0.1:{port}/typed-{time.monotonic_ns()}"
            self.server.page(target, PLUM)
            started = self.type_address(target.removeprefix("http://"))
            return self.asked_for(target, started)
        if command == "typed address, other site":
            target = f"http://localhost:{port}/other-{time.monotonic_ns()}"
            self.server.page(target, PLUM)
            self.a11y.set_text(self.field, target.removeprefix("http://"))
            started = time.monotonic()
            self.press("Go")
            return self.asked_for(target, started)
        started = time.monotonic()
        if command == "Home":
            self.press("Home")
            return self.asked_for(HOME_PAGE, started)
        if command == "Reload":
            self.press("Reload")
            return self.asked_for(stuck, started)
        if command == "Back":
            self.press("<<")
            return self.asked_for(before, started)
        if command == "Stop":
            self.press("Stop")
            wait_for(lambda: "did not respond" in self.page_text() and stuck in self.page_text(),
                     timeout=DEADLINE + 5, interval=0.1, what="the page saying it was stopped")
            return time.monotonic() - started
        if command == "Set Page HTML Source":
            self.a11y.press(self.set_source)
            def start_page():
                window = self.display.screenshot(self.window)
                return all(window.count(c) > 50 for c in START_COLOURS)
            wait_for(start_page, timeout=DEADLINE + 5, interval=0.05, what="the start page")
            return time.monotonic() - started
        raise AssertionError(f"unknown command {command}")

    def asked_for(self, url, since):
        wait_for(lambda: self.server.first_request_after(url, since), timeout=DEADLINE + 5, what=f"a request for {url}")
        return self.server.first_request_after(url, since) - since

    def stop_leaves_an_idle_page_alone(self, pids):
        # The page is stuck only once it is left: Stop has nothing to stop, and ends nothing.
        self.press("Stop")
        time.sleep(2 * DEADLINE / 3)
        self.assertTrue(all(alive(pid) for pid in pids))
        self.assertNotIn("did not respond", self.page_text())


class Exit(StuckPagesCase):
    def test_closing_with_a_stuck_page_ends_every_process_at_once(self):
        stuck = self.server.page("/stuck", CORAL, script=STUCK_PAGES["endless loop"])
        for how in ("File › Exit", "the close button"):
            with self.subTest(how=how):
                self.start()
                self.go(stuck)
                wait_for(lambda: self.server.requests(stuck), what="the stuck page asked for")
                time.sleep(1.5)
                tree = self.browser.processes()
                self.assertTrue(any("WebKitWebProcess" in command for command in tree.values()))
                if how == "File › Exit":
                    self.a11y.press(self.exit_item)
                else:
                    self.display.close_window(self.window)
                started = time.monotonic()
                self.browser.process.wait(timeout=10)
                self.assertLessEqual(time.monotonic() - started, 1.0, "the program took too long to end")
                time.sleep(1.0)
                self.assertEqual([command for pid, command in tree.items() if alive(pid)], [])


# The heavy page grows by 32 MiB every 20 ms up to 1.5 GiB, then turns SKY.
HEAVY_MIB = 1536
HEAVY = (f"const kept = []; const grow = setInterval(() => {{ kept.push(new Uint8Array(32 << 20).fill(1));"
         f" if (kept.length * 32 >= {HEAVY_MIB}) {{ clearInterval(grow); document.body.style.background = '#6090e0'; }}"
         f" }}, 20);")
# The machine keeps at least this much free whatever the test does.
MACHINE_RESERVE_MIB = 4096


class MemoryGivenBack(StuckPagesCase):
    def test_leaving_a_heavy_page_gives_its_memory_back(self):
        if mem_available_mib() < MACHINE_RESERVE_MIB + HEAVY_MIB + 1024:
            self.skipTest("not enough free memory on this machine to grow a page safely")
        port = self.server.address.rsplit(":", 1)[1]
        self.start()
        for leaving_to in ("same site", "another site"):
            with self.subTest(leaving_to=leaving_to):
                self.visit(f"/light-{time.monotonic_ns()}", MINT)
                time.sleep(3)
                before = self.browser.memory_mib()
                heavy = self.server.page(f"/heavy-{time.monotonic_ns()}", CORAL, script=HEAVY)
                self.go(heavy)

                def grown():
                    if mem_available_mib() < MACHINE_RESERVE_MIB:
                        self.browser.kill_leftovers()
                        raise AssertionError("the machine ran short of memory: the browser was stopped")
                    return self.display.count_colour(SKY, self.window) > 50_000
                wait_for(grown, timeout=120, interval=0.25, what="the heavy page to grow")
                peak = self.browser.memory_mib()

                host = "127.0.0.1" if leaving_to == "same site" else "localhost"
                self.visit(f"http://{host}:{port}/next-{time.monotonic_ns()}", SAND)
                time.sleep(15)
                after = self.browser.memory_mib()
                print(f"\nmemory of the process tree, leaving to {leaving_to}: before {before:.0f} MiB, "
                      f"peak {peak:.0f} MiB, 15 s after leaving {after:.0f} MiB")
                self.assertGreater(peak - before, HEAVY_MIB * 0.8, "the page did not grow as meant")
                self.assertLess(after - before, 300)


if __name__ == "__main__":
    unittest.main()
