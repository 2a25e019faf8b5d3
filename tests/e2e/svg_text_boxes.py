#!/usr/bin/env python3
"""Finds text drawn over other text in SVG pictures as trelvik-view writes
them: each <text> gets a box estimated from its font size, anchor and
rotation (DejaVu Sans: letters up to 0.63 of the size wide on average, bold
0.70; ascent 0.76, descent 0.24). Pairs whose boxes overlap by more than a
pixel each way are printed; the exit status is 1 when there are any.
Usage: svg_text_boxes.py FILE.svg ..."""
import math
import re
import sys
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"


def box(element):
    x, y = float(element.get("x", 0)), float(element.get("y", 0))
    size = float(element.get("font-size", 12))
    text = element.text or ""
    bold = element.get("font-weight") == "bold"
    width = len(text) * size * (0.70 if bold else 0.63)
    anchor = element.get("text-anchor", "start")
    x0 = x - {"start": 0, "middle": width / 2, "end": width}[anchor]
    corners = [(x0, y - 0.76 * size), (x0 + width, y - 0.76 * size), (x0, y + 0.24 * size),
               (x0 + width, y + 0.24 * size)]
    match = re.match(r"rotate\(([-\d.]+) ([-\d.]+) ([-\d.]+)\)", element.get("transform", ""))
    if match:
        angle, cx, cy = (float(v) for v in match.groups())
        c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        corners = [(cx + (px - cx) * c - (py - cy) * s, cy + (px - cx) * s + (py - cy) * c) for px, py in corners]
    return corners, text


def apart(a, b):
    """Whether the rectangles (corners in the order box() gives) are kept
    apart, by more than a pixel's overlap, along one of their sides' axes."""
    for corners in (a, b):
        for p, q in ((corners[0], corners[1]), (corners[0], corners[2])):
            length = math.hypot(q[0] - p[0], q[1] - p[1]) or 1
            ax, ay = (q[0] - p[0]) / length, (q[1] - p[1]) / length
            pa = [x * ax + y * ay for x, y in a]
            pb = [x * ax + y * ay for x, y in b]
            if min(max(pa), max(pb)) - max(min(pa), min(pb)) <= 1:
                return True
    return False


def overlaps(path):
    boxes = [box(e) for e in ET.parse(path).getroot().iter(NS + "text") if (e.text or "").strip()]
    found = []
    for i in range(len(boxes)):
        for j in range(i + 1, len(boxes)):
            if not apart(boxes[i][0], boxes[j][0]):
                found.append((boxes[i][1], boxes[j][1]))
    return found


def main():
    bad = 0
    for path in sys.argv[1:]:
        for a, b in overlaps(path):
            print(f"{path}: '{a}' overlaps '{b}'")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
