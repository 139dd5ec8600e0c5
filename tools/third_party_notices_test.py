#!/usr/bin/env python3
# Copyright (c) 2026 The D3DX Setup authors
# SPDX-License-Identifier: Zlib
"""tools/third_party_notices.py on small link maps of the form GNU ld
writes: the notices follow what was linked, and a library without a notice
stops it, naming the library and the program."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'third_party_notices.py')
GCC = '/usr/lib/gcc/x86_64-w64-mingw32/12-posix'
SYSROOT = GCC + '/../../../../x86_64-w64-mingw32/lib'


def link_map(members, loads):
    lines = ['Archive member included to satisfy reference by file (symbol)', '']
    for member in members:
        lines += [member, '                              CMakeFiles/x.dir/x.cpp.obj (symbol)']
    lines += ['', 'Discarded input sections', '', 'Linker script and memory map', '']
    lines += ['LOAD ' + load for load in loads] + ['LOAD dll stuff', '']
    return '\n'.join(lines)


# The start of every MinGW-w64 program, our own code, an import library.
BASE_MEMBERS = [SYSROOT + '/libmingw32.a(lib64_libmingw32_a-crt_handler.o)',
                SYSROOT + '/libkernel32.a(libkernel32s00019.o)', SYSROOT + '/libkernel32.a(libkernel32h.o)',
                'enum/libd3dx_layer.a(d3dx_api.cpp.obj)', GCC + '/libgcc.a(_chkstk_ms.o)']
BASE_LOADS = [SYSROOT + '/crt2.o', GCC + '/crtbegin.o', 'CMakeFiles/x.dir/x.cpp.obj', GCC + '/crtend.o']


class ThirdPartyNotices(unittest.TestCase):
    def run_tool(self, maps):
        folder = tempfile.mkdtemp()
        arguments = []
        for label, text in maps.items():
            path = os.path.join(folder, label + '.map')
            with open(path, 'w') as handle:
                handle.write(text)
            arguments.append(f'{label}={path}')
        out = os.path.join(folder, 'THIRD-PARTY-NOTICES.txt')
        done = subprocess.run([sys.executable, TOOL, '--ours', folder, '--out', out] + arguments,
                              capture_output=True, text=True)
        text = None
        if os.path.exists(out):
            with open(out, 'rb') as handle:
                text = handle.read().decode('utf-8')
        return done, text

    def test_notices_follow_what_each_file_linked(self):
        threads = [SYSROOT + '/libwinpthread.a(libwinpthread_la-rwlock.o)',
                   GCC + '/libstdc++.a(eh_throw.o)']
        done, text = self.run_tool({'setup.exe': link_map(BASE_MEMBERS + threads, BASE_LOADS),
                                    'd3dx-view.exe': link_map(BASE_MEMBERS, BASE_LOADS)})
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn('\n', text.replace('\r\n', ''), 'every line ends in CR LF')
        self.assertIn('setup.exe and d3dx-view.exe hold', text)
        self.assertIn('MinGW-w64 runtime\r\n\r\nIn: setup.exe, d3dx-view.exe\r\n', text)
        self.assertIn('winpthreads', text)
        self.assertIn("POSIX threads, which the C++ runtime's threads and locks use)\r\n\r\nIn: setup.exe\r\n",
                      text)
        self.assertIn('GCC RUNTIME LIBRARY EXCEPTION', text)
        # No number formatting was linked: gdtoa's notice stays out.
        self.assertNotIn('Lucent', text)
        self.assertLess(text.index('MinGW-w64 runtime'), text.index('GCC runtime libraries'))

    def test_a_part_under_its_own_licence_brings_its_notice(self):
        done, text = self.run_tool({'devinfo.exe': link_map(
            BASE_MEMBERS + [SYSROOT + '/libmingwex.a(lib64_libmingwex_a-qnan.o)'], BASE_LOADS)})
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn('Lucent Technologies', text)
        self.assertIn('David M. Gay', text)

    def test_a_library_without_a_notice_stops_it(self):
        cases = [
            # A static library of its own, and code (not stubs) in an import library's name.
            ([SYSROOT + '/libz.a(adler32.o)', SYSROOT + '/libkernel32.a(lib64_libkernel32_a-code.o)'], [],
             ['game.exe links libz.a(adler32.o)', 'game.exe links libkernel32.a(lib64_libkernel32_a-code.o)']),
            ([], ['/opt/sdk/lib/startup.o'], ['game.exe links startup.o (/opt/sdk/lib/startup.o)']),
            # Listed, but with a notice whose text nobody wrote yet.
            ([GCC + '/libstdc++.a(floating_to_chars.o)'], [],
             ['game.exe links libstdc++.a(floating_to_chars.o), which needs the notice ryu']),
        ]
        for members, loads, messages in cases:
            with self.subTest(messages[0]):
                done, text = self.run_tool({'game.exe': link_map(BASE_MEMBERS + members, BASE_LOADS + loads)})
                self.assertEqual(done.returncode, 1, done.stderr)
                for message in messages:
                    self.assertIn(message, done.stderr)
                self.assertIsNone(text, 'nothing is written when a notice is missing')

    def test_a_file_that_is_no_link_map_is_refused(self):
        done, text = self.run_tool({'setup.exe': 'setup.exe: not a map\n'})
        self.assertEqual(done.returncode, 2)
        self.assertIn('no GNU ld link map', done.stderr)
        self.assertIsNone(text)


if __name__ == '__main__':
    unittest.main()
