#!/usr/bin/env python3
# Keeps in a .ts file only the messages it is to translate: sonvale_zh_TW.ts translates just the
# texts written in another language (the rest are Traditional Chinese already), every other file
# all of them. With --check, prints each message left without a finished translation instead.
import re, sys, xml.etree.ElementTree as ET

HAN = re.compile(r"[\u3400-\u9fff\uf900-\ufaff]")

def main():
    check = sys.argv[1] == "--check"
    path = sys.argv[2] if check else sys.argv[1]
    traditional = path.endswith("_zh_TW.ts")
    tree = ET.parse(path)
    root = tree.getroot()
    changed = False
    for context in list(root.findall("context")):
        for m in list(context.findall("message")):
            if traditional and HAN.search(m.find("source").text or ""):
                context.remove(m)
                changed = True
                continue
            t = m.find("translation")
            kind = t.get("type")
            if check and kind not in ("vanished", "obsolete") and (kind == "unfinished" or not (t.text or "").strip()):
                print("  %s: %s" % (context.find("name").text, m.find("source").text.replace("\n", "\\n")))
        if not context.findall("message"):
            root.remove(context)
            changed = True
    if changed and not check:
        # The layout lupdate writes: contexts at the margin, four spaces a level inside them.
        root.text = "\n"
        for context in root:
            ET.indent(context, space="    ", level=0)
            context.tail = "\n"
        with open(path, "wb") as out:
            out.write(b'<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
            tree.write(out, encoding="utf-8", xml_declaration=False)
            out.write(b"\n")

main()
