// How the browser checks and the page benchmark start Chromium: headless,
// offline, with a profile of their own and nothing that reaches out.
// Chromium is /usr/bin/chromium unless CHROMIUM names another binary.
import { chromium } from "playwright-core";

export const launch = (profile, { extraArgs = [], viewport = { width: 1280, height: 900 } } = {}) =>
  chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    offline: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      ...extraArgs,
    ],
    viewport,
  });
