"""tools/pack-setup over a small stand-in of Quillmere's build folder: the packed file ends in the
archive, its big-endian length and "KIVRCZIP", the archive holds exactly the 8 items with the
folders zipped item by item, the archive's SHA-256 stands in the program's digest block, and
anything the payload does not know in the build folder, or a program without one empty digest
block, stops the packing without an output."""

import hashlib
import io
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "pack-setup")


MARKER = b"KIVPAYLOADSHA256"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


class PackSetupTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        self.folder_of_program = os.path.join(root, "quillmere")
        files = {"Quillmere.exe": b"MZ calendar", "ruzedor.dll": b"MZ controls",
                 "calendar/calendar.kiv": b"<VerOzo/>", "calendar/skin/default.ini": b"[skin]",
                 "resource/main_frame.kiv": b"<VerOzo/>", "resource/system/msgbox/dialog.kiv": b"<VerOzo/>",
                 "data/config.ini": b"[port]", "data/calendar.ini": b"[calendar]",
                 # What the build system leaves there.
                 "CMakeFiles/x.txt": b"", "cmake_install.cmake": b"", "libQuillmere.dll.a": b"",
                 "ruzedor/libruzedor.dll.a": b"", "generated/quillmere.ico": b""}
        for name, data in files.items():
            write(os.path.join(self.folder_of_program, *name.split("/")), data)
        self.setup = os.path.join(root, "setup-unpacked.exe")
        self.ini = os.path.join(root, "setup.ini")
        self.uninst = os.path.join(root, "uninst.exe")
        self.output = os.path.join(root, "setup.exe")
        # The digest block as the linker lays it out: the marker, then 32 zero bytes.
        self.program = b"MZ installer" * 10 + MARKER + bytes(32) + b"more of the program"
        write(self.setup, self.program)
        write(self.ini, b"[CopyFile]\r\n")
        write(self.uninst, b"MZ uninstaller")

    def tearDown(self):
        self.folder.cleanup()

    def pack(self):
        return subprocess.run([sys.executable, SCRIPT, self.setup, self.folder_of_program, self.ini, self.uninst,
                               self.output], capture_output=True, text=True, timeout=120)

    def packed_parts(self):
        """The packed program, the archive and the trailer's length."""
        with open(self.output, "rb") as f:
            packed = f.read()
        (length,) = struct.unpack(">I", packed[-12:-8])
        return packed[:-12 - length], packed[-12 - length:-12], length

    def test_the_payload_follows_the_program_with_its_trailer(self):
        self.assertEqual(0, self.pack().returncode)
        with open(self.output, "rb") as f:
            packed = f.read()
        self.assertEqual(b"KIVRCZIP", packed[-8:])
        (length,) = struct.unpack(">I", packed[-12:-8])
        digest = hashlib.sha256(packed[-12 - length:-12]).digest()
        self.assertEqual(self.program.replace(MARKER + bytes(32), MARKER + digest), packed[:-12 - length])
        archive = zipfile.ZipFile(io.BytesIO(packed[-12 - length:-12]))
        self.assertEqual(sorted(["setup.ini", "Quillmere.exe", "ruzedor.dll", "uninst.exe", "calendar.zip",
                                 "resource.zip", "config.ini", "calendar.ini"]), sorted(archive.namelist()))
        self.assertEqual(b"[port]", archive.read("config.ini"))
        self.assertEqual(b"MZ uninstaller", archive.read("uninst.exe"))
        resource = zipfile.ZipFile(io.BytesIO(archive.read("resource.zip")))
        self.assertEqual(["main_frame.kiv", "system/msgbox/dialog.kiv"], sorted(resource.namelist()))
        calendar = zipfile.ZipFile(io.BytesIO(archive.read("calendar.zip")))
        self.assertEqual(b"[skin]", calendar.read("skin/default.ini"))

    def test_anything_unknown_stops_the_packing(self):
        for extra in ("newlib.dll", "plugins/a.dll", "data/other.ini"):
            with self.subTest(extra=extra):
                path = os.path.join(self.folder_of_program, *extra.split("/"))
                write(path, b"x")
                result = self.pack()
                self.assertNotEqual(0, result.returncode)
                self.assertIn("pack-setup", result.stderr)
                self.assertFalse(os.path.exists(self.output))
                os.remove(path)
                if os.path.dirname(extra) == "plugins":
                    os.rmdir(os.path.dirname(path))
        os.remove(os.path.join(self.folder_of_program, "ruzedor.dll"))
        self.assertNotEqual(0, self.pack().returncode)

    def test_the_digest_block_must_be_there_once_and_empty(self):
        for what, program in (("no block", b"MZ installer" * 10),
                              ("two blocks", self.program + MARKER + bytes(32)),
                              ("a block packed before", self.program.replace(bytes(32), b"\x01" * 32)),
                              ("a block cut short", b"MZ installer" + MARKER + bytes(31))):
            with self.subTest(what=what):
                write(self.setup, program)
                result = self.pack()
                self.assertNotEqual(0, result.returncode)
                self.assertIn("digest block", result.stderr)
                self.assertFalse(os.path.exists(self.output))

    def test_an_archive_made_elsewhere_is_packed_with_its_digest(self):
        archive = os.path.join(self.folder.name, "payload.zip")
        with zipfile.ZipFile(archive, "w") as payload:
            payload.writestr("setup.ini", "[CopyFile]\r\n")
        result = subprocess.run([sys.executable, SCRIPT, "--archive", self.setup, archive, self.output],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(0, result.returncode, result.stderr)
        program, packed_archive, length = self.packed_parts()
        with open(archive, "rb") as f:
            self.assertEqual(f.read(), packed_archive)
        self.assertEqual(self.program.replace(MARKER + bytes(32), MARKER + hashlib.sha256(packed_archive).digest()),
                         program)


if __name__ == "__main__":
    unittest.main()
