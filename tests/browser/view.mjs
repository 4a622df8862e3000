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

// Reads what a page shows in one step, while it shows it: `read(element, arg)` runs in the page on the element the
// selector names (inside the desktop's window), and its result comes back only when the element was there and drawn
// at that moment; null when it was not. A check that the element is visible followed by a read of its parts is two
// steps, and a page that goes by itself (a short scan's scanning page) can leave between them, so the read would wait
// for an element that is gone.
export async function readWhileShown(page, selector, read, arg) {
    // One expression evaluated as it stands (the page's own policy forbids making code from text inside it).
    const seen = await page.evaluate(`(() => {
        const element = document.querySelector(${JSON.stringify(`#corvane-window ${selector}`)});
        if (!element || element.getClientRects().length === 0) return null;
        return { value: (${read.toString()})(element, ${JSON.stringify(arg ?? null)}) };
    })()`);
    return seen ? seen.value : null;
}

// The page's own record of an element that may go by itself (a short scan's scanning page), which the road's looks
// can fall before and after: from this call on, every change of the page runs `read(element)` on the element the
// selector names (inside the desktop's window) while it is drawn, and keeps each distinct result under `name`.
// `recorded(page, name)` gives them, in the order they first appeared.
export async function recordWhileShown(page, name, selector, read) {
    // One expression evaluated as it stands, as in readWhileShown.
    await page.evaluate(`(() => {
        const record = (window.corvaneRecords ??= {})[${JSON.stringify(name)}] = [];
        const read = ${read.toString()};
        const note = () => {
            const element = document.querySelector(${JSON.stringify(`#corvane-window ${selector}`)});
            if (!element || element.getClientRects().length === 0) return;
            const value = JSON.stringify(read(element));
            if (!record.includes(value)) record.push(value);
        };
        new MutationObserver(note).observe(document.body, { childList: true, subtree: true, characterData: true });
        note();
    })()`);
}
export async function recorded(page, name) {
    const values = await page.evaluate(`(window.corvaneRecords ?? {})[${JSON.stringify(name)}] ?? []`);
    return values.map((value) => JSON.parse(value));
}

// Times, by the page's own clock, how long the page takes from a click on what `clicked` names (inside the desktop's
// window) to the first moment `reached(document)` holds, looked at after every change of the page: neither the road's
// polling nor the browser's round trips to it count. Set up before the click; `timed(page, name)` gives the
// milliseconds, null while either has not happened.
export async function timeFromClick(page, name, clicked, reached) {
    // One expression evaluated as it stands, as in readWhileShown. The listener is the document's: the view may draw
    // the button anew before the click.
    await page.evaluate(`(() => {
        const timing = (window.corvaneTimings ??= {})[${JSON.stringify(name)}] = {};
        const reached = ${reached.toString()};
        document.addEventListener('click', (event) => {
            if (timing.clicked === undefined && event.target.closest(${JSON.stringify(`#corvane-window ${clicked}`)}))
                timing.clicked = performance.now();
        }, true);
        const look = () => {
            if (timing.clicked !== undefined && timing.reached === undefined && reached(document))
                timing.reached = performance.now();
        };
        new MutationObserver(look).observe(document.body,
                                           { childList: true, subtree: true, characterData: true, attributes: true });
    })()`);
}
export async function timed(page, name) {
    const timing = await page.evaluate(`(window.corvaneTimings ?? {})[${JSON.stringify(name)}] ?? {}`);
    return timing.clicked === undefined || timing.reached === undefined ? null
                                                                         : Math.round(timing.reached - timing.clicked);
}

// Which of the named locators becomes visible first: its name, or null when every wait ran out. The waits that lose
// the race end by their time-out later: they settle quietly rather than as unhandled rejections that would end the
// road.
export function firstVisible(locators) {
    return Promise.race(Object.entries(locators).map(([name, locator]) =>
        locator.waitFor({ state: 'visible' }).then(() => name, () => null)));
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

// No page is wider than the window: the document's width is the window's, and the desktop's own window holds its
// content without scrolling sideways (a long path or address wraps or is cut, it never widens the page). Fails
// naming the page and the widest element that sticks out. With `whileShown` (a selector in the desktop's window) the
// page is measured only in the step that finds that element drawn, and false tells that it had gone (a page that
// goes by itself); true when the page was measured and fits.
export async function expectPageFitsWindow(page, name, whileShown) {
    const seen = await page.evaluate((whileShown) => {
        if (whileShown) {
            const shown = document.querySelector(`#corvane-window ${whileShown}`);
            if (!shown || shown.getClientRects().length === 0) return null;
        }
        const root = document.documentElement;
        const inner = document.getElementById('corvane-window');
        const limit = root.clientWidth;
        let widest = null;
        for (const element of document.querySelectorAll('#corvane-window *')) {
            const right = element.getBoundingClientRect().right;
            if (element.getClientRects().length > 0 && right > limit + 1 && (!widest || right > widest.right))
                widest = { right, what: `${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ''}` };
        }
        return {
            document: root.scrollWidth, window: limit,
            inner: inner ? inner.scrollWidth - inner.clientWidth : 0,
            widest: widest ? `${widest.what} reaches ${Math.round(widest.right)} px` : '',
        };
    }, whileShown ?? null);
    if (!seen) return false;
    if (seen.document > seen.window || seen.inner > 1)
        throw new StepFailure(`${name} is ${seen.document} px wide in a window of ${seen.window} px` +
                              `${seen.inner > 1 ? `, its content ${seen.inner} px wider than the desktop's window` : ''}` +
                              `${seen.widest ? ` (${seen.widest})` : ''}`);
    return true;
}

// No short word is broken across lines in the elements `selector` names (a column head, a threat's type, a
// button): a page whose long entries may wrap anywhere still keeps "Type" and "Virus" whole. Each word of up to 24
// characters in them must be drawn on one line. Fails naming the page and the words that broke.
export async function expectShortWordsWhole(page, name, selector) {
    const broken = await page.evaluate((selector) => {
        const found = [];
        for (const element of document.querySelectorAll(`#corvane-window ${selector}`)) {
            if (element.getClientRects().length === 0) continue;
            const texts = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
            for (let text = texts.nextNode(); text; text = texts.nextNode()) {
                for (const word of text.data.matchAll(/\S+/g)) {
                    if (word[0].length > 24) continue;
                    const range = document.createRange();
                    range.setStart(text, word.index);
                    range.setEnd(text, word.index + word[0].length);
                    const lines = new Set(Array.from(range.getClientRects(), (rect) => Math.round(rect.top)));
                    if (lines.size > 1) found.push(`"${word[0]}" on ${lines.size} lines`);
                }
            }
        }
        return found;
    }, selector);
    if (broken.length > 0) throw new StepFailure(`${name} breaks short words: ${broken.join(', ')}`);
}
