// What the browser tests share: the view's address read without ever printing its token, polling a condition
// with a failure that says what was awaited, and Debian's chromium started as the tests need it.

import { chromium } from 'playwright-core';
import { existsSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export const stepTimeout = 30_000;

// Messages of the browser layer may quote the address; the token stays out of every line written.
export const masked = (text) => String(text).replace(/token=[0-9A-Za-z]+/g, 'token=(hidden)');

export class StepFailure extends Error {}

// The view's address (http://127.0.0.1:<port>/#token=...) as given, or read from the file the program wrote it to.
export function readAddress(target) {
    const address = target.startsWith('http://') ? target : readFileSync(target, 'utf8').trim();
    if (!/^http:\/\/127\.0\.0\.1:[0-9]+\/#token=[0-9a-f]{64}$/.test(address))
        throw new StepFailure(`the view's address is not a loopback address with a token: ${masked(address)}`);
    return address;
}

// Polls a condition of the page from here, so the failure names what was awaited and what was there instead.
export async function until(what, condition, describe, timeout = stepTimeout) {
    const deadline = Date.now() + timeout;
    for (;;) {
        if (await condition().catch(() => false)) return;
        if (Date.now() > deadline) {
            const seen = describe ? await describe().catch((error) => `unreadable: ${error.message}`) : '';
            throw new StepFailure(`${what} within ${timeout / 1000} s${seen ? ` (${seen})` : ''}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
}

// Acts on the page and waits until the view has applied a snapshot made after the act, so what is read next is the
// model's answer and not what the browser drew by itself.
export async function actAndAwaitSnapshot(page, action) {
    const version = () => page.evaluate(() => Number(document.body.dataset.version || 0));
    const before = await version();
    await action();
    await until('no new snapshot came after the action', async () => (await version()) > before);
}

// The texts the view's header shows (its Close aside), read from the page: the window's title should be the only one.
export function headerTexts(page) {
    return page.evaluate(() =>
        Array.from(document.getElementById('corvane-header').children)
            .filter((element) => element.id !== 'corvane-close' && element.getClientRects().length > 0)
            .map((element) => element.textContent.trim())
            .filter((text) => text !== ''));
}

export function launchChromium() {
    return chromium.launch({
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
}

// A road's page in a new context of the browser: its steps' time limit, the script errors it reports gathered in
// `problems`, and `at` for the desktop window's elements.
export async function roadPage(browser) {
    const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    page.setDefaultTimeout(stepTimeout);
    const problems = [];
    page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
    const win = page.locator('#corvane-window');
    return { page, problems, win, at: (selector) => win.locator(selector) };
}

// Debian's chromium started for a road; a start that fails ends the road with one line under its name.
export async function launchBrowser(road) {
    return launchChromium().catch((error) => {
        console.error(`${road}: starting chromium: ${masked(error.message.split('\n')[0])}`);
        process.exit(1);
    });
}

// Asks the test that runs the script to do what only it can (restart the service, read a setting straight from the
// service): a request file "<n>-<name>.request" in the folder, answered by "<n>-<name>.answer"; each is written under
// another name first and then renamed, so neither side reads half a file. The answer's text, which starts with "ok"
// when the test did what was asked; anything else fails the step with the test's words.
let requestsMade = 0;
export async function requestOfTheTest(folder, name, timeout = stepTimeout) {
    requestsMade += 1;
    const stem = `${requestsMade}-${name}`;
    writeFileSync(join(folder, `${stem}.request.part`), `${name}\n`);
    renameSync(join(folder, `${stem}.request.part`), join(folder, `${stem}.request`));
    const answer = join(folder, `${stem}.answer`);
    await until(`the test did not answer "${name}"`, async () => existsSync(answer), undefined, timeout);
    const text = readFileSync(answer, 'utf8').trim();
    rmSync(answer);
    if (!text.startsWith('ok')) throw new StepFailure(`the test answered "${name}" with: ${text}`);
    return text;
}

// The page as the user sees it fits the window: the document is exactly as wide as the window, so nothing asks for
// a sideways scroll. When it is wider, the failure names the element that reaches furthest past the window.
export async function expectPageFitsWindow(page, name) {
    const seen = await page.evaluate(() => {
        const root = document.documentElement;
        let furthest = null;
        for (const element of document.querySelectorAll('body *')) {
            const box = element.getBoundingClientRect();
            if (box.width > 0 && box.right > root.clientWidth + 1 && (!furthest || box.right > furthest.right))
                furthest = { right: Math.round(box.right), what: element.tagName.toLowerCase() + (element.id ? `#${element.id}` : '') };
        }
        return { document: root.scrollWidth, window: root.clientWidth, furthest };
    });
    if (seen.document !== seen.window)
        throw new StepFailure(`${name} is ${seen.document} px wide in a window of ${seen.window} px` +
                              (seen.furthest ? `: ${seen.furthest.what} reaches ${seen.furthest.right} px` : ''));
}
