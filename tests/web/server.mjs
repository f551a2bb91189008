// scripts/serve-web on a free port of 127.0.0.1, for one test file.
import { spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

export async function serve(dir, { plain = false } = {}) {
  const args = [path.join(root, "scripts/serve-web"), dir, "--port", "0"];
  if (plain) args.push("--plain");
  const child = spawn("python3", args, { env: { ...process.env, VORN_SERVE_QUIET: "1" }, stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const found = out.match(/at (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (found) resolve(found[1]);
    });
    child.on("exit", (code) => reject(new Error(`serve-web ended with ${code}`)));
  });
  return { url, stop: () => child.kill() };
}
