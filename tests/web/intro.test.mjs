// The intro's web page in Debian's chromium, as a person uses it: stills
// against the desktop's pictures, the question answered with a click, the
// title running, sound playing (the very samples of `vorn song`), and a held
// Esc ending the run.
//
// VORN_WEB_DIR: the page (default build-web/web). VORN_TOOL: a desktop
// `vorn` for the song's samples (default build/tools/vorn).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { launch } from "./browser.mjs";
import { decodePng, compareImages } from "./png.mjs";
import { serve } from "./server.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const webDir = process.env.VORN_WEB_DIR || path.join(root, "build-web/web");
const stillTimes = ["5", "12.5", "20", "27.3"];
const captureSeconds = 3;
// A software rasteriser other than the desktop's: most pixels equal, edges
// and mipmap level choices a little apart.
const tolerance = { levels: 24, withinShare: 0.95, meanDifference: 4 };
const patience = { timeout: 120_000 };  // start-up on a loaded machine

function vornTool() {
  const candidates = [process.env.VORN_TOOL, "build/tools/vorn"].filter(Boolean);
  const found = candidates.map((c) => path.resolve(root, c)).find((c) => fs.existsSync(c));
  assert.ok(found, `no desktop vorn tool (tried ${candidates.join(", ")}); set VORN_TOOL`);
  return found;
}

// The PCM samples of a WAV file's data chunk.
function wavSamples(file) {
  const bytes = fs.readFileSync(file);
  for (let at = 12; at + 8 <= bytes.length; ) {
    const size = bytes.readUInt32LE(at + 4);
    if (bytes.toString("latin1", at, at + 4) === "data") return bytes.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file} has no data chunk`);
}

let plainServer;
let isolatedServer;
let browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, "vorn-intro.js")), `no page in ${webDir}: build the web preset first`);
  plainServer = await serve(webDir, { plain: true });
  isolatedServer = await serve(webDir);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  plainServer?.stop();
  isolatedServer?.stop();
});

async function openPage(query, server = plainServer) {
  const page = await browser.context.newPage();
  const errors = [];
  const log = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => log.push(message.text()));
  await page.goto(server.url + query);
  return { page, errors, log };
}

// Each still from buffer objects; one more from the renderer's own memory,
// streamed through a buffer at each draw.
const stills = [...stillTimes.map((t) => ({ t, memory: "buffers" })), { t: "20", memory: "client" }];
for (const { t, memory } of stills) {
  test(`the still at ${t} s (${memory}) matches the desktop's picture`, async () => {
    const { page, errors, log } = await openPage(`?t=${t}` + (memory === "client" ? "&memory=client" : ""));
    await page.waitForFunction(() => document.body.dataset.state === "still", null, patience);
    // Only buffer objects announce themselves on the console.
    assert.equal(log.some((line) => line.startsWith("iniBuffer")), memory === "buffers");
    const seconds = Number(t).toFixed(6);
    assert.equal(await page.title(), `time: ${seconds}, fps: 0.000000`);
    assert.ok(await page.isHidden("#question"), "a still asks nothing");
    assert.equal(await page.evaluate(() => Module.vorn.audio.context), null, "a still plays no sound");

    const dataUrl = await page.evaluate(() => document.getElementById("canvas").toDataURL("image/png"));
    const frame = decodePng(Buffer.from(dataUrl.split(",")[1], "base64"));
    const reference = decodePng(fs.readFileSync(path.join(root, `tests/app/reference/frame-${t}.png`)));
    const { withinShare, meanDifference } = compareImages(frame, reference, tolerance.levels);
    console.log(`t=${t}: ${(withinShare * 100).toFixed(3)} % within ${tolerance.levels} levels, mean difference ${meanDifference.toFixed(3)}`);
    assert.ok(withinShare >= tolerance.withinShare, `only ${(withinShare * 100).toFixed(2)} % of pixels close`);
    assert.ok(meanDifference <= tolerance.meanDifference, `mean difference ${meanDifference}`);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// Both programs: without threads from a plain server, and the threaded one
// (mixer thread, AudioWorklet) where the isolation headers give shared memory.
const runs = [{ build: "plain", isolated: false }];
if (fs.existsSync(path.join(webDir, "vorn-intro-threads.js"))) runs.push({ build: "threads", isolated: true });

for (const { build, isolated } of runs) test(`a run (${build}): the question answered No, the title running, the song's samples playing, a held Esc ending it`, async () => {
  const server = isolated ? isolatedServer : plainServer;
  const { page, errors } = await openPage(`?capture=${captureSeconds}`, server);
  assert.equal(await page.evaluate(() => document.body.dataset.build), build);
  await page.waitForSelector("#question:not([hidden])", patience);
  assert.equal(await page.textContent("#question-text"), "Fullscreen?");
  assert.equal(await page.textContent("#question-caption"), "Vorn intro system.");
  await page.click("#no");

  await page.waitForFunction(() => document.title.startsWith("time: "), null, patience);
  const first = Number((await page.title()).match(/^time: ([\d.]+)/)[1]);
  await page.waitForFunction((t) => Number(document.title.match(/^time: ([\d.]+)/)[1]) > t + 0.5, first, patience);
  assert.equal(await page.evaluate(() => document.fullscreenElement), null, "No keeps the page as it is");

  await page.waitForFunction(() => Module.vorn.audio.context?.state === "running", null, patience);
  await page.waitForFunction((n) => Module.vorn.audio.capturedFrames >= n, captureSeconds * 44100, patience);
  const heard = Buffer.from(await page.evaluate(() => Module.vorn.audio.capturedBase64()), "base64");

  const wav = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "vorn-song-")), "song.wav");
  execFileSync(vornTool(), ["song", wav, "--seconds", String(captureSeconds + 1)], { stdio: "ignore" });
  const expected = wavSamples(wav).subarray(0, heard.length);
  fs.rmSync(path.dirname(wav), { recursive: true, force: true });
  assert.equal(heard.length, captureSeconds * 44100 * 4);
  assert.ok(heard.equals(expected), "the samples handed to the browser differ from vorn song's");

  assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
  await page.keyboard.down("Escape");
  await page.waitForTimeout(100);
  await page.keyboard.up("Escape");
  await page.waitForFunction(() => document.body.dataset.state === "ended", null, patience);
  assert.ok(await page.isVisible("#again"), "the page offers to watch again");
  const last = Number((await page.title()).match(/^time: ([\d.]+)/)[1]);
  assert.ok(last < 30, `Esc ended the run before its end (at ${last} s)`);
  await page.waitForFunction(() => Module.vorn.audio.context.state === "suspended", null, patience);
  assert.deepEqual(errors, []);
  await page.close();
});

test("the question answered Yes puts the canvas on the whole screen", async () => {
  const { page, errors } = await openPage("");
  await page.waitForSelector("#question:not([hidden])", patience);
  await page.click("#yes");
  await page.waitForFunction(() => document.title.startsWith("time: "), null, patience);
  await page.waitForFunction(() => document.fullscreenElement?.id === "canvas", null, patience);
  assert.deepEqual(errors, []);
  await page.close();
});
