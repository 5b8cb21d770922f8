// Opens one page of the collection in Firefox ESR (puppeteer-core over
// WebDriver BiDi), waits for the run the page hands over
// (window.zorblattRun) and prints it as JSON. Exits with 3, saying why on
// stderr, when Firefox cannot start here.
//   node web/tests/firefox_run.mjs URL [SECONDS]
import puppeteer from "puppeteer-core";

const [url, seconds = "60"] = process.argv.slice(2);
const executablePath = process.env.ZORBLATT_FIREFOX || "/usr/bin/firefox-esr";

let browser;
try {
  browser = await puppeteer.launch({ browser: "firefox", executablePath, headless: true, protocol: "webDriverBiDi" });
} catch (e) {
  process.stderr.write("Firefox ESR (" + executablePath + ") cannot start here: " + String(e.message).split("\n")[0] + "\n");
  process.exit(3);
}
try {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction("window.zorblattRun !== undefined", { timeout: Number(seconds) * 1000 });
  process.stdout.write(JSON.stringify(await page.evaluate("window.zorblattRun")));
} finally {
  await browser.close();
}
