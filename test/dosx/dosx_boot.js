#!/usr/bin/env node
// Boots DOSBox-X (the WebAssembly build in the npm package "emulators")
// headless with every file of a folder on drive C:, runs the test helpers and
// RUN.BAT, and writes back into the folder what the run left:
//
//   STEPnnn.BIN  KEYDUMP's dump at each key read (BIOS data area, video memory)
//   STEPnnn.PNG  the emulated screen at that key read, as DOSBox-X draws it
//                (and STEPnnn.PPM, the same pixels uncompressed)
//   EXIT.BIN     KEYDUMP's dump at the program's end
//   EXIT.TXT     the program's errorlevel, written by RUN.BAT
//   EXIT.PNG     the screen when RUN.BAT has ended (and EXIT.PPM)
//   MACHINE.TXT  with --check-config yes: the machine and CPU type DOSBox-X
//                took from the configuration (DOSBox-X quietly takes svga_s3
//                for a machine name it does not know, auto for a CPU type)
//   CONSOLE.TXT  what the DOS shell printed
//   NAME...      with --fetch NAME,...: those files of drive C: the program
//                wrote, as far as they exist (also when the run times out)
//
//   node dosx_boot.js --folder DIR --machine cga [--cputype 386] [--modules DIR]
//                     [--timeout SECONDS] [--check-config yes] [--fetch NAME,...]
//                     [--cycles N] [--gate no] [--memory-kb N]
//
// --cycles N runs the CPU at a fixed N instructions a millisecond instead of
// as fast as it can (300 is about a 4.77 MHz 8088's rate), for timings in
// the machine's own clock. --gate no leaves KEYGATE out: the program runs
// from key to key without waiting for the driver, and no screenshots are
// taken (the dumps, with the BIOS tick count, still are). --memory-kb N gives
// the machine N KB of memory (memsizekb) instead of 4 MB, as a small PC has.
//
// The folder must hold KEYDUMP.COM, KEYGATE.COM, KEYS.BIN and RUN.BAT, whose
// last line before EXIT writes RUNEND.TXT: DOSBox-X's shell does not end the
// emulator at EXIT, so the driver waits for that file. KEYGATE holds the
// program at each key read until a key press, so the screenshot shows the
// screen exactly as the dump does; the press only opens the gate, the program
// gets the key file's byte.
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const GO_KEY = 32; // the emulator's key code of the space bar
const POLL_MS = 10;
// A frame drawn after the dump: wait at least this long, then until the
// picture has been still for a while (a blinking cursor never stops).
const SETTLE_MIN_MS = 50;
const SETTLE_QUIET_MS = 30;
const SETTLE_MAX_MS = 300;
const DONE_FILE = "RUNEND.TXT";

function parseArguments(argv) {
    const options = { cputype: "386", timeout: 60, modules: null, "check-config": "no", fetch: "",
                      cycles: "max", gate: "yes", "memory-kb": "" };
    for (let k = 0; k < argv.length; k++) {
        const name = argv[k];
        const value = argv[k + 1];
        if (!name.startsWith("--") || value === undefined)
            throw new Error(`bad argument ${name}`);
        options[name.slice(2)] = value;
        k++;
    }
    if (!options.folder || !options.machine)
        throw new Error("usage: dosx_boot.js --folder DIR --machine NAME [--cputype TYPE] [--modules DIR] [--timeout S]");
    options.timeout = Number(options.timeout);
    options.fetch = options.fetch.split(",").filter((name) => name !== "").map((name) => name.toUpperCase());
    return options;
}

function loadEmulators(modules) {
    // The bundle wants the browser's ImageData for screenshots; a plain record does.
    globalThis.ImageData = class {
        constructor(data, width, height) {
            this.data = data;
            this.width = width;
            this.height = height;
        }
    };
    const entry = require.resolve("emulators", modules ? { paths: [modules] } : undefined);
    require(entry); // sets globalThis.emulators
    const emulators = globalThis.emulators;
    emulators.pathPrefix = path.dirname(entry) + "/";
    return emulators;
}

// The settings every DOSBox and DOSBox-X run gives, without the file's
// comments, each line ending in a newline.
function sharedSettings() {
    const file = path.join(__dirname, "..", "dos", "dosbox_shared.conf");
    return fs.readFileSync(file, "utf8").split("\n")
        .filter((line) => line.trim() !== "" && !line.startsWith("#"))
        .map((line) => line + "\n").join("");
}

function dosboxConfig(machine, cputype, checkConfig, cycles, gate, memoryKb) {
    // The start banner stays on: without it about one boot in ten dies in the
    // shell's first console write.
    return `[dosbox]
machine=${machine}
${memoryKb ? `memsize=0\nmemsizekb=${Number(memoryKb)}` : "memsize=4"}
fastbioslogo=true
[cpu]
core=normal
cputype=${cputype}
cycles=${cycles === "max" ? "max" : `fixed ${Number(cycles)}`}
${sharedSettings()}[autoexec]
mount c .
c:
${checkConfig ? "config -get dosbox machine\nconfig -get cpu cputype\n" : ""}KEYDUMP.COM KEYS.BIN
${gate ? "KEYGATE.COM\n" : ""}RUN.BAT
`;
}

// ------------------------------------------------------------------ PNG

const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++)
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes)
        c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(kind, data) {
    const body = Buffer.concat([Buffer.from(kind, "ascii"), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
}

function rgbOf(width, height, rgba) {
    const rgb = Buffer.alloc(width * height * 3);
    for (let p = 0, q = 0; p < rgba.length; p += 4) {
        rgb[q++] = rgba[p];
        rgb[q++] = rgba[p + 1];
        rgb[q++] = rgba[p + 2];
    }
    return rgb;
}

// 8-bit RGB PNG, every row unfiltered.
function encodePng(width, height, rgb) {
    const raw = Buffer.alloc(height * (1 + width * 3));
    for (let y = 0; y < height; y++)
        rgb.copy(raw, y * (1 + width * 3) + 1, y * width * 3, (y + 1) * width * 3);
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header.set([8, 2, 0, 0, 0], 8);
    return Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        pngChunk("IHDR", header),
        pngChunk("IDAT", zlib.deflateSync(raw)),
        pngChunk("IEND", Buffer.alloc(0)),
    ]);
}

// ------------------------------------------------------------------ run

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A KEYDUMP dump is complete when it is as long as its header says.
function dumpComplete(bytes) {
    if (bytes.length < 32)
        return false;
    const view = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length);
    let size = 32;
    const count = view.readUInt16LE(12);
    for (let k = 0; k < count; k++)
        size += view.readUInt16LE(14 + 4 * k + 2);
    return bytes.length === size;
}

// What the shell printed after each "config -get" line. (The config command
// crashes the WebAssembly DOSBox-X in about one boot in eight on some
// machines, with its output redirected or not, so only the run that checks
// the names uses it.)
function configAnswers(console) {
    const lines = console.split(/\r?\n/).map((line) => line.trim());
    const answers = [];
    lines.forEach((line, k) => {
        if (/config -get /i.test(line))
            answers.push(k + 1 < lines.length ? lines[k + 1] : "?");
    });
    return answers;
}

function writeWhole(file, data) {
    const temporary = file + ".part";
    fs.writeFileSync(temporary, data);
    fs.renameSync(temporary, file);
}

async function run(options) {
    const emulators = loadEmulators(options.modules);
    const init = [dosboxConfig(options.machine, options.cputype, options["check-config"] === "yes", options.cycles,
                                options.gate !== "no", options["memory-kb"])];
    for (const name of fs.readdirSync(options.folder)) {
        const file = path.join(options.folder, name);
        if (fs.statSync(file).isFile())
            init.push({ path: name, contents: new Uint8Array(fs.readFileSync(file)) }); // a copy, not a pooled view
    }
    const ci = await emulators.dosboxXNode(init);
    let lastFrame = Date.now();
    ci.events().onFrame(() => (lastFrame = Date.now()));
    let console = "";
    ci.events().onStdout((text) => {
        console += text;
        process.stderr.write(text); // shown when a run fails
    });

    async function screenshot(name) {
        const seen = Date.now();
        await sleep(SETTLE_MIN_MS);
        while (Date.now() - lastFrame < SETTLE_QUIET_MS && Date.now() - seen < SETTLE_MAX_MS)
            await sleep(5);
        const shot = await ci.screenshot();
        const rgb = rgbOf(shot.width, shot.height, shot.data);
        writeWhole(path.join(options.folder, `${name}.PNG`), encodePng(shot.width, shot.height, rgb));
        // The same pixels as PPM, which the comparisons read without a PNG decoder.
        writeWhole(path.join(options.folder, `${name}.PPM`),
            Buffer.concat([Buffer.from(`P6\n${shot.width} ${shot.height}\n255\n`, "ascii"), rgb]));
    }

    async function fetch(name) {
        writeWhole(path.join(options.folder, name), Buffer.from(await ci.fsReadFile(name)));
    }

    // A bound on a hang only: the run may take as long as it needs while it
    // makes progress, each key read giving it the whole timeout again.
    let deadline = Date.now() + options.timeout * 1000;
    let step = 0;
    let finished = false;
    try {
        while (Date.now() < deadline) {
            await sleep(POLL_MS);
            const tree = await ci.fsTree();
            const files = new Map((tree.nodes || []).map((node) => [node.name.toUpperCase(), node]));
            const next = `STEP${String(step).padStart(3, "0")}.BIN`;
            if (files.has(DONE_FILE) && !files.has(next)) {
                for (const name of ["EXIT.BIN", "EXIT.TXT", ...options.fetch])
                    if (files.has(name))
                        await fetch(name);
                if (options["check-config"] === "yes")
                    writeWhole(path.join(options.folder, "MACHINE.TXT"), configAnswers(console).join("\n") + "\n");
                writeWhole(path.join(options.folder, "CONSOLE.TXT"), console);
                if (options.gate !== "no")
                    await screenshot("EXIT");
                finished = true;
                break;
            }
            const name = `STEP${String(step).padStart(3, "0")}`;
            if (!files.has(`${name}.BIN`))
                continue;
            const dump = await ci.fsReadFile(`${name}.BIN`);
            if (!dumpComplete(dump))
                continue; // still being written
            writeWhole(path.join(options.folder, `${name}.BIN`), Buffer.from(dump));
            step++;
            deadline = Date.now() + options.timeout * 1000;
            if (options.gate === "no")
                continue;
            await screenshot(name);
            ci.simulateKeyPress(GO_KEY);
        }
        if (!finished) {
            // What a program that never ended wrote so far helps to find where it stopped.
            const tree = await ci.fsTree();
            const names = new Set((tree.nodes || []).map((node) => node.name.toUpperCase()));
            for (const name of options.fetch)
                if (names.has(name))
                    await fetch(name);
        }
    } finally {
        await ci.exit();
    }
    if (!finished)
        throw new Error(`DOSBox-X made no progress for ${options.timeout} s (${step} key reads seen)`);
    return step;
}

const options = parseArguments(process.argv.slice(2));
run(options).then(
    (steps) => {
        process.stdout.write(`${steps} key reads\n`);
        process.exit(0);
    },
    (error) => {
        process.stderr.write(`dosx_boot: ${error.message}\n`);
        process.exit(2);
    });
