#!/usr/bin/env python3
"""Runs one DOS program in DOSBox-X (WebAssembly, under Node, headless) with
the KEYDUMP and KEYGATE helpers: a dump and a screenshot at every key read,
the dump at the program's end and its exit code.

As a command:
    dosx_run.py --program TAVIR.EXE --machine cga --helper KEYDUMP.COM \\
                --gate KEYGATE.COM --keys "Down Enter Esc" --out DIR \\
                [--cputype 386] [--modules NODE_MODULES_PARENT] [--fetch NAME]
                [-- WORDS...]
prints the exit code and the number of dumps, and leaves in DIR the files
test/dos/dosbox_run.py leaves (STEPnnn.BIN, EXIT.BIN, EXIT.TXT) and the
screenshots STEPnnn.PNG and EXIT.PNG (each also as .PPM), and each file named
by --fetch that the program wrote on drive C:.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dos"))
import dos_keys  # noqa: E402
import dosbox_run  # noqa: E402

# The DOSBox-X machines the tests use; DOSBox-X silently takes svga_s3 for a
# name it does not know, so the driver reports what it took.
MACHINES = ("cga", "cga_composite", "mda", "hercules", "ega", "vgaonly", "mcga")
CPU_TYPES = ("8086", "80186", "286", "386", "486")
# What CPUTYPE.COM can tell apart: the 80186 reads its flags as the 8086 does.
CPU_CLASS = {"8086": "8086", "80186": "8086", "286": "286", "386": "386", "486": "386"}
CRASH_RETRIES = 3
# DOSBox-X's config command is where the WebAssembly build crashes most, more
# often on a loaded machine: a run that asks it gets more tries.
CONFIG_CRASH_RETRIES = 8
BOOT_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dosx_boot.js")


class Result(dosbox_run.Result):
    def __init__(self, base, machine_seen, cpu_seen, crashes):
        super().__init__(base.folder, base.exit_code, base.steps, base.final)
        self.machine_seen = machine_seen  # None unless the run checked the names
        self.cpu_seen = cpu_seen
        self.crashes = crashes            # boots the emulator itself died in, then retried

    def step_shot(self, index, kind):
        """The screenshot at key read index; kind PNG or PPM."""
        return os.path.join(self.folder, f"STEP{index:03d}.{kind}")


def run(program, machine, key_bytes, helper, gate, words=(), folder=None, cputype="386", modules=None,
        node="node", timeout=60, check_config=False, dos_command=None,
        cycles=None, gated=True, extra_files=None, fetch=(), memory_kb=None, check_cpu=False):
    """Runs program on machine with key_bytes; returns a Result. With
    check_config, the run also asks DOSBox-X which machine and CPU type it
    took and fails unless they are the ones asked for. dos_command, when given,
    is the batch's command instead of the program with words (the program
    file is on C: all the same, as a disk image may be). cycles fixes the
    CPU's rate in instructions a millisecond (None: as fast as it can);
    gated False runs without KEYGATE: no waits for screenshots, and none taken.
    extra_files ({DOS name: path}) go on C: as well. The files named in
    fetch (8.3 names) that the program wrote on drive C: are copied into the
    folder, also when the run fails by timing out. memory_kb gives the
    machine that much memory instead of 4 MB. With check_cpu, CPUTYPE.COM
    (built beside the gate) runs before the program and the run fails unless the processor it finds is
    of the class cputype names; unlike check_config it needs no query of
    DOSBox-X's configuration, which is where the WebAssembly build crashes
    most."""
    if machine not in MACHINES:
        raise ValueError(f"machine {machine!r}: one of {', '.join(MACHINES)}")
    folder = folder or tempfile.mkdtemp(prefix="dosxrun-")
    name = os.path.basename(program).upper()
    # The batch's last line tells the driver that the run is over.
    files = {name: program, "KEYDUMP.COM": helper, "KEYGATE.COM": gate, **(extra_files or {})}
    run_line = dos_command or " ".join([name, *words])
    if check_cpu:
        files["CPUTYPE.COM"] = os.path.join(os.path.dirname(gate), "CPUTYPE.COM")
        run_line = "CPUTYPE.COM\r\n" + run_line
    dosbox_run.prepare_folder(folder, files,
                              key_bytes, dosbox_run.errorlevel_batch(run_line,
                                                                     before_exit=["ECHO end>RUNEND.TXT"]))
    command = [node, BOOT_SCRIPT, "--folder", folder, "--machine", machine, "--cputype", cputype,
               "--timeout", str(timeout), "--check-config", "yes" if check_config else "no"]
    if cycles:
        command += ["--cycles", str(cycles)]
    if not gated:
        command += ["--gate", "no"]
    if memory_kb:
        command += ["--memory-kb", str(memory_kb)]
    if modules:
        command += ["--modules", modules]
    if fetch:
        command += ["--fetch", ",".join(fetch)]
    given = set(os.listdir(folder))
    crashes = 0
    while True:
        # The driver bounds a run that stops making progress; its process
        # group goes with it whatever the outcome.
        booted = run_in_group(command)
        if booted.returncode == 0:
            break
        # The WebAssembly build now and then dies inside the emulator itself,
        # not from anything the DOS program does: such a run is started again
        # from the same files, a few times at most.
        if not emulator_crashed(booted.stderr) or \
                crashes >= (CONFIG_CRASH_RETRIES if check_config else CRASH_RETRIES):
            raise RuntimeError(f"DOSBox-X run failed (folder {folder}): {readable(booted.stderr)}")
        crashes += 1
        for name in set(os.listdir(folder)) - given:
            os.remove(os.path.join(folder, name))
    machine_seen = cpu_seen = None
    if check_config:
        seen = open(os.path.join(folder, "MACHINE.TXT")).read().split()
        machine_seen, cpu_seen = (seen + ["?", "?"])[:2]
        if machine_seen.lower() != machine or cpu_seen.lower() != cputype:
            raise RuntimeError(f"DOSBox-X took machine {machine_seen}, cputype {cpu_seen}; "
                               f"asked for {machine}, {cputype}")
    if check_cpu:
        console = open(os.path.join(folder, "CONSOLE.TXT"), encoding="latin-1").read()
        found = re.search(r"CPUTYPE (\w+)", console)
        cpu_seen = found.group(1) if found else "?"
        if cpu_seen != CPU_CLASS[cputype]:
            raise RuntimeError(f"CPUTYPE.COM found a {cpu_seen}; asked for cputype {cputype}")
    return Result(dosbox_run.read_result(folder), machine_seen, cpu_seen, crashes)


def run_in_group(command):
    """Runs command in a process group of its own, ended with its children
    whatever the outcome (Node's helpers included)."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               start_new_session=True)
    try:
        out, err = process.communicate()
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
    return subprocess.CompletedProcess(command, process.returncode, out, err)


def emulator_crashed(stderr):
    """Whether Node ended on an error of the emulator's own code: a
    RuntimeError from the wasm code, or any uncaught error that Node reports
    at a line of the emulator's script (the driver's own errors it reports as
    "dosx_boot: ...")."""
    return "RuntimeError" in stderr or \
        any(re.search(r"wdosbox-x\.js:\d+$", line) for line in stderr.splitlines())


def missing_runtime(node, modules):
    """Why DOSBox-X cannot run here (Node or the npm package missing), or None."""
    if shutil.which(node) is None:
        return f"{node} not found"
    if not modules or not os.path.isdir(os.path.join(modules, "node_modules", "emulators")):
        return "the npm package emulators is not installed (the dosx_npm_ci test installs it)"
    return None


def case_arguments(description, cases=None):
    """The command line every DOSBox-X case script takes (the scripts add
    their own options to it); with `cases`, --case must be one of them."""
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="print the case names")
    parser.add_argument("--case", choices=sorted(cases) if cases else None)
    parser.add_argument("--dos-dir", help="folder of TAVIR.EXE and MONOCHRT.COM")
    parser.add_argument("--host-dir", help="folder of the host tavir and monochart")
    parser.add_argument("--helper", help="KEYDUMP.COM")
    parser.add_argument("--gate", help="KEYGATE.COM")
    parser.add_argument("--modules", help="folder holding node_modules/emulators")
    parser.add_argument("--node", default="node")
    parser.add_argument("--work", default="dosx-test-runs", help="folder for the runs' files")
    parser.add_argument("--timeout", type=float, default=90)
    return parser


def run_case_script(options, names, needed, run_case, skip, failures):
    """--list, or one case: skipped (status `skip`) when a file in `needed`
    ({what: path}) has not been built or DOSBox-X cannot run here, and a
    failure (one of `failures`) said in one line with status 1."""
    if options.list:
        print("\n".join(names))
        return 0
    for what, path in needed.items():
        if not path or not os.path.exists(path):
            print(f"skipped: {what} has not been built")
            return skip
    if missing := missing_runtime(options.node, options.modules):
        print(f"skipped: {missing}")
        return skip
    try:
        return run_case(options)
    except failures as failure:
        print(f"{options.case}: FAILED: {failure}")
        return 1


def readable(stderr):
    """The driver's messages and the console text, without the minified
    source line Node prints with an uncaught error."""
    lines = [line for line in stderr.splitlines() if len(line) < 300 and not line.startswith("    at ")]
    return "\n".join(lines[-25:])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--machine", required=True, choices=MACHINES)
    parser.add_argument("--cputype", default="386", choices=CPU_TYPES)
    parser.add_argument("--helper", required=True, help="KEYDUMP.COM")
    parser.add_argument("--gate", required=True, help="KEYGATE.COM")
    parser.add_argument("--keys", default="", help="key words, as in the host runner's key scripts")
    parser.add_argument("--out", required=True, help="folder for the dumps and screenshots")
    parser.add_argument("--modules", help="folder holding node_modules/emulators")
    parser.add_argument("--node", default="node")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--check-config", action="store_true",
                        help="ask DOSBox-X which machine and CPU type it took")
    parser.add_argument("--fetch", action="append", default=[],
                        help="a file the program writes on drive C:, to copy into --out")
    parser.add_argument("words", nargs="*", help="the program's command line")
    options = parser.parse_args()
    result = run(options.program, options.machine, dos_keys.key_bytes(options.keys), options.helper,
                 options.gate, options.words, options.out, options.cputype, options.modules, options.node,
                 options.timeout, options.check_config, options.fetch)
    print(f"exit code {result.exit_code}, {len(result.steps)} key dumps with screenshots, "
          f"final dump {'yes' if result.final else 'no'}, in {result.folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
