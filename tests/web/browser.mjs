// Debian's chromium, driven by playwright-core: headless, WebGL 2 on
// SwiftShader, nothing fetched from outside.
import { chromium } from "playwright-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const chromiumPath = process.env.VORN_CHROMIUM || "/usr/bin/chromium";

const flags = [
  "--headless=new",
  "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader",
  "--no-sandbox",
  "--disable-gpu-sandbox",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-quic",
];

// A browser with a fresh profile of its own; close() removes the profile.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vorn-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: false,  // --headless=new is in the flags; playwright's own headless mode is the old one
    args: flags,
    viewport: { width: 800, height: 600 },
    deviceScaleFactor: 1,
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
