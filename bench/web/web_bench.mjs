// The web page in headless chromium (SwiftShader): time from load to the
// first frame, and frames per second over a stretch of the run.
//
// usage: node bench/web/web_bench.mjs [WEB_DIR] [--seconds N]
import path from "node:path";
import { fileURLToPath } from "node:url";

import { launch } from "../../tests/web/browser.mjs";
import { serve } from "../../tests/web/server.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const args = process.argv.slice(2);
const secondsAt = args.indexOf("--seconds");
const seconds = secondsAt >= 0 ? Number(args.splice(secondsAt, 2)[1]) : 10;
const webDir = args[0] || path.join(root, "build-web/web");
const patience = { timeout: 180_000 };
const titleTime = (title) => Number(title.match(/^time: ([\d.]+)/)?.[1] ?? NaN);

async function measure(browser, url, label) {
  // A still: load to its one frame, with no question asked.
  let page = await browser.context.newPage();
  let start = Date.now();
  await page.goto(url + "?t=5");
  await page.waitForFunction(() => document.body.dataset.state === "still", null, patience);
  const stillMs = Date.now() - start;
  await page.close();

  // A run: load to the question, then the answer to the first frame, then
  // the frame rate the title reports after `seconds` of running.
  page = await browser.context.newPage();
  start = Date.now();
  await page.goto(url);
  await page.waitForSelector("#question:not([hidden])", patience);
  const questionMs = Date.now() - start;
  start = Date.now();
  await page.click("#no");
  await page.waitForFunction(() => document.title.startsWith("time: "), null, patience);
  const firstFrameMs = Date.now() - start;
  await page.waitForFunction((s) => Number(document.title.match(/^time: ([\d.]+)/)[1]) >= s, seconds, patience);
  const title = await page.title();
  const fps = Number(title.match(/fps: ([\d.]+)/)[1]);
  const build = await page.evaluate(() => document.body.dataset.build);
  await page.close();
  console.log(`${label.padEnd(28)} build ${build.padEnd(7)} load to still ${String(stillMs).padStart(5)} ms, ` +
              `load to question ${String(questionMs).padStart(5)} ms, answer to first frame ${String(firstFrameMs).padStart(5)} ms, ` +
              `${fps.toFixed(1)} fps at t = ${titleTime(title).toFixed(1)} s`);
  return fps;
}

const browser = await launch();
const servers = [];
try {
  const plain = await serve(webDir, { plain: true });
  const isolated = await serve(webDir);
  servers.push(plain, isolated);
  await measure(browser, plain.url, "plain server");
  await measure(browser, isolated.url, "isolated server (COOP/COEP)");
} finally {
  await browser.close();
  servers.forEach((s) => s.stop());
}
