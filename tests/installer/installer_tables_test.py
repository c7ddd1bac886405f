#!/usr/bin/env python3
"""The tables of the MSI package as msiinfo shows them: version, the upgrade code that never changes, a per-user
install into %LOCALAPPDATA%\\Programs\\QV590 without elevation, every staged file, the Start menu, the Run value
in its own feature with the AUTOSTART=0 condition, and the device library marked permanent and never
overwritten.

Usage: installer_tables_test.py --package QV590-V.msi --stage STAGE_FOLDER --version V --arch x86|x64
"""
import argparse
import os
import sys

import msi_package

UPGRADE_CODE = "{028395ED-6BCA-4303-B791-167F573423AD}"  # never changes: every release upgrades the last
PERMANENT, NEVER_OVERWRITE, REGISTRY_KEY_PATH = 16, 128, 4
ELEVATION_NOT_REQUIRED = 8  # summary word count bit
RUN_KEY = r"Software\Microsoft\Windows\CurrentVersion\Run"

SHORTCUTS = {  # name in the Start menu folder -> target
    "QV590Demo": "[INSTALLDIR]QV590Demo.exe",
    "Ringbook": "[INSTALLDIR]Ringbook.exe",
    "Call history": "[INSTALLDIR]Ringbook.exe",  # with /history
    "QV590 virtual box (demo calls)": "[INSTALLDIR]qv590box.exe",
    "QV590 guide": "[INSTALLDIR]GUIDE.txt",
    "Office board": "[INSTALLDIR]board\\index.html",
}


BOARD_FILES = ["index.html", "board.js", "board.css", "board-checks.js", "board-settings.js", "mqtt.min.js",
               "mqtt-LICENSE.md"]


def check(failures, holds, message):
    print(("ok   " if holds else "FAIL ") + message)
    if not holds:
        failures.append(message)


def staged_files(stage):
    found = {}
    for folder, _, names in os.walk(stage):
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, stage).replace(os.sep, "/")] = os.path.getsize(path)
    return found


def run(package, stage, version, arch):
    failures = []
    properties = {row["Property"]: row["Value"] for row in msi_package.table(package, "Property")}
    check(failures, properties.get("ProductVersion") == version,
          f"ProductVersion is the project's version {version} (got {properties.get('ProductVersion')})")
    check(failures, properties.get("UpgradeCode") == UPGRADE_CODE, f"UpgradeCode is {UPGRADE_CODE}")
    check(failures, "ALLUSERS" not in properties, "ALLUSERS is not set: a per-user install")

    upgrades = msi_package.table(package, "Upgrade")
    check(failures, any(row["UpgradeCode"] == UPGRADE_CODE and row["VersionMax"] == version
                        and row["ActionProperty"] == "WIX_UPGRADE_DETECTED" for row in upgrades),
          "the Upgrade table finds earlier versions under the same upgrade code")
    sequence = {row["Action"]: row for row in msi_package.table(package, "InstallExecuteSequence")}
    check(failures, "RemoveExistingProducts" in sequence, "RemoveExistingProducts is scheduled")

    summary = msi_package.summary(package)
    template = {"x86": "Intel;1033", "x64": "x64;1033"}[arch]
    check(failures, summary.get("Template") == template, f"the summary's platform is {template!r}")
    word_count = int(summary.get("Source", "0").split()[0])
    check(failures, word_count & ELEVATION_NOT_REQUIRED, f"the summary says no elevation needed ({word_count})")

    directories = {row["Directory"]: (row["Directory_Parent"], row["DefaultDir"])
                   for row in msi_package.table(package, "Directory")}
    install_chain = []
    directory = "INSTALLDIR"
    while directory in directories and directory != "TARGETDIR":
        parent, name = directories[directory]
        install_chain.append(directory if name == "." else name)
        directory = parent
    check(failures, install_chain[:3] == ["QV590", "Programs", "LocalAppDataFolder"],
          f"INSTALLDIR is [LocalAppDataFolder]Programs\\QV590 (got {install_chain})")
    check(failures, directories.get("MenuFolder") == ("ProgramMenuFolder", "QV590"),
          "the Start menu folder is QV590 under ProgramMenuFolder")

    installed = msi_package.installed_paths(package)
    staged = staged_files(stage)
    board = [f"board/{name}" for name in BOARD_FILES]
    check(failures, all(path in staged for path in board),
          f"the office board is staged with the mqtt bundle beside it ({sorted(set(board) - set(staged))} missing)")
    check(failures, set(installed) == set(staged),
          f"the package installs exactly the staged files (missing {sorted(set(staged) - set(installed))}, "
          f"extra {sorted(set(installed) - set(staged))})")
    for path, size in sorted(staged.items()):
        if path in installed:
            check(failures, int(installed[path]["FileSize"]) == size, f"{path}: {size} bytes")

    components = {row["Component"]: row for row in msi_package.table(package, "Component")}
    files = {row["FileName"]: row for row in msi_package.table(package, "File")}
    library = components.get(files.get("QV590Device.dll", {}).get("Component_"), {})
    attributes = int(library.get("Attributes", "0"))
    check(failures, attributes & PERMANENT and attributes & NEVER_OVERWRITE,
          f"QV590Device.dll's component is permanent and never overwritten (attributes {attributes})")
    check(failures, library.get("KeyPath") == files.get("QV590Device.dll", {}).get("File"),
          "QV590Device.dll is its component's key path (never-overwrite looks at it)")
    others_permanent = [name for name, row in components.items()
                        if row is not library and int(row["Attributes"]) & (PERMANENT | NEVER_OVERWRITE)]
    check(failures, not others_permanent, f"no other component is permanent ({others_permanent})")

    shortcuts = {row["Name"].split("|")[-1]: row for row in msi_package.table(package, "Shortcut")}
    check(failures, set(shortcuts) == set(SHORTCUTS), f"the Start menu shortcuts are {sorted(SHORTCUTS)}")
    for name, target in SHORTCUTS.items():
        row = shortcuts.get(name, {})
        check(failures, row.get("Directory_") == "MenuFolder" and row.get("Target") == target,
              f"shortcut {name!r} in MenuFolder -> {target}")
    arguments = {name: row.get("Arguments", "") for name, row in shortcuts.items()}
    check(failures, arguments.get("Call history") == "/history"
          and all(not value for name, value in arguments.items() if name != "Call history"),
          "shortcut 'Call history' runs Ringbook.exe /history; the others take no arguments")

    run_values = [row for row in msi_package.table(package, "Registry")
                  if row["Root"] == "1" and row["Key"] == RUN_KEY]
    check(failures, len(run_values) == 1 and run_values[0]["Name"] == "Ringbook"
          and run_values[0]["Value"] == '"[INSTALLDIR]Ringbook.exe"',
          "one value Ringbook under HKCU\\...\\Run starts the installed Ringbook.exe")
    if run_values:
        run_component = run_values[0]["Component_"]
        features = [row["Feature_"] for row in msi_package.table(package, "FeatureComponents")
                    if row["Component_"] == run_component]
        check(failures, features == ["Autostart"], f"the Run value belongs to feature Autostart only ({features})")
        check(failures, int(components[run_component]["Attributes"]) & REGISTRY_KEY_PATH,
              "the Run value is its component's key path")
    feature_rows = {row["Feature"]: row for row in msi_package.table(package, "Feature")}
    check(failures, feature_rows.get("Autostart", {}).get("Level") == "1", "feature Autostart is on by default")
    conditions = msi_package.table(package, "Condition") if "Condition" in msi_package.tables(package) else []
    check(failures, {"Feature_": "Autostart", "Level": "0", "Condition": 'AUTOSTART="0"'} in conditions,
          "AUTOSTART=\"0\" sets feature Autostart's level to 0")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", required=True)
    parser.add_argument("--stage", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--arch", required=True, choices=["x86", "x64"])
    args = parser.parse_args()
    failures = run(args.package, args.stage, args.version, args.arch)
    print(f"{len(failures)} failed" if failures else "all checks held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
