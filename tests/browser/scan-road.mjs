// Drives the desktop program's browser view through the scan road in Debian's chromium: the scan section, the
// custom scan page, the sample folder added through the folder prompt, archives on and what reaches outside the
// folder off, the scan, its summary, quarantine for all, the clean, the complete page and the report details.
// A screenshot of each step goes to the screenshot folder.
//
//   node scan-road.mjs <address or address file> <sample folder> <screenshot folder> [<planted files>]
//
// The first argument is the view's address (http://127.0.0.1:<port>/?token=...) or the file the desktop wrote it
// to; a file keeps the token off command lines other users can read. The token is never printed. Exit code 0 when
// every step did what it should, 1 with one line naming the step that failed, 2 for a wrong command line.

import { chromium } from 'playwright-core';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const usage =
    'usage: node scan-road.mjs <address or address file> <sample folder> <screenshot folder> [<planted files>]';
const [target, folder, screenshots, plantedText = '3'] = process.argv.slice(2);
if (!target || !folder || !screenshots || !/^[1-9][0-9]?$/.test(plantedText)) {
    console.error(usage);
    process.exit(2);
}
const planted = Number(plantedText);
const steps = { timeout: 30_000 };

// Messages of the browser layer may quote the address; the token stays out of every line written.
const masked = (text) => String(text).replace(/token=[0-9A-Za-z]+/g, 'token=(hidden)');

class StepFailure extends Error {}

function readAddress() {
    const address = target.startsWith('http://') ? target : readFileSync(target, 'utf8').trim();
    if (!/^http:\/\/127\.0\.0\.1:[0-9]+\/\?token=[0-9a-f]{64}$/.test(address))
        throw new StepFailure(`the view's address is not a loopback address with a token: ${masked(address)}`);
    return address;
}

// Polls a condition of the page from here, so the failure names what was awaited and what was there instead.
async function until(what, condition, describe, timeout = steps.timeout) {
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

let step = 'starting chromium';
let shot = 0;
const browser = await chromium
    .launch({
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    })
    .catch((error) => {
        console.error(`scan road: ${step}: ${masked(error.message.split('\n')[0])}`);
        process.exit(1);
    });
const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
page.setDefaultTimeout(steps.timeout);
// An uncaught error of the view's own script fails the road; console errors are only shown with a failure.
const problems = [];
const consoleErrors = [];
page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
});

const win = page.locator('#corvane-window');
const at = (selector) => win.locator(selector);
const version = () => page.evaluate(() => Number(document.body.dataset.version || 0));
const text = async (selector) => (await at(selector).textContent())?.trim() ?? '';

async function snap(name, image) {
    shot += 1;
    const path = join(screenshots, `${String(shot).padStart(2, '0')}-${name}.png`);
    if (image) writeFileSync(path, image);
    else await page.screenshot({ path, fullPage: true });
}

// Acts on the page and waits until the view has applied a snapshot made after the act, so what is read next is the
// model's answer and not what the browser drew by itself.
async function act(action) {
    const before = await version();
    await action();
    await until('no new snapshot came after the action', async () => (await version()) > before);
}

async function setBox(selector, wanted) {
    const box = at(selector);
    if ((await box.isChecked()) !== wanted) await act(() => box.click());
    await until(`${selector} is not ${wanted ? 'checked' : 'unchecked'}`, async () => (await box.isChecked()) === wanted);
}

async function shown(selector, what) {
    step = what;
    await at(selector).waitFor({ state: 'visible' });
}

try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    const address = readAddress();
    const response = await page.goto(address);
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    if (new URL(page.url()).search !== '') throw new StepFailure('the view kept the token in the page address');
    await win.waitFor({ state: 'attached' });
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    await shown('#features-show-scan', 'the main window');
    // Until the desktop is connected to the service, a light box covers the pages.
    step = 'the main window without a light box';
    await until('the light box is still shown', async () => !(await at('#light-box').isVisible()),
                async () => `it shows: ${(await text('#light-box')).replace(/\s+/g, ' ').slice(0, 200)}`);
    await snap('main-window');

    step = 'the scan section';
    await at('#features-show-scan').click();
    await shown('#scan-computer', 'the scan computer page');
    await snap('scan-computer');

    step = 'the custom scan page';
    await at('#scan-computer-start-custom-scan').click();
    await shown('#scan-custom', 'the custom scan page');
    await snap('custom-scan');

    step = 'adding the sample folder in the folder prompt';
    await at('#scan-custom-add').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'visible' });
    await page.locator('#corvane-dialog-path').fill(folder);
    await snap('folder-prompt');
    await page.locator('#corvane-dialog-ok').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'hidden' });
    const firstPath = at('#scan-custom-path-table tr').nth(1).locator('td').first();
    await until(`the path table does not show ${folder}`, async () => (await firstPath.textContent())?.trim() === folder,
                async () => `first row: "${(await firstPath.textContent())?.trim()}"`);
    await snap('folder-added');

    step = 'the custom scan options';
    for (const outside of ['#scan-custom-processes-option', '#scan-custom-registry-option',
                           '#scan-custom-cookies-option', '#scan-custom-rootkits-option', '#scan-custom-boot-sectors'])
        await setBox(outside, false);
    await setBox('#scan-custom-archives-option', true);
    await snap('options');

    step = 'the scan';
    // A short scan shows its scanning page briefly: the page itself notes every page that appeared.
    await page.evaluate(() => {
        window.corvaneSeen = new Set();
        const note = () => {
            for (const id of ['scan-scanning', 'scan-summary'])
                if (document.getElementById(id)) window.corvaneSeen.add(id);
        };
        new MutationObserver(note).observe(document.body, { childList: true, subtree: true });
        note();
    });
    await at('#scan-custom-start-scan').click();
    const first = await Promise.race([
        at('#scan-scanning').waitFor({ state: 'visible' }).then(() => 'scanning'),
        at('#scan-summary').waitFor({ state: 'visible' }).then(() => 'summary'),
    ]);
    // The scanning page is kept only when it was there before and after the capture: pages never come back.
    if (first === 'scanning') {
        const image = await page.screenshot({ fullPage: true });
        if (await at('#scan-scanning').isVisible()) await snap('scanning', image);
        else console.log('scan road: the scanning page passed before its screenshot was taken');
    }
    await shown('#scan-summary', 'the scan summary');
    if (!(await page.evaluate(() => window.corvaneSeen.has('scan-scanning'))))
        throw new StepFailure('the scanning page never showed between the start and the summary');

    step = `the scan summary with ${planted} rows`;
    const rows = at('#scan-summary-result-table tr[db-id]');
    await until(`the summary does not list ${planted} detections`, async () => (await rows.count()) === planted,
                async () => `${await rows.count()} rows`);
    for (let row = 0; row < planted; ++row) {
        const path = (await rows.nth(row).locator('td').nth(2).textContent())?.trim() ?? '';
        if (!path.startsWith(folder + '/')) throw new StepFailure(`row ${row + 1} names ${path}, not a sample file`);
    }
    await snap('summary');

    step = 'quarantine for all';
    await act(() => at('#scan-summary-set-action-to-all').selectOption('9'));
    await snap('quarantine-for-all');

    step = 'the clean';
    await at('#scan-summary-clean').click();
    await shown('#scan-complete', 'the scan complete page');
    await until(`the complete page does not count ${planted} quarantined`,
                async () => (await text('#scan-complete-quarantined')) === String(planted),
                async () => `quarantined "${await text('#scan-complete-quarantined')}"`);
    await snap('scan-complete');

    step = 'the report details';
    await at('#scan-complete-view-report').click();
    await shown('#scan-report-details', 'the report details');
    await until(`the report details do not total ${planted}`,
                async () => (await text('#scan-report-details-total')) === String(planted),
                async () => `total "${await text('#scan-report-details-total')}"`);
    await snap('report-details');

    if (problems.length) throw new StepFailure(problems.join('; '));
    console.log(`scan road: ${planted} detections scanned, quarantined and reported; ${shot} screenshots in ${screenshots}`);
    await browser.close();
    process.exit(0);
} catch (error) {
    const line = error instanceof StepFailure ? error.message : error.message.split('\n')[0];
    console.error(`scan road: ${step}: ${masked(line)}`);
    for (const problem of [...problems, ...consoleErrors])
        console.error(`scan road: the page reported ${masked(problem)}`);
    await page.screenshot({ path: join(screenshots, 'failure.png'), fullPage: true }).catch(() => {});
    await browser.close().catch(() => {});
    process.exit(1);
}
