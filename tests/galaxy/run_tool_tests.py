#!/usr/bin/python3
"""Runs the <tests> of a Galaxy tool as Galaxy would, without Galaxy: each
test's parameters (the tool's defaults for the others, conditionals
included) fill the tool's command, which Cheetah renders and whose lines
are joined into one, as Galaxy does; the command runs
in a fresh working folder with the suite's programs on the PATH; its
status must be 0 (the tool detects errors by exit code), the number of
outputs must be the test's, and every has_text / not_has_text assertion
must hold on the output it names.

    run_tool_tests.py TOOL.xml PROGRAM_FOLDER...

Needs Debian's python3-cheetah (exits 77, skipped, without it).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

try:
    from Cheetah.Template import Template
except ImportError:
    print("skipped: no Cheetah (Debian's python3-cheetah; scripts/test.sh installs it)")
    sys.exit(77)


class Dataset:
    """A data input as the command sees it: its path, and .ext its type."""

    def __init__(self, path, ext):
        self.path, self.ext = path, ext

    def __str__(self):
        return self.path


def expand_tokens(text):
    """The tool's @TOKEN@ macros put in place, as Galaxy does on loading."""
    tokens = dict(re.findall(r'<token name="(@[A-Z_]+@)">([^<]*)</token>', text))
    for name, value in tokens.items():
        text = text.replace(name, value)
    return text


def default_of(param):
    if param.get("type") == "select":
        options = param.findall("option")
        chosen = [o for o in options if o.get("selected") == "true"] or options
        return chosen[0].get("value")
    if param.get("type") == "boolean":
        return param.get("truevalue", "true") if param.get("checked") == "true" else param.get("falsevalue", "false")
    if param.get("type") == "data":
        return None
    return param.get("value", "")


def given_values(element):
    """A test's parameters, conditionals as nested dicts."""
    given = {}
    for child in element:
        if child.tag == "param":
            given[child.get("name")] = child
        elif child.tag in ("conditional", "section"):
            given[child.get("name")] = given_values(child)
    return given


def resolve(inputs, given, test_data):
    """The command's namespace: every input of `inputs`, from the test or by default."""
    values = {}
    for child in inputs:
        name = child.get("name")
        if child.tag == "param":
            values[name] = param_value(child, given.get(name), test_data)
        elif child.tag == "conditional":
            sub = given.get(name, {})
            selector = child.find("param")
            chosen = sub.get(selector.get("name"))
            value = chosen.get("value") if chosen is not None else default_of(selector)
            when = [w for w in child.findall("when") if w.get("value") == value]
            assert when, "no <when value=%r> in conditional %s" % (value, name)
            values[name] = {selector.get("name"): value, **resolve(when[0], sub, test_data)}
        elif child.tag == "section":
            values[name] = resolve(child, given.get(name, {}), test_data)
    return values


def param_value(param, given, test_data):
    if param.get("type") != "data":
        return given.get("value") if given is not None else default_of(param)
    if given is None:
        assert param.get("optional") == "true", "the test gives no file for %s" % param.get("name")
        return None
    path = os.path.join(test_data, given.get("value"))
    assert os.path.isfile(path), "no test data " + path
    ext = given.get("ftype") or os.path.splitext(path)[1].lstrip(".")
    return Dataset(os.path.realpath(path), ext)


def check_output(name, path, assertions, problems):
    if not os.path.isfile(path):
        problems.append("output %s was not written" % name)
        return
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for a in assertions.iter():
        if a.tag == "has_text" and a.get("text") not in text:
            problems.append("output %s lacks %r" % (name, a.get("text")))
        elif a.tag == "not_has_text" and a.get("text") in text:
            problems.append("output %s has %r" % (name, a.get("text")))


def run_test(tool, number, test, test_data, env):
    work = tempfile.mkdtemp(prefix="galaxy-tool.")
    problems = []
    try:
        values = resolve(tool.find("inputs"), given_values(test), test_data)
        outputs = {}
        for data in tool.find("outputs").findall("data"):
            condition = data.find("filter")
            if condition is None or eval(condition.text, {}, dict(values)):
                outputs[data.get("name")] = os.path.join(work, "outputs", data.get("name") + ".dat")
        os.makedirs(os.path.join(work, "outputs"))
        os.makedirs(os.path.join(work, "job"))
        command = str(Template(tool.find("command").text, searchList=[{**values, **outputs}]))
        # Galaxy runs the rendered command as one line.
        command = command.replace("\n", " ").replace("\r", " ").strip()
        result = subprocess.run(["bash", "-c", command], cwd=os.path.join(work, "job"), env=env,
                                capture_output=True, text=True, timeout=600)
        if result.returncode != 0:
            problems.append("the command ended with status %d:\n%s\n%s%s" %
                            (result.returncode, command.strip(), result.stdout[-2000:], result.stderr[-2000:]))
        expected = test.get("expect_num_outputs")
        if expected and int(expected) != len(outputs):
            problems.append("%d outputs, the test expects %s" % (len(outputs), expected))
        for output in test.findall("output"):
            name = output.get("name")
            if name not in outputs:
                problems.append("the test checks output %s, which this run does not make" % name)
                continue
            check_output(name, outputs[name], output, problems)
    finally:
        shutil.rmtree(work)
    for p in problems:
        print("FAIL test %d: %s" % (number, p))
    if not problems:
        print("ok   test %d" % number)
    return not problems


def main():
    tool_path = sys.argv[1]
    with open(tool_path, encoding="utf-8") as f:
        tool = ET.fromstring(expand_tokens(f.read()))
    test_data = os.path.join(os.path.dirname(os.path.abspath(tool_path)), "test-data")
    env = dict(os.environ, GALAXY_SLOTS="1", OPENBLAS_NUM_THREADS="1")
    env["PATH"] = os.pathsep.join([os.path.abspath(p) for p in sys.argv[2:]] + [env.get("PATH", "")])
    version = subprocess.run(["bash", "-c", tool.find("version_command").text], env=env, capture_output=True,
                             text=True)
    ok = version.returncode == 0 and version.stdout.startswith("grovet ")
    print(("ok   " if ok else "FAIL ") + "version command: " + version.stdout.split("\n")[0])
    tests = tool.find("tests").findall("test")
    ok = all([run_test(tool, k + 1, t, test_data, env) for k, t in enumerate(tests)]) and ok and len(tests) > 0
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
