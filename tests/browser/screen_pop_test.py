#!/usr/bin/env python3
"""The screen pop as a user gets it: a caller's number reaches Ringbook (under Wine) from the virtual box,
Ringbook opens its web address, Wine hands the address to headless Chromium, and Chromium loads the example
page from a local web server. The server must receive exactly the query Ringbook built (the number
percent-encoded, line, 14-digit call time), and the page Chromium built must show the number decoded.

Usage: screen_pop_test.py --root SOURCE_TREE --bin WINDOWS_BUILD_BIN   (needs DISPLAY, like every Wine test)
"""
import argparse
import datetime
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse

from screen_pop_support import (DomFields, LinkProxy, PageServer, Processes, box_command, box_is_up,
                                free_port, wait_for)

# line (1-4), the caller's number as the telephone network delivers it (raw bytes).
CASES = [
    (1, b"+1 555&x"),             # plus, blank and ampersand: each would change the query if left raw
    (2, b"Caf\xe9 #01"),          # a Latin-1 byte that is not UTF-8, a blank and a fragment mark
    (3, b"\xc3\xa9=?%2B"),        # UTF-8, and characters that read as query syntax or as an escape
    (4, b"0123456789-._~"),       # the unreserved characters pass unchanged
]


def expected_tel(number):
    """RFC 3986: every byte except the unreserved ones as %XX with uppercase hex."""
    return urllib.parse.quote_from_bytes(number, safe="")


def check(failures, holds, message):
    print(("ok   " if holds else "FAIL ") + message)
    if not holds:
        failures.append(message)


def run(root, bin_dir, work):
    failures = []
    scripts = os.path.join(root, "scripts")
    subprocess.run([os.path.join(scripts, "wine-prefix.sh"), "--keep"], check=True)

    web_port, box_port, link_port = free_port(), free_port(), free_port()
    server = PageServer(web_port, os.path.join(root, "examples", "screen-pop"))
    threading.Thread(target=server.serve_forever, daemon=True).start()

    program = os.path.join(work, "Ringbook")
    os.makedirs(program)
    for name in ("Ringbook.exe", "QV590Device.dll"):
        shutil.copy(os.path.join(bin_dir, name), program)
    page = f"http://127.0.0.1:{web_port}/index.html"
    with open(os.path.join(program, "url.usb"), "wb") as f:
        f.write(page.encode())

    dom_dir = os.path.join(work, "dom")
    env = dict(os.environ)
    env.update(QV590_BOX_PORT=str(box_port), QV590_BROWSER_LOG=os.path.join(work, "browser.log"),
               QV590_BROWSER_COMMAND=os.path.join(root, "tests", "browser", "chromium-dump-dom"),
               QV590_DOM_DIR=dom_dir, QV590_CHROMIUM_PROFILE=os.path.join(work, "profile"))
    wine_exec = os.path.join(scripts, "wine-exec.sh")
    processes = Processes()
    proxy = None
    try:
        processes.start([wine_exec, os.path.join(bin_dir, "qv590box.exe"), "serve", "--port", str(box_port)],
                        env=env)
        wait_for("the box", lambda: box_is_up(box_port))
        proxy = LinkProxy(link_port, box_port)
        processes.start([wine_exec, os.path.join(program, "Ringbook.exe")], cwd=program,
                        env=dict(env, QV590_BOX_PORT=str(link_port)))
        wait_for("Ringbook's device library", proxy.hello.is_set)
        # A line the proxy hands the library before the box's answer to its greeting would spoil the greeting;
        # after it, the units' messages and each call's reach Ringbook in the order they are sent.
        wait_for("the box's answer to the library's greeting", proxy.greeted.is_set)

        for line, number in CASES:
            before = datetime.datetime.now().replace(microsecond=0)
            if b" " in number:
                proxy.send_caller_id(line, number)
            else:
                box_command(box_port, b"call %d %s" % (line, number))
            target = wait_for(f"the page request for line {line}", lambda: next_page_request(server))
            after = datetime.datetime.now()
            check_request(failures, target, line, number, before, after)

        pages = wait_for("every page Chromium built", lambda: dumped_pages(dom_dir, len(CASES)))
        shown = {fields.get("line"): fields for fields in (DomFields(text).fields for text in pages)}
        for line, number in CASES:
            fields = shown.get(str(line), {})
            decoded = number.decode("utf-8", errors="replace")
            check(failures, fields.get("tel") == decoded,
                  f"line {line}: the page shows the number {decoded!r} (got {fields.get('tel')!r})")
            check(failures, re.fullmatch(r"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}", fields.get("calldate", "")),
                  f"line {line}: the page shows the call time {fields.get('calldate')!r}")
    finally:
        processes.stop_all()
        server.shutdown()
        if proxy:
            proxy.close()
    return failures


def next_page_request(server):
    while True:
        try:
            target = server.requests.get_nowait()
        except queue.Empty:
            return None
        if target.startswith("/index.html"):
            return target


def dumped_pages(folder, count):
    if not os.path.isdir(folder):
        return None
    names = sorted(n for n in os.listdir(folder) if n.endswith(".html"))
    if len(names) < count:
        return None
    pages = []
    for name in names:
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
            pages.append(f.read())
    return pages


def check_request(failures, target, line, number, before, after):
    match = re.fullmatch(r"/index\.html\?tel=(.*)&line=(\d+)&calldate=(\d{14})", target)
    check(failures, match is not None, f"line {line}: the page request has the query's shape: {target}")
    if not match:
        return
    tel, line_text, stamp = match.groups()
    check(failures, tel == expected_tel(number), f"line {line}: tel={tel}, expected {expected_tel(number)}")
    check(failures, line_text == str(line), f"line {line}: line={line_text}")
    when = datetime.datetime.strptime(stamp, "%Y%m%d%H%M%S")
    check(failures, before - datetime.timedelta(seconds=1) <= when <= after,
          f"line {line}: calldate={stamp} lies between the call ({before}) and the request ({after:%H:%M:%S})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--bin", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="screen-pop-") as work:
        failures = run(os.path.abspath(args.root), os.path.abspath(args.bin), work)
        if failures:
            for name in ("browser.log", "dom/chromium.log"):
                path = os.path.join(work, name)
                if os.path.exists(path):
                    print(f"--- {name}\n" + open(path, errors="replace").read()[-3000:])
    print(f"{len(failures)} failed" if failures else "all checks held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
