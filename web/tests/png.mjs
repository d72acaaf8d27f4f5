// Reads the PNG files the tests compare with (8 bits a sample, palette,
// grey, RGB or RGBA, not interlaced; returned as RGBA, 4 bytes a pixel),
// and writes the ones they feed in.
import { crc32, deflateSync, inflateSync } from 'node:zlib';

const kChannels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc)
    return a;
  return pb <= pc ? b : c;
}

export function decodePng(file) {
  let at = 8;
  let width = 0, height = 0, type = 0, palette = null, transparency = null;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at);
    const kind = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0)
        throw new Error('only 8-bit, not interlaced PNG files are read here');
      type = body[9];
    } else if (kind === 'PLTE') {
      palette = body;
    } else if (kind === 'tRNS') {
      transparency = body;
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = kChannels[type];
  const stride = width * channels;
  const raw = inflateSync(Buffer.concat(data));
  const samples = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? samples[y * stride + x - channels] : 0;
      const b = y > 0 ? samples[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? samples[(y - 1) * stride + x - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      samples[y * stride + x] = (line[x] + predictor) & 0xFF;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const s = samples.subarray(i * channels, (i + 1) * channels);
    let pixel;
    if (type === 3)
      pixel = [...palette.subarray(s[0] * 3, s[0] * 3 + 3), transparency && s[0] < transparency.length ? transparency[s[0]] : 255];
    else if (type === 0)
      pixel = [s[0], s[0], s[0], 255];
    else if (type === 4)
      pixel = [s[0], s[0], s[0], s[1]];
    else if (type === 2)
      pixel = [s[0], s[1], s[2], 255];
    else
      pixel = [s[0], s[1], s[2], s[3]];
    rgba.set(pixel, i * 4);
  }
  return { width, height, rgba };
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// Writes the PNG files the tests feed in: samples of 8 bits, colour type
// type (0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA), rows unfiltered,
// with extra chunks (name and bytes) before the pixels.
export function encodePng(width, height, type, samples, { palette = null, transparency = null, extra = [] } = {}) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = type;
  const rowBytes = width * kChannels[type];
  const raw = Buffer.alloc((rowBytes + 1) * height);
  for (let y = 0; y < height; ++y)
    Buffer.from(samples.subarray(y * rowBytes, (y + 1) * rowBytes)).copy(raw, y * (rowBytes + 1) + 1);
  const chunks = [chunk('IHDR', header), ...extra.map(([name, bytes]) => chunk(name, bytes))];
  if (palette)
    chunks.push(chunk('PLTE', Buffer.from(palette)));
  if (transparency)
    chunks.push(chunk('tRNS', Buffer.from(transparency)));
  chunks.push(chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0)));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), ...chunks]);
}
