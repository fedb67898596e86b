"""tools/check-layers on small trees of its own: a tree whose includes keep to the layer order
passes, and each kind of wrong include fails, naming the file and the line."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check-layers")

# Every arrow the floors allow (the window host and the control base both ways, each family onto
# the control floor, edit onto basic, the start-up onto every family), the named reach of both its
# files, an include beside the file, and includes the check leaves to the compiler (system and
# generated headers).
CLEAN_TREE = {
    "pixel/kernels/Kernels.h": [],
    "pixel/kernels/Kernels.cpp": ['"pixel/kernels/Kernels.h"'],
    "pixel/core/Engine.h": ['"pixel/kernels/Kernels.h"', "<windows.h>"],
    "pixel/bench/Bench.cpp": ['"pixel/core/Engine.h"'],
    "kivlib/core/Resources.cpp": ['"pixel/core/Engine.h"', '"Version.h"'],
    "kivlib/core/LayoutParser.cpp": [
        '"kivlib/control/ControlUI.h"',
        '"kivlib/control/PanelUI.h"',
        '"kivlib/window/KivWnd.h"',
        '"kivlib/window/PaintManager.h"',
    ],
    "kivlib/core/KivTemplateControls.cpp": ['"kivlib/control/PanelUI.h"', '"kivlib/window/KivWnd.h"'],
    "kivlib/core/LayoutParserResources.cpp": ['"kivlib/core/Resources.h"'],
    "kivlib/window/MemDC.h": ['"kivlib/core/Resources.h"'],
    "kivlib/window/KivBitmap.cpp": ['"kivlib/window/MemDC.h"', '"kivlib/core/Resources.h"'],
    "kivlib/window/MemDC.cpp": ['"kivlib/window/MemDC.h"'],
    "kivlib/window/PaintManager.h": ['"kivlib/window/MemDC.h"'],
    "kivlib/window/KivWnd.h": ['"kivlib/window/PaintManager.h"'],
    "kivlib/window/PaintManagerPaint.cpp": [
        '"kivlib/control/ControlUI.h"',
        '"kivlib/control/PanelUI.h"',
        '"kivlib/window/KivWnd.h"',
    ],
    "kivlib/control/ControlUI.h": ['"kivlib/window/PaintManager.h"', '"kivlib/window/MemDC.h"'],
    "kivlib/control/PanelUI.h": ['"kivlib/control/ControlUI.h"'],
    "kivlib/control/TextEntry.h": [],
    "kivlib/basic/ToolTipWndUI.h": ['"Local.h"', '"kivlib/window/KivWnd.h"', '"kivlib/control/ControlUI.h"'],
    "kivlib/basic/ButtonUI.h": ['"kivlib/control/TextEntry.h"'],
    "kivlib/basic/LabelUI.h": [],
    "kivlib/basic/Local.h": [],
    "kivlib/collection/MenuWndUI.h": ['"kivlib/control/PanelUI.h"', '"kivlib/window/MemDC.h"'],
    "kivlib/collection/TreeItemEditing.cpp": ['"kivlib/control/ControlUI.h"'],
    "kivlib/edit/EditBoxUI.h": ['"kivlib/basic/LabelUI.h"', '"kivlib/control/TextEntry.h"'],
    "kivlib/edit/FileUI.h": [],
    "kivlib/edit/FileUI.cpp": ['"kivlib/basic/ButtonUI.h"', '"kivlib/basic/ToolTipWndUI.h"', '"../basic/Local.h"'],
    "kivlib/start/Start.h": [],
    "kivlib/start/Start.cpp": ['"kivlib/basic/ButtonUI.h"', '"kivlib/collection/MenuWndUI.h"', '"kivlib/edit/EditBoxUI.h"'],
    "quillmere/Main.cpp": ['"kivlib/start/Start.h"', '"kivlib/edit/EditBoxUI.h"', '"curl/curl.h"'],
    "quillmere/Main.h": [],
    "setup/Setup.cpp": ['"kivlib/core/Resources.h"'],
    "tests/core/Fixture.h": ['"quillmere/Main.h"', '"setup/Setup.h"'],
}

# (why, file, the include added as its last line)
WRONG_INCLUDES = [
    ("kernels reach up into the engine's core", "pixel/kernels/Kernels.cpp", '"pixel/core/Engine.h"'),
    ("the engine reaches up into the library", "pixel/core/Engine.h", '"kivlib/core/Platform.h"'),
    ("the library's core reaches up to drawing", "kivlib/core/Resources.cpp", '"kivlib/window/MemDC.h"'),
    ("the library's core reaches up to the host", "kivlib/core/Resources.cpp", '"kivlib/window/KivWnd.h"'),
    ("a library layer reaches into a program", "kivlib/edit/EditBoxUI.h", '"quillmere/Main.h"'),
    ("one program reaches sideways into the other", "setup/Setup.cpp", '"quillmere/Main.h"'),
    ("the benchmark reaches past the engine", "pixel/bench/Bench.cpp", '"kivlib/core/Resources.h"'),
    ("an exception names headers, not folders", "kivlib/core/LayoutParser.cpp", '"kivlib/control/ScrollBarUI.h"'),
    ("an exception belongs to its file alone", "kivlib/core/Resources.cpp", '"kivlib/control/ControlUI.h"'),
    ("a relative path reaches upward", "kivlib/basic/ButtonUI.h", '"../edit/EditBoxUI.h"'),
    ("the library reaches into the tests", "kivlib/core/Resources.cpp", '"tests/core/Fixture.h"'),
    # The window's drawing files stay below the floor of the host and the control base.
    ("a drawing file reaches the control base", "kivlib/window/MemDC.cpp", '"kivlib/control/ControlUI.h"'),
    ("a drawing header reaches a panel", "kivlib/window/MemDC.h", '"kivlib/control/PanelUI.h"'),
    ("the layout's image group reaches the bitmap", "kivlib/core/LayoutParserResources.cpp",
     '"kivlib/window/KivBitmap.h"'),
    ("a bitmap reaches the main window", "kivlib/window/KivBitmap.cpp", '"kivlib/window/KivWnd.h"'),
    ("a drawing file reaches a family", "kivlib/window/MemDC.cpp", '"kivlib/basic/ToolTipWndUI.h"'),
    # Nothing of the control floor reaches the families; basic reaches no other family, and
    # collection none at all.
    ("the host reaches a family", "kivlib/window/PaintManagerPaint.cpp", '"kivlib/basic/ToolTipWndUI.h"'),
    ("the control base reaches a family", "kivlib/control/ControlUI.h", '"kivlib/collection/MenuWndUI.h"'),
    ("basic reaches its sibling collection", "kivlib/basic/ButtonUI.h", '"kivlib/collection/MenuWndUI.h"'),
    ("collection reaches its sibling edit", "kivlib/collection/MenuWndUI.h", '"kivlib/edit/EditBoxUI.h"'),
    ("collection reaches its sibling basic", "kivlib/collection/MenuWndUI.h", '"kivlib/basic/ButtonUI.h"'),
    ("edit reaches its sibling collection", "kivlib/edit/EditBoxUI.h", '"kivlib/collection/MenuWndUI.h"'),
    # The reaches the families once named are gone: edit's two became the arrow onto basic, which
    # runs one way only, and the tree item's editing goes through the control floor.
    ("the label reaches up to the edit box", "kivlib/basic/LabelUI.h", '"kivlib/edit/EditBoxUI.h"'),
    ("the button reaches up to the file picker", "kivlib/basic/ButtonUI.h", '"kivlib/edit/FileUI.h"'),
    ("the tree item's editing reaches the edit box", "kivlib/collection/TreeItemEditing.cpp",
     '"kivlib/edit/EditBoxUI.h"'),
    ("a family reaches the start-up", "kivlib/basic/ButtonUI.h", '"kivlib/start/Start.h"'),
]


def write_tree(root, tree):
    for path, includes in tree.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write("// a file of the test tree\n")
            out.writelines(f"#include {name}\n" for name in includes)


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_the_order_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, CLEAN_TREE)
            result = run_check(root)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_wrong_include_fails_naming_file_and_line(self):
        for why, path, include in WRONG_INCLUDES:
            with self.subTest(why), tempfile.TemporaryDirectory() as root:
                tree = dict(CLEAN_TREE)
                tree[path] = CLEAN_TREE[path] + [include]
                write_tree(root, tree)
                result = run_check(root)
                self.assertEqual(result.returncode, 1, result.stderr)
                line = len(tree[path]) + 1
                faults = result.stderr.splitlines()[:-1]
                self.assertEqual(len(faults), 1, result.stderr)
                self.assertTrue(faults[0].startswith(f"{path}:{line}: includes {include} "), faults[0])

    def test_a_source_outside_every_layer_fails(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {**CLEAN_TREE, "pixel/extras/Extra.cpp": []})
            result = run_check(root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("pixel/extras/Extra.cpp:1: lies in no layer", result.stderr)


if __name__ == "__main__":
    unittest.main()
