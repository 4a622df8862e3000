// Drives the desktop program's browser view in Debian's chromium through what a user meets when the service's scan
// engine fails, against the real service. Two roads, each on a service start of its own:
//
//   engine     1. the engine's host killed (by the test) while a custom scan of many clean files runs: the scan page
//              says "Scan failed" with the engine's reason, never "No threats found", and counts the files the engine
//              failed on apart;
//              2. its definitions made unreadable and the host killed again, so it cannot be started again: the
//              dashboard's headline and the tray's tooltip (asked of the test) say the scan engine is not working, the
//              notification center lists it, a custom scan of the folder holding the test file says "Scan failed",
//              never "No threats found", and the test's own command-line scan of it exits non-zero;
//              3. the definitions back: the headline leaves the failure, and the next custom scan finds the test file;
//              4. the test counts what the service's log said of the failure (fewer than 20 lines).
//   full-disk  the service's data folder a small memory file system, where the engine extracts too: five custom
//              scans, Archives on, of archives of no threat whose members fill it; each scan's page and report count
//              no threat (none waits, none failed, the verdict no number of threats), and the report holds no row
//              without a path and either a threat or why it was not judged (asked of the test).
//
//   node engine-road.mjs <address file> <engine|full-disk> <request folder> <screenshot folder> <folder> [<folder>]
//
// The token of the view's address is never printed. Exit code 0 when every step did what it should, 1 with one line
// naming the step that failed, 2 for a wrong command line.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { StepFailure, actAndAwaitSnapshot, launchBrowser, masked, readAddress, requestOfTheTest, roadPage,
         until } from './view.mjs';

const roads = ['engine', 'full-disk'];
const [target, road, requests, screenshots, many, virus] = process.argv.slice(2);
if (!roads.includes(road) || !target || !requests || !screenshots || !many || (road === 'engine' && !virus)) {
    console.error(`usage: node engine-road.mjs <address file> <${roads.join('|')}> <request folder> ` +
                  '<screenshot folder> <folder> [<folder>]');
    process.exit(2);
}
let step = 'starting chromium';
let shot = 0;
const browser = await launchBrowser('engine road');
const { page, problems, at } = await roadPage(browser);
const act = (action) => actAndAwaitSnapshot(page, action);
const visible = (selector) => at(selector).isVisible();
const text = async (selector) => ((await at(selector).textContent()) ?? '').trim();

async function snap(name) {
    shot += 1;
    await page.screenshot({ path: join(screenshots, `${String(shot).padStart(2, '0')}-${name}.png`), fullPage: true });
}
async function shown(selector, what) {
    step = what;
    await at(selector).waitFor({ state: 'visible' });
}
async function textIs(selector, wanted, what) {
    step = what;
    await until(`${selector} does not read "${wanted}"`, async () => (await text(selector)) === wanted,
                async () => `it reads "${await text(selector)}"`);
}
async function says(selector, part, what) {
    step = what;
    await until(`${selector} does not say "${part}"`, async () => (await text(selector)).includes(part),
                async () => `it says "${await text(selector)}"`);
}
async function asked(request, wanted, timeout) {
    const answer = await requestOfTheTest(requests, request, timeout);
    if (!answer.startsWith(wanted)) throw new StepFailure(`the test answered "${answer}" to ${request}`);
    return answer;
}

// The custom scan page from the scan page's "Choose what to scan", with only the folder given in its list.
async function customScanOf(folder) {
    // What an earlier scan of the road left in the list goes first (the test empties it at the service).
    step = 'the custom list emptied';
    await asked('clear-custom', 'ok');
    await at('#features-show-scan').click();
    await shown('#scan-computer-start-custom-scan', 'the scan page');
    await at('#scan-computer-show-custom-scan').click();
    await shown('#scan-custom-add', 'the custom scan page from "Choose what to scan"');
    const rows = at('#scan-custom-path-table tr');
    step = `${folder} added to the custom list`;
    await at('#scan-custom-add').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'visible' });
    await page.locator('#corvane-dialog-path').fill(folder);
    await page.locator('#corvane-dialog-ok').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'hidden' });
    const firstPath = rows.nth(1).locator('td').first();
    await until(`the path table does not show ${folder}`, async () => (await firstPath.textContent())?.trim() === folder);
}

// The complete page of a scan that failed for the engine: "Scan failed" with the words given, never the green
// verdict nor "No threats found".
async function failedForTheEngine(reason, what) {
    await shown('#scan-complete', `the page ${what} ends on`);
    await textIs('#scan-complete-title', 'Scan failed', `the scan page says ${what} failed`);
    await says('#scan-complete-coverage', reason, `the scan page says why ${what} failed`);
    const verdict = await text('#scan-complete-verdict');
    if (verdict === 'No threats found') throw new StepFailure(`${what}: the verdict reads "${verdict}"`);
    if ((await at('#scan-complete-verdict').getAttribute('state')) === 'clean')
        throw new StepFailure(`${what}: the verdict is the green one`);
}

const failedHeadline = 'Your computer is not protected: the scan engine is not working';

async function dashboardHeadline() {
    await at('#features-show-home').click();
    await shown('#home-protection-headline', 'the dashboard');
    return text('#home-protection-headline');
}

async function hostKilledDuringAScan() {
    await customScanOf(many);
    await at('#scan-custom-start-scan').click();
    await shown('#scan-scanning', 'the scanning page');
    step = 'the test kills the engine\'s host while the scan runs';
    await asked('kill-host', 'ok');
    await failedForTheEngine('the scan engine\'s process ended', 'the scan whose engine ended');
    step = 'the files the engine failed on, counted apart';
    await until('the complete page does not count the files the engine failed on',
                async () => (await visible('#scan-complete-engine-failed-row')) &&
                            Number(await text('#scan-complete-engine-failed')) >= 1,
                async () => `it counts "${await text('#scan-complete-engine-failed')}"`);
    const engineFailed = Number(await text('#scan-complete-engine-failed'));
    const notJudged = Number(await text('#scan-complete-not-judged'));
    if (notJudged < engineFailed)
        throw new StepFailure(`${engineFailed} files the engine failed on, ${notJudged} files not judged`);
    await snap('scan-failed-host-killed');
}

async function engineThatCannotStart() {
    step = 'the test makes the definitions unreadable and kills the host again';
    await asked('break-definitions', 'ok', 60_000);
    step = 'the dashboard tells the failed engine';
    await until(`the headline does not read "${failedHeadline}"`, async () => (await dashboardHeadline()) === failedHeadline,
                async () => `it reads "${await text('#home-protection-headline')}"`);
    if ((await at('#home-protection-summary').getAttribute('state')) !== 'attention')
        throw new StepFailure('the dashboard\'s summary is not in its attention state');
    await snap('dashboard-engine-failed');
    step = 'the tray tells the failed engine';
    await asked('tray-tooltip', 'ok');

    step = 'the notification center lists the failed engine';
    await at('#features-show-notification-center').click();
    await shown('#notification-center-scan-engine-failed', 'the notification center\'s row of the failed engine');
    await snap('notification-center-engine-failed');

    await customScanOf(virus);
    await at('#scan-custom-start-scan').click();
    await failedForTheEngine('the scan engine could not be started again', 'the scan of the test file');
    await snap('scan-failed-engine-cannot-start');
    step = 'the command line\'s custom scan of the test file';
    await asked('console-scan', 'ok', 120_000);
}

async function engineBack() {
    step = 'the test brings the definitions back';
    await asked('restore-definitions', 'ok', 60_000);
    step = 'the dashboard leaves the failed engine';
    await until('the headline still tells the failed engine', async () => (await dashboardHeadline()) !== failedHeadline);
    await snap('dashboard-engine-back');
    await customScanOf(virus);
    await at('#scan-custom-start-scan').click();
    await shown('#scan-summary', 'the summary of the scan that found the test file');
    const rows = at('#scan-summary-result-table tr[db-id]');
    await until('the summary lists no detection', async () => (await rows.count()) === 1,
                async () => `it lists ${await rows.count()}`);
    await snap('test-file-found');
}

// Five scans that fill the data folder as they extract: none counts a threat where there is none.
async function fullDisk() {
    for (let run = 1; run <= 5; run += 1) {
        await customScanOf(many);
        step = `Archives on for scan ${run}`;
        const archives = at('#scan-custom-archives-option');
        if (!(await archives.isChecked())) await act(() => archives.click());
        await until('Archives is not on', async () => await archives.isChecked());
        await at('#scan-custom-start-scan').click();
        await shown('#scan-complete', `the page scan ${run} ends on`);
        step = `scan ${run} counts no threat`;
        await until(`scan ${run}'s page does not show its counts`, async () => await visible('#scan-complete-summary'));
        for (const count of ['waiting', 'failed', 'deleted', 'quarantined', 'disinfected', 'ignored'])
            if ((await text(`#scan-complete-${count}`)) !== '0')
                throw new StepFailure(`scan ${run}'s page counts ${await text(`#scan-complete-${count}`)} ${count}`);
        const verdict = await text('#scan-complete-verdict');
        if (/^\d+ threats? found/.test(verdict)) throw new StepFailure(`scan ${run}'s verdict reads "${verdict}"`);
        if (await visible('#scan-complete-attention')) throw new StepFailure(`scan ${run} asks for attention`);
        await snap(`full-disk-scan-${run}`);
        step = `scan ${run}'s report, row by row`;
        await asked('report-rows', 'ok');
    }
}

try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    const response = await page.goto(readAddress(target));
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    await shown('#features-show-scan', 'the main window');
    if (road === 'engine') {
        await hostKilledDuringAScan();
        await engineThatCannotStart();
        await engineBack();
        step = 'the test counts the log\'s lines of the failure';
        await asked('log-lines', 'ok');
    } else {
        await fullDisk();
    }
    if (problems.length) throw new StepFailure(problems.join('; '));
    console.log(`engine road, ${road}: done; ${shot} screenshots in ${screenshots}`);
    await browser.close();
    process.exit(0);
} catch (error) {
    const line = error instanceof StepFailure ? error.message : error.message.split('\n')[0];
    console.error(`engine road, ${road}: ${step}: ${masked(line)}`);
    for (const problem of problems) console.error(`engine road, ${road}: the page reported ${masked(problem)}`);
    await page.screenshot({ path: join(screenshots, 'failure.png'), fullPage: true }).catch(() => {});
    await browser.close().catch(() => {});
    process.exit(1);
}
