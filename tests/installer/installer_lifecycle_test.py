#!/usr/bin/env python3
"""The MSI package's life under Wine, in a fresh prefix of its own, as a user or an administrator lives it:
  1. msiexec /i /qn: every file byte for byte in %LOCALAPPDATA%\\Programs\\QV590, the Start menu shortcuts,
     the Run value;
  2. (where this host runs the package's programs) Ringbook started from the installed folder handles a call
     from the installed virtual box and writes its log file beside itself;
  3. the user's files (url.usb, ringbook.ini, a log file) and the maker's library in our library's place;
     an upgrade to the package with the higher version replaces the programs and keeps all of them byte for byte;
     it replaces an edited screen-pop page too, as the installed guide and the page itself tell the user;
  4. msiexec /x removes programs, shortcuts and the Run value and keeps those files;
  5. AUTOSTART=0 installs everything but the Run value (into the folder where the maker's library is already:
     it stays), and an upgrade without AUTOSTART keeps it off.

Usage: installer_lifecycle_test.py --root SOURCE_TREE --packages DIR --version V --next-version V2
                                   --work DIR [--run-programs]
DIR holds QV590-V.msi, QV590-V2.msi and the folders they were built from (make-test-packages.sh).
"""
import argparse
import datetime
import os
import re
import shutil
import subprocess
import sys

import msi_package

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "browser"))
from screen_pop_support import Processes, box_answer, box_command, box_is_up, free_port, wait_for  # noqa: E402

RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
UPGRADE_CODE = "{028395ED-6BCA-4303-B791-167F573423AD}"
SHORTCUTS = {"QV590Demo.lnk": "QV590Demo.exe", "Ringbook.lnk": "Ringbook.exe", "Call history.lnk": "Ringbook.exe",
             "QV590 virtual box (demo calls).lnk": "qv590box.exe", "QV590 guide.lnk": "GUIDE.txt",
             "Office board.lnk": "board\\index.html"}
UPGRADED_FILES = ["QV590Demo.exe", "Ringbook.exe", "qv590box.exe", "GUIDE.txt"]
PROGRAMS = UPGRADED_FILES + ["scenarios", "screen-pop", "board"]  # all that uninstall removes
CALL_LINE, CALL_NUMBER = 3, "+15557654321"


def check(failures, holds, message):
    print(("ok   " if holds else "FAIL ") + message, flush=True)
    if not holds:
        failures.append(message)


class Prefix:
    """A fresh Wine prefix for this test only; Wine's own messages go to a log file beside it."""

    def __init__(self, root, work):
        self.root = root
        self.env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"),
                        QV590_WINE_LOG=os.path.join(work, "wine.log"),
                        QV590_BROWSER_LOG=os.path.join(work, "browser.log"))
        subprocess.run([os.path.join(root, "scripts", "wine-prefix.sh")], env=self.env, check=True)
        users = os.path.join(self.env["WINEPREFIX"], "drive_c", "users")
        user = next(name for name in os.listdir(users) if name != "Public")
        profile = os.path.join(users, user, "AppData")
        self.user = user
        self.install_folder = os.path.join(profile, "Local", "Programs", "QV590")
        self.menu_folder = os.path.join(profile, "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                                        "QV590")

    def wine(self, *args):
        command = [os.path.join(self.root, "scripts", "wine-exec.sh"), *args]
        with open(self.env["QV590_WINE_LOG"], "ab") as log:
            return subprocess.run(command, env=self.env, stdout=subprocess.PIPE, stderr=log)

    def msiexec(self, *args):
        return self.wine("msiexec", *args, "/qn").returncode

    def run_value(self):
        """The data of the value Ringbook under the user's Run key, or None."""
        result = self.wine("reg", "query", RUN_KEY, "/v", "Ringbook")
        match = re.search(rb"Ringbook\s+REG_SZ\s+(.*?)\r?\n", result.stdout)
        return match.group(1).decode() if result.returncode == 0 and match else None

    def installed_products(self):
        """The product codes Windows Installer has registered for this user under our upgrade code."""
        key = r"HKCU\Software\Microsoft\Installer\UpgradeCodes" + "\\" + squashed(UPGRADE_CODE)
        result = self.wine("reg", "query", key)
        if result.returncode:
            return set()
        return {unsquashed(code) for code in re.findall(rb"^\s+([0-9A-F]{32})\s", result.stdout, re.M)}

    def windows_path(self, name):
        return f"C:\\users\\{self.user}\\AppData\\Local\\Programs\\QV590\\{name}"

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)


def squashed(guid):
    """A GUID as the installer's registry keys spell it: the first three groups reversed, then pairs swapped."""
    groups = guid.strip("{}").split("-")
    tail = "".join(groups[3:])
    return "".join(group[::-1] for group in groups[:3]) + "".join(tail[i + 1] + tail[i] for i in range(0, len(tail), 2))


def unsquashed(text):
    text = text.decode() if isinstance(text, bytes) else text
    head = [text[0:8][::-1], text[8:12][::-1], text[12:16][::-1]]
    tail = "".join(text[i + 1] + text[i] for i in range(16, 32, 2))
    return "{" + "-".join(head + [tail[:4], tail[4:]]) + "}"


def product_code(package):
    return next(row["Value"] for row in msi_package.table(package, "Property") if row["Property"] == "ProductCode")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def shortcut_target_found(link, target):
    data = read(link)
    return target.encode("ascii") in data or target.encode("utf-16-le") in data


def check_installed(failures, prefix, stage, stage_name, kept=None):
    """Every staged file is installed, except those in kept (name -> bytes), which must be as they were."""
    kept = kept or {}
    for folder, _, names in os.walk(stage):
        for name in names:
            relative = os.path.relpath(os.path.join(folder, name), stage)
            installed = os.path.join(prefix.install_folder, relative)
            expected = kept[relative] if relative in kept else read(os.path.join(folder, name))
            same = os.path.isfile(installed) and read(installed) == expected
            check(failures, same, f"{relative} is kept byte for byte" if relative in kept else
                  f"{relative} is installed byte for byte as in {stage_name}")
    for link, program in SHORTCUTS.items():
        path = os.path.join(prefix.menu_folder, link)
        check(failures, os.path.isfile(path) and shortcut_target_found(path, prefix.windows_path(program)),
              f"Start menu > QV590 > {link} points at {prefix.windows_path(program)}")
    history = os.path.join(prefix.menu_folder, "Call history.lnk")
    check(failures, os.path.isfile(history) and shortcut_target_found(history, "/history"),
          "Start menu > QV590 > Call history.lnk runs it with /history")


def check_ringbook_call(failures, prefix, work, processes):
    """Ringbook started from the installed folder (its working folder elsewhere) logs a call beside itself."""
    box_port = free_port()
    env = dict(prefix.env, QV590_BOX_PORT=str(box_port))
    wine_exec = os.path.join(prefix.root, "scripts", "wine-exec.sh")
    folder = prefix.install_folder
    processes.start([wine_exec, os.path.join(folder, "qv590box.exe"), "serve", "--port", str(box_port)], env=env,
                    cwd=work)
    wait_for("the installed virtual box", lambda: box_is_up(box_port))
    processes.start([wine_exec, os.path.join(folder, "Ringbook.exe")], env=env, cwd=work)
    log_folder = os.path.join(folder, "Log")
    try:
        wait_for("Ringbook's device library", lambda: any(
            "Ringbook.exe QV590_InitDevice" in line for line in box_answer(box_port, b"journal")), seconds=120)
        # The call's messages follow the units' on the library's connection, in order: nothing more to wait for.
        box_command(box_port, b"call %d %s" % (CALL_LINE, CALL_NUMBER.encode()))
        names = wait_for("the call's log file in the installed folder",
                         lambda: os.path.isdir(log_folder) and os.listdir(log_folder), seconds=60)
    except (TimeoutError, OSError, RuntimeError) as error:
        check(failures, False, f"Ringbook from the installed folder: {error}")
        return
    check(failures, len(names) >= 1 and all(name.startswith(f"call-{CALL_LINE:02d}-") for name in names),
          f"Ringbook wrote its log file into the installed folder's Log\\ ({names})")
    record = read(os.path.join(log_folder, names[0]))
    check(failures, record == f"Line:{CALL_LINE:02d}|call:{CALL_NUMBER}".encode(),
          f"the log file holds the call ({record!r})")
    check(failures, not os.path.exists(os.path.join(work, "Log")), "nothing was logged in the working folder")


def run(args):
    failures = []
    packages = args.packages
    old_msi = os.path.join(packages, f"QV590-{args.version}.msi")
    new_msi = os.path.join(packages, f"QV590-{args.next_version}.msi")
    old_stage = os.path.join(packages, f"stage-{args.version}")
    new_stage = os.path.join(packages, f"stage-{args.next_version}")
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    started = datetime.datetime.now()
    prefix = Prefix(args.root, args.work)
    print(f"(a fresh prefix in {(datetime.datetime.now() - started).seconds} s)", flush=True)
    processes = Processes()
    try:
        print("-- install", flush=True)
        check(failures, prefix.msiexec("/i", old_msi) == 0, f"msiexec /i {os.path.basename(old_msi)} /qn succeeds")
        check(failures, prefix.installed_products() == {product_code(old_msi)},
              "the package is registered under the upgrade code")
        check_installed(failures, prefix, old_stage, "the package")
        expected_run = f'"{prefix.windows_path("Ringbook.exe")}"'
        check(failures, prefix.run_value() == expected_run, f"the Run value is {expected_run} ({prefix.run_value()})")

        if args.run_programs:
            print("-- Ringbook from the installed folder", flush=True)
            check_ringbook_call(failures, prefix, args.work, processes)
            processes.stop_all()
        log_folder = os.path.join(prefix.install_folder, "Log")
        os.makedirs(log_folder, exist_ok=True)
        user_files = {  # what the user made beside the programs, and the maker's library in our library's place
            "url.usb": b"http://intranet.example/calls.php",
            "ringbook.ini": b"[mqtt]\r\nhost=desk.example\r\n",
            os.path.join("Log", "call-01-12-15-202642(1)SS.txt"): b"Line:01|call:+15551234567",
            "QV590Device.dll": b"MZ the maker's library " + os.urandom(2048),
        }
        for name, data in user_files.items():
            with open(os.path.join(prefix.install_folder, name), "wb") as f:
                f.write(data)
        user_files.update({os.path.join("Log", name): read(os.path.join(log_folder, name))
                           for name in os.listdir(log_folder)})
        # The screen-pop page is the package's: where the user reads about it and edits it, they are told to
        # edit a copy, because an upgrade replaces the page, edits and all.
        page = os.path.join(prefix.install_folder, "screen-pop", "index.html")
        guide = read(os.path.join(prefix.install_folder, "GUIDE.txt")).decode("utf-8", "replace")
        check(failures, re.search(r"an upgrade replaces index\.html and uninstalling removes it,\s+with\s+any change",
                                  guide) is not None, "the installed guide says an upgrade replaces the page's edits")
        check(failures, b"Edit a copy in a folder of your own, not this file" in read(page),
              "the installed page says to edit a copy")
        with open(page, "ab") as f:
            f.write(b"<!-- the user's own edit -->\n")

        print("-- upgrade", flush=True)
        check(failures, prefix.msiexec("/i", new_msi) == 0, f"msiexec /i {os.path.basename(new_msi)} /qn succeeds")
        for name in UPGRADED_FILES:
            installed = os.path.join(prefix.install_folder, name)
            check(failures, os.path.isfile(installed) and read(installed) == read(os.path.join(new_stage, name)),
                  f"{name} is the upgrade's")
        for name, data in user_files.items():
            path = os.path.join(prefix.install_folder, name)
            check(failures, os.path.isfile(path) and read(path) == data, f"{name} is kept byte for byte")
        check(failures, os.path.isfile(page) and read(page) == read(os.path.join(new_stage, "screen-pop", "index.html")),
              "the edited screen-pop page is replaced by the upgrade's, as the guide says")
        check(failures, prefix.run_value() == expected_run, "the Run value is still there")
        check(failures, all(os.path.isfile(os.path.join(prefix.menu_folder, link)) for link in SHORTCUTS),
              "the shortcuts are still there")
        products = prefix.installed_products()
        check(failures, products == {product_code(new_msi)},
              f"only the upgrade is registered under the upgrade code ({sorted(products)})")

        print("-- uninstall", flush=True)
        check(failures, prefix.msiexec("/x", new_msi) == 0, f"msiexec /x {os.path.basename(new_msi)} /qn succeeds")
        for name in PROGRAMS:
            check(failures, not os.path.exists(os.path.join(prefix.install_folder, name)), f"{name} is removed")
        check(failures, not os.path.exists(prefix.menu_folder), "the Start menu folder QV590 is removed")
        check(failures, prefix.run_value() is None, "the Run value is removed")
        check(failures, not prefix.installed_products(), "no product is registered under the upgrade code")
        for name, data in user_files.items():
            path = os.path.join(prefix.install_folder, name)
            check(failures, os.path.isfile(path) and read(path) == data, f"{name} is left byte for byte")

        print("-- AUTOSTART=0, into a folder that holds the maker's library already", flush=True)
        maker_library = {"QV590Device.dll": user_files["QV590Device.dll"]}
        check(failures, prefix.msiexec("/i", old_msi, "AUTOSTART=0") == 0, "msiexec /i ... /qn AUTOSTART=0 succeeds")
        check(failures, prefix.run_value() is None, "AUTOSTART=0 leaves no Run value")
        check_installed(failures, prefix, old_stage, "the package", kept=maker_library)
        check(failures, prefix.msiexec("/i", new_msi) == 0, "the upgrade without AUTOSTART succeeds")
        check(failures, prefix.run_value() is None, "the upgrade keeps the choice: still no Run value")
        check(failures, prefix.msiexec("/x", new_msi) == 0, "msiexec /x succeeds")
        check(failures, not os.path.exists(os.path.join(prefix.install_folder, "Ringbook.exe")),
              "Ringbook.exe is removed")
        library = os.path.join(prefix.install_folder, "QV590Device.dll")
        check(failures, os.path.isfile(library) and read(library) == maker_library["QV590Device.dll"],
              "the maker's library is still there byte for byte")
    finally:
        processes.stop_all()
        prefix.stop()
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--packages", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--next-version", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--run-programs", action="store_true")
    args = parser.parse_args()
    args.work, args.packages, args.root = (os.path.abspath(path) for path in (args.work, args.packages, args.root))
    failures = run(args)
    if not failures:  # a prefix takes about 0.7 GB; one that failed stays for a look
        shutil.rmtree(os.path.join(args.work, "prefix"), ignore_errors=True)
    if failures:
        log = os.path.join(args.work, "wine.log")
        if os.path.exists(log):
            print("--- wine.log (end)\n" + open(log, errors="replace").read()[-3000:])
    print(f"{len(failures)} failed" if failures else "all checks held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
