// The intro's web page in Debian's chromium, as a person uses it: stills
// against the desktop's pictures, the question answered with a click or a
// key, the title running, sound playing (the very samples of `vorn song`),
// the line that says the browser holds the sound, a held Esc ending the run,
// and leaving full screen ending it.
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

// The song's first seconds as `vorn song` renders them: 16-bit stereo.
function songSamples(seconds) {
  const wav = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "vorn-song-")), "song.wav");
  execFileSync(vornTool(), ["song", wav, "--seconds", String(seconds + 1)], { stdio: "ignore" });
  const samples = wavSamples(wav).subarray(0, seconds * 44100 * 4);
  fs.rmSync(path.dirname(wav), { recursive: true, force: true });
  return samples;
}

const titleTime = (title) => Number(title.match(/^time: ([\d.]+)/)[1]);

// A key held about a tenth of a second and released, as a person presses it.
async function holdKey(page, key) {
  await page.keyboard.down(key);
  await page.waitForTimeout(100);
  await page.keyboard.up(key);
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

async function openPage(query, server = plainServer, { initScript } = {}) {
  const page = await browser.context.newPage();
  const errors = [];
  const log = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => log.push(message.text()));
  if (initScript) await page.addInitScript(initScript);
  // Reads the page without handing it a user gesture: playwright's own
  // evaluations pass one, and that alone lets the browser start the sound.
  const session = await browser.context.newCDPSession(page);
  const look = async (fn, arg) => {
    const { result, exceptionDetails } = await session.send("Runtime.evaluate", {
      expression: `(${fn})(${JSON.stringify(arg)})`,
      returnByValue: true,
      awaitPromise: true,
    });
    if (exceptionDetails) throw new Error(`${fn}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  };
  const lookUntil = async (fn, arg, what) => {
    const end = Date.now() + patience.timeout;
    while (!(await look(fn, arg))) {
      assert.ok(Date.now() < end, `waited ${patience.timeout / 1000} s for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };
  await page.goto(server.url + query);
  return { page, errors, log, look, lookUntil };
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
  const first = titleTime(await page.title());
  await page.waitForFunction((t) => Number(document.title.match(/^time: ([\d.]+)/)[1]) > t + 0.5, first, patience);
  assert.equal(await page.evaluate(() => document.fullscreenElement), null, "No keeps the page as it is");

  await page.waitForFunction(() => Module.vorn.audio.context?.state === "running", null, patience);
  await page.waitForFunction((n) => Module.vorn.audio.capturedFrames >= n, captureSeconds * 44100, patience);
  const heard = Buffer.from(await page.evaluate(() => Module.vorn.audio.capturedBase64()), "base64");
  assert.equal(heard.length, captureSeconds * 44100 * 4);
  assert.ok(heard.equals(songSamples(captureSeconds)), "the samples handed to the browser differ from vorn song's");

  assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
  await holdKey(page, "Escape");
  await page.waitForFunction(() => document.body.dataset.state === "ended", null, patience);
  assert.ok(await page.isVisible("#again"), "the page offers to watch again");
  const last = titleTime(await page.title());
  assert.ok(last < 30, `Esc ended the run before its end (at ${last} s)`);
  await page.waitForFunction(() => Module.vorn.audio.context.state === "suspended", null, patience);
  assert.deepEqual(errors, []);
  await page.close();
});

// The answer's key press is over before the first frame: it must not reach
// the run as its Esc. Every reading here is one without a gesture, so the
// sound starts only as the browser's autoplay rule lets it.
const soundOffText = "Sound is off: click or press a key to turn it on";
const keyAnswers = [
  // Return is a user activation: the sound starts with the run.
  { key: "Enter", answer: "Yes", fullscreen: "canvas", build: "plain" },
  // Escape is not one: the browser holds the sound until the viewer clicks
  // or presses another key, and the page says so meanwhile.
  { key: "Escape", answer: "No", fullscreen: null, turnOn: "key", build: "plain" },
  { key: "Escape", answer: "No", fullscreen: null, turnOn: "click", build: "plain" },
  { key: "Escape", answer: "No", fullscreen: null, turnOn: "key", build: "threads" },
].filter(({ build }) => runs.some((run) => run.build === build));
for (const { key, answer, fullscreen, turnOn, build } of keyAnswers) {
  const held = turnOn ? `, the sound held until a ${turnOn}` : "";
  test(`the question answered with ${key} (${answer}, ${build}) runs the intro with its sound${held}`, async () => {
    const soundSeconds = 1;
    const { page, errors, look, lookUntil } = await openPage(`?capture=${soundSeconds}`, build === "threads" ? isolatedServer : plainServer);
    assert.equal(await look(() => document.body.dataset.build), build);
    await lookUntil(() => document.body.dataset.state === "question", null, "the question");
    await holdKey(page, key);

    const run = () => ({ state: document.body.dataset.state, title: document.title });
    await lookUntil(() => document.body.dataset.state === "ended" || document.title.startsWith("time: "), null, "the first frame");
    const started = await look(run);
    assert.equal(started.state, "running", `${key} ended the run it answered (title "${started.title}")`);
    await lookUntil((t) => document.body.dataset.state === "ended" || Number(document.title.match(/^time: ([\d.]+)/)[1]) > t + 0.5,
                    titleTime(started.title), "the title to run on");
    const going = await look(run);
    assert.equal(going.state, "running", `the run ended at ${going.title}`);
    await lookUntil((id) => (document.fullscreenElement?.id ?? null) === id, fullscreen, `full screen to be ${fullscreen}`);

    const sound = () => {
      const notice = document.getElementById("sound-off");
      return { context: Module.vorn.audio.context.state, notice: notice.hidden ? null : notice.textContent, frames: Module.vorn.audio.capturedFrames };
    };
    if (turnOn) {
      await lookUntil(() => !document.getElementById("sound-off").hidden, null, "the page to say the sound is off");
      assert.deepEqual(await look(sound), { context: "suspended", notice: soundOffText, frames: 0 });
      if (turnOn === "key") await holdKey(page, "Space");
      else await page.mouse.click(400, 300);
    }
    await lookUntil(() => Module.vorn.audio.context.state === "running", null, "the sound to run");
    await lookUntil((n) => Module.vorn.audio.capturedFrames >= n, soundSeconds * 44100, "the song's first second");
    assert.equal((await look(sound)).notice, null, "the page says nothing of the sound once it plays");
    // Held or not, the song starts at its beginning.
    const heard = Buffer.from(await look(() => Module.vorn.audio.capturedBase64()), "base64");
    assert.ok(heard.equals(songSamples(soundSeconds)), "the samples handed to the browser differ from vorn song's");
    assert.equal(await look(() => document.body.dataset.state), "running");
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// As where the desktop opens no audio device: the program says so on the
// console and the run goes on silent; the page promises no click will help.
test("a browser that gives the page no sound: \"Error upon initialization\" on the console, and the run goes on", async () => {
  const { page, errors, log } = await openPage("", plainServer, { initScript: () => delete window.AudioContext });
  await page.waitForSelector("#question:not([hidden])", patience);
  await page.click("#no");
  await page.waitForFunction(() => document.title.startsWith("time: "), null, patience);
  const first = titleTime(await page.title());
  await page.waitForFunction((t) => Number(document.title.match(/^time: ([\d.]+)/)[1]) > t + 0.5, first, patience);
  // On the console line the start-up left open, as on the desktop's console.
  assert.ok(log.includes("after set render funcError upon initialization"), "the program says the sound could not start");
  assert.ok(await page.isHidden("#sound-off"));
  assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
  assert.deepEqual(errors, []);
  await page.close();
});

// Headless chromium hands Esc to the page even in full screen, where a
// browser with a window keeps it and only leaves full screen: the test
// leaves it as that browser does, from outside the program.
test("the question answered Yes puts the canvas on the whole screen; leaving full screen ends the run", async () => {
  const { page, errors } = await openPage("");
  await page.waitForSelector("#question:not([hidden])", patience);
  await page.click("#yes");
  await page.waitForFunction(() => document.title.startsWith("time: "), null, patience);
  await page.waitForFunction(() => document.fullscreenElement?.id === "canvas", null, patience);
  const first = titleTime(await page.title());
  await page.waitForFunction((t) => Number(document.title.match(/^time: ([\d.]+)/)[1]) > t + 0.5, first, patience);

  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.body.dataset.state === "ended", null, patience);
  assert.ok(await page.isVisible("#again"), "the page offers to watch again");
  const last = titleTime(await page.title());
  assert.ok(last < 30, `leaving full screen ended the run before its end (at ${last} s)`);
  assert.deepEqual(errors, []);
  await page.close();
});
