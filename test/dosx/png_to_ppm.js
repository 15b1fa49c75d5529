#!/usr/bin/env node
// Converts 8-bit RGB/RGBA PNG files (the host's monitor pictures) into
// binary PPM files next to them (NAME.png ->
// NAME.ppm), which the Python comparisons read as plain bytes.
//
//   node png_to_ppm.js FILE.png...
"use strict";

const fs = require("fs");
const zlib = require("zlib");

function paeth(a, b, c) {
    const p = a + b - c;
    const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

function decode(file) {
    const data = fs.readFileSync(file);
    if (data.readUInt32BE(0) !== 0x89504e47)
        throw new Error(`${file}: not a PNG file`);
    let at = 8, width = 0, height = 0, step = 0;
    const idat = [];
    while (at < data.length) {
        const length = data.readUInt32BE(at);
        const kind = data.toString("ascii", at + 4, at + 8);
        const body = data.subarray(at + 8, at + 8 + length);
        if (kind === "IHDR") {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const depth = body[8], colour = body[9], interlace = body[12];
            if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace)
                throw new Error(`${file}: only 8-bit RGB or RGBA without interlacing is read`);
            step = colour === 2 ? 3 : 4;
        } else if (kind === "IDAT") {
            idat.push(body);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * step;
    const pixels = Buffer.alloc(width * height * 3);
    let previous = Buffer.alloc(stride);
    for (let y = 0; y < height; y++) {
        const kind = raw[y * (stride + 1)];
        const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let i = 0; i < stride; i++) {
            const left = i >= step ? line[i - step] : 0;
            const up = previous[i];
            if (kind === 1)
                line[i] = (line[i] + left) & 255;
            else if (kind === 2)
                line[i] = (line[i] + up) & 255;
            else if (kind === 3)
                line[i] = (line[i] + ((left + up) >> 1)) & 255;
            else if (kind === 4)
                line[i] = (line[i] + paeth(left, up, i >= step ? previous[i - step] : 0)) & 255;
        }
        if (step === 3) {
            line.copy(pixels, y * width * 3);
        } else {
            for (let x = 0, q = y * width * 3; x < width; x++) {
                pixels[q++] = line[x * 4];
                pixels[q++] = line[x * 4 + 1];
                pixels[q++] = line[x * 4 + 2];
            }
        }
        previous = line;
    }
    return { width, height, pixels };
}

for (const file of process.argv.slice(2)) {
    const { width, height, pixels } = decode(file);
    const target = file.replace(/\.png$/i, ".ppm");
    fs.writeFileSync(target, Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`, "ascii"), pixels]));
}
