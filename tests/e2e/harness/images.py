"""Screenshots as pixels, and text on the screen compared with the same text drawn by Pango."""

import os
import re
import subprocess
import tempfile
from collections import Counter


class Image:
    """RGB pixels, 8 bits a channel."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def from_ppm(cls, ppm):
        # A binary PPM as ImageMagick writes it: "P6\n<width> <height>\n255\n" and the pixels,
        # which begin right after the one white space that ends the header.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        assert header, "not an 8-bit PPM"
        return cls(int(header[1]), int(header[2]), ppm[header.end():])

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def count(self, rgb):
        return sum(1 for m in re.finditer(re.escape(bytes(rgb)), self.data) if m.start() % 3 == 0)

    def bounds(self, wanted, box=None):
        """The smallest (left, top, right, bottom) box, right and bottom exclusive, holding every
        pixel of box (all of the image by default) for which wanted(rgb) is true; None if none is."""
        left, top, right, bottom = box or (0, 0, self.width, self.height)
        xs, ys = [], []
        for y in range(top, bottom):
            for x in range(left, right):
                if wanted(self.pixel(x, y)):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None

    def crop(self, box):
        left, top, right, bottom = box
        rows = [self.data[3 * (y * self.width + left):3 * (y * self.width + right)] for y in range(top, bottom)]
        return Image(right - left, bottom - top, b"".join(rows))

    def luminance(self, x, y):
        r, g, b = self.pixel(x, y)
        return (r + g + b) / 3

    def ink(self):
        """Where text is drawn: pixels nearer the darkest than the most common shade, as a set of
        (x, y) from the top left of the ink's own bounding box."""
        shades = [self.luminance(x, y) for y in range(self.height) for x in range(self.width)]
        paper = Counter(shades).most_common(1)[0][0]
        cut = (paper + min(shades)) / 2
        dots = {(i % self.width, i // self.width) for i, shade in enumerate(shades) if shade < cut}
        if not dots:
            return dots
        left, top = min(x for x, _ in dots), min(y for _, y in dots)
        return {(x - left, y - top) for x, y in dots}


def text_likeness(shown, text, font):
    """How alike the ink of an image of one line of text is to the same text drawn by Pango in
    the given font: the share of ink the two have in common (1.0: the same pixels). Letters
    drawn as empty boxes, in another font or another order come out far below a true match."""
    drawn = render_text(text, font).ink()
    ink = shown.ink()
    return len(ink & drawn) / len(ink | drawn) if ink or drawn else 1.0


def render_text(text, font):
    # GTK on a bare X server draws text at 96 dpi with medium hinting and grey antialiasing.
    with tempfile.TemporaryDirectory() as work:
        png = os.path.join(work, "text.png")
        subprocess.run(["pango-view", "--no-display", f"--font={font}", "--dpi=96", "--hinting=medium",
                        "--antialias=gray", "--margin=4", "--text", text, "--output", png],
                       check=True, capture_output=True, timeout=60)
        return Image.from_ppm(subprocess.run(["convert", png, "-depth", "8", "ppm:-"],
                                             check=True, capture_output=True, timeout=60).stdout)


def split_into_lines(lines, text, font):
    """Matches images of the lines of a wrapped text to the text: returns, line by line, the part
    of the text it shows best and how alike the two are (see text_likeness)."""
    def width(image):
        return max((x for x, _ in image.ink()), default=-1) + 1

    found, start = [], 0
    for line in lines:
        if start == len(text):
            found.append(("", 0.0))  # a line more than the text has
            continue
        # The longest part drawn no wider than the line, give or take a pixel or two.
        room, low, high = width(line) + 2, start + 1, len(text)
        while low < high:
            middle = (low + high + 1) // 2
            if width(render_text(text[start:middle], font)) <= room:
                low = middle
            else:
                high = middle - 1
        found.append((text[start:low], text_likeness(line, text[start:low], font)))
        start = low
    if start < len(text):
        found.append((text[start:], 0.0))  # shown nowhere
    return found
