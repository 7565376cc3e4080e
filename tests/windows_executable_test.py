#!/usr/bin/python3
"""The Windows executables as Windows reads them: qotd.exe's application manifest (resource 1
of type 24), the version information (resource 1 of type 16) of it and of the quote file's
tools, and the released copies in the zip without debugging sections.
Usage: windows_executable_test.py BUILD_FOLDER ZIP VERSION"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

FOLDER, ZIP, VERSION = sys.argv[1:4]
EXE = os.path.join(FOLDER, "qotd.exe")
DESCRIPTIONS = {
    "qotd": "Quote of the Day",
    "qotd-check": "Checks a quote file for qotd",
    "qotd-import": "Turns fortune files into a quote file for qotd",
}
failures = []


def check(condition, what):
    print(("ok: " if condition else "FAILED: ") + what)
    if not condition:
        failures.append(what)


def resource(path, kind):
    return subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", "--name=1", path],
                          check=True, capture_output=True).stdout


# The manifest: well-formed, and asking for what a Windows program of today asks for.
manifest = ElementTree.fromstring(resource(EXE, 24))
namespaces = {
    "asm1": "urn:schemas-microsoft-com:asm.v1",
    "asm3": "urn:schemas-microsoft-com:asm.v3",
    "compatibility": "urn:schemas-microsoft-com:compatibility.v1",
    "settings2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
    "settings2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
    "settings2019": "http://schemas.microsoft.com/SMI/2019/WindowsSettings",
}
controls = manifest.find(
    "asm1:dependency/asm1:dependentAssembly/asm1:assemblyIdentity", namespaces)
check(controls is not None and controls.get("name") == "Microsoft.Windows.Common-Controls"
      and controls.get("version") == "6.0.0.0", "the manifest asks for Common Controls 6")
level = manifest.find(".//asm3:requestedExecutionLevel", namespaces)
check(level is not None and level.get("level") == "asInvoker", "it runs as the invoker")
settings = {
    "dpiAwareness": manifest.findtext(".//settings2016:dpiAwareness", namespaces=namespaces),
    "dpiAware": manifest.findtext(".//settings2005:dpiAware", namespaces=namespaces),
    "longPathAware": manifest.findtext(".//settings2016:longPathAware", namespaces=namespaces),
    "activeCodePage": manifest.findtext(".//settings2019:activeCodePage", namespaces=namespaces),
}
check(settings == {"dpiAwareness": "PerMonitorV2", "dpiAware": "true/pm", "longPathAware": "true",
                   "activeCodePage": "UTF-8"},
      f"per-monitor DPI aware, with the older fallback, long-path aware, and UTF-8: {settings}")
systems = {element.get("Id") for element in
           manifest.findall(".//compatibility:supportedOS", namespaces)}
check(systems == {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}, "it declares Windows 7 to 11")

# The version information: each string value follows its name in UTF-16, after the NULs
# that end the name and pad it to a 32-bit boundary.
for name, description in DESCRIPTIONS.items():
    path = os.path.join(FOLDER, name + ".exe")
    version = resource(path, 16).decode("utf-16-le", "replace")
    expected = {
        "FileDescription": description,
        "ProductName": "qotd",
        "FileVersion": VERSION,
        "ProductVersion": VERSION,
        "OriginalFilename": name + ".exe",
        "InternalName": name,
        "LegalCopyright": "Copyright (c) 2026 the qotd authors",
    }
    for field, value in expected.items():
        found = re.search(re.escape(field) + "\0+([^\0]*)", version)
        found = found.group(1) if found else None
        check(found == value, f"{name}.exe: {field} is {value!r} (found {found!r})")
    identity = ElementTree.fromstring(resource(path, 24)).find("asm1:assemblyIdentity", namespaces)
    check(identity is not None and identity.get("name") == name,
          f"{name}.exe's manifest names it (found {identity.get('name')!r})")

# The released copy has no debugging sections; the one in the build folder keeps them.
def sections(path):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-h", path], check=True,
                          capture_output=True, text=True).stdout
    rows = [line.split() for line in dump.splitlines()]
    return [row[1] for row in rows if len(row) > 1 and row[0].isdigit()]

with tempfile.TemporaryDirectory() as folder:
    for name in DESCRIPTIONS:
        released = zipfile.ZipFile(ZIP).extract(name + ".exe", folder)
        check(not any(section.startswith(".debug") for section in sections(released)),
              f"the zip's {name}.exe has no debugging sections")
        check(resource(released, 24) == resource(os.path.join(FOLDER, name + ".exe"), 24),
              "and keeps its manifest")
check(any(name.startswith(".debug") for name in sections(EXE)),
      "the build folder's qotd.exe keeps them for debugging")

print(f"{len(failures)} check(s) failed" if failures else "all checks passed")
sys.exit(1 if failures else 0)
