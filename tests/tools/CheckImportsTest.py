"""tools/check-imports on small 32-bit programs linked here with the i686 toolchain: a build whose
imports, ordinary or delay-loaded, are all on the list passes; an unlisted import, a later-than-XP
function someone listed, a missing program, a program asking for a later subsystem, an ordinary
import of a DLL that is no known DLL of the system, and delay-loaded imports without the hook that
loads them from the system folder each fail with a message naming it."""

import importlib.machinery
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
SCRIPT = os.path.join(TOOLS, "check-imports")
GCC = "i686-w64-mingw32-gcc-posix"

# What each test program calls, by DLL import library: (library, C declaration, call).
SLEEP = ("kernel32", "void __stdcall Sleep(unsigned long);", "Sleep(1);")
TICKS = ("kernel32", "unsigned long __stdcall GetTickCount(void);", "GetTickCount();")
TICKS64 = ("kernel32", "unsigned long long __stdcall GetTickCount64(void);", "GetTickCount64();")
HTONS = ("ws2_32", "unsigned short __stdcall htons(unsigned short);", "htons(1);")
INET_PTON = ("ws2_32", "int __stdcall inet_pton(int, const char*, void*);", "inet_pton(2, \"1.2.3.4\", 0);")
# version.dll is no known DLL: one planted beside a program would be loaded in its place.
VERSION_SIZE = (
    "version",
    "unsigned long __stdcall GetFileVersionInfoSizeW(const unsigned short*, unsigned long*);",
    "GetFileVersionInfoSizeW(0, 0);",
)

PROGRAMS = {
    "quillmere/Quillmere.exe": [SLEEP, HTONS],
    "quillmere/ruzedor.dll": [TICKS],
}

LIST = """# a list of the test
[KERNEL32.dll]
Sleep
GetTickCount   # a comment after a name
[ws2_32.dll]
htons
"""


def load_script():
    loader = importlib.machinery.SourceFileLoader("check_imports", SCRIPT)
    module_description = importlib.util.spec_from_loader("check_imports", loader)
    module = importlib.util.module_from_spec(module_description)
    loader.exec_module(module)
    return module


def declare_and_call(out, function, calls):
    """Writes C declarations of the calls and a function that makes them."""
    out.writelines(declaration + "\n" for _, declaration, _ in calls)
    out.write(f"int {function}(void) {{\n")
    out.writelines("  " + call + "\n" for _, _, call in calls)
    out.write("  return 0;\n}\n")


def delay_library(folder, library, calls):
    """Makes a delay-load import library with the build's tool, holding the calls made into the
    library; returns its path."""
    os.makedirs(folder, exist_ok=True)
    # delay-import-lib keeps the functions a static library leaves undefined: one making the calls.
    user = os.path.join(folder, f"{library}_user")
    with open(user + ".c", "w", encoding="utf-8") as out:
        declare_and_call(out, "use", calls)
    subprocess.run([GCC, "-c", "-o", user + ".o", user + ".c"], check=True, capture_output=True)
    imported = subprocess.run([GCC, f"-print-file-name=lib{library}.a"], capture_output=True, text=True, check=True)
    output = os.path.join(folder, f"lib{library}_delay.a")
    subprocess.run(
        [sys.executable, os.path.join(TOOLS, "delay-import-lib"), "i686-w64-mingw32-nm", "i686-w64-mingw32-dlltool",
         imported.stdout.strip(), f"{library}.dll", output, user + ".o"],
        check=True,
        capture_output=True,
    )
    return output


def link(path, calls, extra=(), delayed=(), safe_search=True):
    """Links a program that imports each call, without any runtime around it; the calls into the
    libraries named in delayed go through delay-load imports, and with safe_search the program
    carries the library's function that sends them to the system folder."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    source = path + ".c"
    with open(source, "w", encoding="utf-8") as out:
        if delayed:
            # Stands in for the toolchain's loader helper, which needs the runtime; never called.
            out.write("void* __stdcall __delayLoadHelper2(void* d, void** f) { (void)d; return *f; }\n")
        if delayed and safe_search:
            out.write('void secure(void) __asm__("_ZN6KivLib15SecureDllSearchEv");\nvoid secure(void) {}\n')
        declare_and_call(out, "start", calls)
    kind = ["-shared"] if path.endswith(".dll") else []
    folder = path + ".delay"
    libraries = sorted(
        delay_library(folder, library, [call for call in calls if call[0] == library])
        if library in delayed
        else "-l" + library
        for library in {library for library, _, _ in calls}
    )
    subprocess.run(
        [GCC, "-nostdlib", "-Wl,-e,_start", *kind, *extra, "-o", path, source, *libraries],
        check=True,
        capture_output=True,
    )


@unittest.skipUnless(shutil.which(GCC), "needs the i686 mingw-w64 toolchain")
class CheckImports(unittest.TestCase):
    def run_check(self, programs, listed=LIST, extra=None, delayed=(), safe_search=True):
        with tempfile.TemporaryDirectory() as root:
            for relative, calls in programs.items():
                link(os.path.join(root, "build", relative), calls, (extra or {}).get(relative, ()), delayed,
                     safe_search)
            list_path = os.path.join(root, "imports.txt")
            with open(list_path, "w", encoding="utf-8") as out:
                out.write(listed)
            return subprocess.run(
                [sys.executable, SCRIPT, os.path.join(root, "build"), list_path], capture_output=True, text=True
            )

    def test_a_build_whose_imports_are_listed_passes(self):
        result = self.run_check(PROGRAMS)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("all 3 on the XP SP3 list", result.stdout)

    def test_delay_loaded_imports_are_read_and_checked(self):
        # No objdump shows these: the linker leaves their directory entry empty.
        result = self.run_check(PROGRAMS, delayed=("ws2_32",))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("all 3 on the XP SP3 list", result.stdout)
        programs = {**PROGRAMS, "quillmere/Quillmere.exe": [SLEEP, HTONS, INET_PTON]}
        result = self.run_check(programs, delayed=("ws2_32",))
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("Quillmere.exe: ws2_32.dll!inet_pton is not on the list", result.stderr)

    def test_a_dll_that_is_no_known_dll_is_taken_only_delay_loaded_through_the_hook(self):
        programs = {**PROGRAMS, "setup/setup.exe": [SLEEP, VERSION_SIZE]}
        listed = LIST + "[version.dll]\nGetFileVersionInfoSizeW\n"
        # (why, delayed libraries, whether the hook is there, the text a failure must show or None)
        cases = [
            ("imported at start", (), True, "setup.exe: imports version.dll, which is no known DLL"),
            ("delay-loaded without the hook", ("version",), False, "setup.exe: delay-loads version.dll without"),
            ("delay-loaded through the hook", ("version",), True, None),
        ]
        for why, delayed, safe_search, message in cases:
            with self.subTest(why):
                result = self.run_check(programs, listed, delayed=delayed, safe_search=safe_search)
                if message is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(message, result.stderr)

    def test_each_fault_fails_and_is_named(self):
        # (why, programs, list, extra link options per program, the text the failure must show)
        cases = [
            (
                "an import nobody reviewed",
                {**PROGRAMS, "quillmere/ruzedor.dll": [TICKS, TICKS64]},
                LIST,
                {},
                "ruzedor.dll: KERNEL32.dll!GetTickCount64 is not on the list",
            ),
            (
                "a later function listed by mistake is refused all the same",
                {**PROGRAMS, "quillmere/Quillmere.exe": [SLEEP, HTONS, INET_PTON]},
                LIST + "inet_pton\n",
                {},
                "ws2_32.dll!inet_pton is listed, but XP does not have it",
            ),
            (
                "the installer is checked once it is built",
                {**PROGRAMS, "setup/setup.exe": [SLEEP, TICKS64]},
                LIST,
                {},
                "setup.exe: KERNEL32.dll!GetTickCount64 is not on the list",
            ),
            (
                "a program the build did not make",
                {"quillmere/Quillmere.exe": PROGRAMS["quillmere/Quillmere.exe"]},
                LIST,
                {},
                "ruzedor.dll is missing",
            ),
            (
                "a program that asks for Vista's subsystem",
                PROGRAMS,
                LIST,
                {"quillmere/Quillmere.exe": ["-Wl,--major-subsystem-version,6,--minor-subsystem-version,0"]},
                "Quillmere.exe: asks for subsystem version (6, 0)",
            ),
        ]
        for why, programs, listed, extra, message in cases:
            with self.subTest(why):
                result = self.run_check(programs, listed, extra)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(message, result.stderr)


class ImportList(unittest.TestCase):
    def test_the_list_in_the_tree_names_no_later_function(self):
        script = load_script()
        listed = script.read_list(os.path.join(TOOLS, "imports-xp.txt"))
        self.assertIn("kernel32.dll", listed)
        for dll, later in script.LATER_THAN_XP.items():
            self.assertFalse(listed.get(dll, set()) & later, dll)


if __name__ == "__main__":
    unittest.main()
