#!/usr/bin/env python3
"""The library batches' planner (cmake/batch-plan.py): which sources may be
compiled together, and in which order."""
import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "batch_plan", os.path.join(HERE, "..", "..", "cmake", "batch-plan.py"))
batch_plan = importlib.util.module_from_spec(spec)
spec.loader.exec_module(batch_plan)


class Sources:
    def __init__(self):
        self.dir = tempfile.TemporaryDirectory()

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path


def plan_of(files, batch="1"):
    """The plan of files all hashed into one batch, as (batch, base name)."""
    lines = ["%s %s\n" % (batch, path) for path in files]
    return [(line.split(" ", 1)[0], os.path.basename(line.split(" ", 1)[1]))
            for line in batch_plan.plan(lines)]


PLAIN = '#include "a.h"\nnamespace tess {\nint shared() { return 1; }\n}\n'


class BatchPlanTest(unittest.TestCase):
    def setUp(self):
        self.sources = Sources()

    def tearDown(self):
        self.sources.dir.cleanup()

    def plan(self, texts, batch="1"):
        return plan_of([self.sources.write(name, text) for name, text in texts], batch)

    def test_files_without_file_local_clashes_share_their_batch(self):
        self.assertEqual(self.plan([
            ("a.cpp", '#include "a.h"\nnamespace {\nint helperA(int x) { return x; }\n}\n'),
            ("b.cpp", '#include "b.h"\nnamespace {\nconstexpr int kB = 2;\n}\nint b() { return kB; }\n'),
        ]), [("1", "a.cpp"), ("1", "b.cpp")])

    def test_clashes_keep_the_later_file_alone(self):
        # Each row: a file-local declaration in the first file, and what of
        # the same name the second file holds.
        cases = [
            ("overloads in anonymous namespaces",
             "namespace {\nint scale(int x) { return x; }\n}\n",
             "namespace {\ndouble scale(double x) { return x * 2; }\n}\n"),
            ("a static function and an unqualified call",
             "static long clampTo(long v) { return v; }\n",
             "namespace tess {\nint f(int v) { return clampTo(v); }\n}\n"),
            ("constants of one name in named namespaces",
             "namespace tess {\nconstexpr double kPi = 3.14159;\n}\n",
             "namespace tess {\nconst float kPi = 3.14f;\n}\n"),
            ("types of one name",
             "namespace {\nstruct Row { int a; };\n}\n",
             "namespace {\nclass Row {};\n}\n"),
            ("aliases of one name",
             "namespace {\nusing Clock = int;\n}\n",
             "namespace {\nusing Clock = long;\n}\n"),
            ("a template function",
             "namespace {\ntemplate <typename T>\nT twice(T v) { return v + v; }\n}\n",
             "int g() { return twice(2); }\n"),
        ]
        for what, first, second in cases:
            with self.subTest(what):
                self.assertEqual(self.plan([("a.cpp", '#include "x.h"\n' + first),
                                            ("b.cpp", '#include "x.h"\n' + second)]),
                                 # b.cpp alone leaves a.cpp the batch's only file
                                 [("alone", "b.cpp"), ("alone", "a.cpp")])

    def test_member_calls_and_qualified_definitions_are_no_clash(self):
        self.assertEqual(self.plan([
            ("a.cpp", '#include "x.h"\nnamespace {\nint size(int v) { return v; }\n}\n'),
            ("b.cpp", '#include "x.h"\nint Box::size() const { return items.size() + other->size(); }\n'),
        ]), [("1", "a.cpp"), ("1", "b.cpp")])

    def test_names_in_comments_and_strings_are_not_read(self):
        self.assertEqual(self.plan([
            ("a.cpp", '#include "x.h"\nnamespace {\nint parse(int v) { return v; }\n}\n'),
            ("b.cpp", '#include "x.h"\n// parse(x) is elsewhere\nconst char* k = "parse(";\n'
                      'const char* r = R"(parse( "quoted" )";\n'),
        ]), [("1", "a.cpp"), ("1", "b.cpp")])

    def test_one_leaking_file_goes_last_and_a_second_alone(self):
        leaks = [
            ("a using-directive", "namespace tess {\nusing namespace std;\n}\n"),
            ("a using-declaration", "using std::min;\n"),
            ("a macro left defined", "#define LOCAL_LIMIT 4\n"),
        ]
        for what, leak in leaks:
            with self.subTest(what):
                self.assertEqual(self.plan([
                    ("a.cpp", '#include "x.h"\n' + leak + "int a() { return 1; }\n"),
                    ("b.cpp", PLAIN),
                    ("c.cpp", '#include "x.h"\n#define OTHER 1\nint c() { return 2; }\n'),
                ]), [("alone", "c.cpp"), ("1", "b.cpp"), ("1", "a.cpp")])

    def test_a_macro_undefined_again_does_not_leak(self):
        self.assertEqual(self.plan([
            ("a.cpp", '#include "x.h"\n#define ROW(n) n\nint a() { return ROW(1); }\n#undef ROW\n'),
            ("b.cpp", PLAIN),
        ]), [("1", "a.cpp"), ("1", "b.cpp")])

    def test_files_that_must_be_compiled_alone(self):
        cases = [
            ("a feature macro before the includes", "a.cpp", '#define _FILE_OFFSET_BITS 64\n#include <cstdio>\n'),
            ("a C source", "a.c", '#include <stdio.h>\nint a(void) { return 1; }\n'),
        ]
        for what, name, text in cases:
            with self.subTest(what):
                planned = self.plan([(name, text), ("b.cpp", PLAIN), ("c.cpp", PLAIN.replace("shared", "other"))])
                self.assertIn(("alone", name), planned)
                self.assertIn(("1", "b.cpp"), planned)

    def test_a_file_the_build_keeps_alone_stays_alone(self):
        a = self.sources.write("a.cpp", PLAIN)
        b = self.sources.write("b.cpp", PLAIN.replace("shared", "other"))
        c = self.sources.write("c.cpp", PLAIN.replace("shared", "third"))
        lines = ["1 %s\n" % a, "alone %s\n" % b, "1 %s\n" % c]
        self.assertEqual(sorted(batch_plan.plan(lines)), sorted(["1 " + a, "1 " + c, "alone " + b]))

    def test_a_batch_left_with_one_file_compiles_it_alone(self):
        self.assertEqual(self.plan([
            ("a.cpp", '#include "x.h"\nnamespace {\nint f(int v) { return v; }\n}\n'),
            ("b.cpp", '#include "x.h"\nnamespace {\nint f(long v) { return v; }\n}\n'),
        ]), [("alone", "b.cpp"), ("alone", "a.cpp")])

    def test_check_fails_once_when_the_plan_changed_and_writes_the_new_one(self):
        a = self.sources.write("a.cpp", PLAIN)
        b = self.sources.write("b.cpp", PLAIN.replace("shared", "other"))
        hashed = self.sources.write("hashed.txt", "1 %s\n1 %s\n" % (a, b))
        plan = os.path.join(self.sources.dir.name, "plan.txt")
        self.assertEqual(batch_plan.main(["batch-plan.py", "plan", hashed, plan]), 0)
        self.assertEqual(batch_plan.main(["batch-plan.py", "check", hashed, plan]), 0)
        # b.cpp now declares a file-local name a.cpp calls.
        self.sources.write("b.cpp", '#include "x.h"\nnamespace {\nint shared(long v) { return 2; }\n}\n')
        self.assertEqual(batch_plan.main(["batch-plan.py", "check", hashed, plan]), 1)
        with open(plan, encoding="utf-8") as f:
            self.assertIn("alone", f.read())
        self.assertEqual(batch_plan.main(["batch-plan.py", "check", hashed, plan]), 0)


if __name__ == "__main__":
    unittest.main()
