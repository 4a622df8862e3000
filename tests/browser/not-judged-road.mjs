// Drives the desktop program's browser view in Debian's chromium through a custom scan of a folder that holds the
// test file and a clean file larger than the engine scans in full: the summary lists one threat, with its action
// list, and apart from it one file the engine could not judge, with why and no action control, typed as no threat.
// The threat set to Disinfect (which the engine cannot do to the test file) and cleaned: the complete page counts
// it failed, its counts add up, and it asks for attention. A scan asked for on the home page while the threat waits
// is turned down with why and the way back to it; the threat quarantined: the complete page shows a job done, the
// report's counts and its list of files not judged. A screenshot of each step goes to the screenshot folder.
//
//   node not-judged-road.mjs <address file> <sample folder> <large file's name> <screenshot folder>
//
// The token of the view's address is never printed. Exit code 0 when every step did what it should, 1 with one
// line naming the step that failed, 2 for a wrong command line.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { StepFailure, actAndAwaitSnapshot, launchBrowser, masked, readAddress, stepTimeout, until } from './view.mjs';

const [target, folder, large, screenshots] = process.argv.slice(2);
if (!target || !folder || !large || !screenshots) {
    console.error('usage: node not-judged-road.mjs <address file> <sample folder> <large file\'s name> <screenshot folder>');
    process.exit(2);
}
let step = 'starting chromium';
let shot = 0;
const browser = await launchBrowser('not-judged road');
const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
page.setDefaultTimeout(stepTimeout);
const problems = [];
page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));

const win = page.locator('#corvane-window');
const at = (selector) => win.locator(selector);
const text = async (selector) => (await at(selector).first().textContent())?.trim() ?? '';
const act = (action) => actAndAwaitSnapshot(page, action);

async function snap(name) {
    shot += 1;
    const path = join(screenshots, `${String(shot).padStart(2, '0')}-${name}.png`);
    await page.screenshot({ path, fullPage: true });
    console.log(`not-judged road: screenshot ${path}`);
}
async function shown(selector, what) {
    step = what;
    await at(selector).waitFor({ state: 'visible' });
}
async function setBox(selector, wanted) {
    const box = at(selector);
    if ((await box.isChecked()) !== wanted) await act(() => box.click());
    await until(`${selector} is not ${wanted ? 'checked' : 'unchecked'}`, async () => (await box.isChecked()) === wanted);
}

try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    const response = await page.goto(readAddress(target));
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    await win.waitFor({ state: 'attached' });
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    await shown('#features-show-scan', 'the main window');
    step = 'the main window without a light box';
    await until('the light box is still shown', async () => !(await at('#light-box').isVisible()));

    step = 'the custom scan page';
    await at('#features-show-scan').click();
    await shown('#scan-computer-start-custom-scan', 'the scan computer page');
    await at('#scan-computer-start-custom-scan').click();
    await shown('#scan-custom', 'the custom scan page');

    step = 'adding the sample folder in the folder prompt';
    await at('#scan-custom-add').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'visible' });
    await page.locator('#corvane-dialog-path').fill(folder);
    await page.locator('#corvane-dialog-ok').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'hidden' });
    const firstPath = at('#scan-custom-path-table tr').nth(1).locator('td').first();
    await until(`the path table does not show ${folder}`, async () => (await firstPath.textContent())?.trim() === folder);
    for (const outside of ['#scan-custom-processes-option', '#scan-custom-registry-option',
                           '#scan-custom-cookies-option', '#scan-custom-rootkits-option', '#scan-custom-boot-sectors'])
        await setBox(outside, false);

    step = 'the scan';
    await at('#scan-custom-start-scan').click();
    await shown('#scan-summary', 'the scan summary');

    step = 'the summary with one threat and, apart, one file not judged';
    const threats = at('#scan-summary-result-table tr[db-id]');
    await until('the summary does not list one threat', async () => (await threats.count()) === 1,
                async () => `${await threats.count()} threat rows`);
    const threatCells = await threats.first().locator('td').allTextContents();
    if (!threatCells[2]?.trim().endsWith('/eicar.com')) throw new StepFailure(`the threat row names ${threatCells[2]}`);
    if ((await threats.first().locator('td').nth(3).getAttribute('state')) !== 'select')
        throw new StepFailure('the threat has no action list');
    await shown('#scan-summary-not-judged', 'the list of files not judged');
    const notJudged = at('#scan-summary-not-judged-table tr[db-id]');
    await until('the list does not hold one file', async () => (await notJudged.count()) === 1,
                async () => `${await notJudged.count()} rows`);
    const cells = (await notJudged.first().locator('td').allTextContents()).map((cell) => cell.trim());
    if (cells[0] !== join(folder, large)) throw new StepFailure(`the file not judged is "${cells[0]}"`);
    if (!/too large to scan fully/.test(cells[1])) throw new StepFailure(`its reason reads "${cells[1]}"`);
    if ((await at('#scan-summary-not-judged-table select').count()) !== 0)
        throw new StepFailure('the list of files not judged has an action control');
    if (/Virus/.test(await text('#scan-summary-not-judged-table')))
        throw new StepFailure('a file not judged is typed as a virus');
    if ((await at('#scan-summary-result-table').textContent()).includes(large))
        throw new StepFailure('the file not judged is among the threats');
    await snap('summary');

    step = 'the threat to be disinfected, which the engine cannot do to the test file';
    await act(() => threats.first().locator('select').selectOption('3'));
    await until('the row does not show Disinfect',
                async () => (await threats.first().locator('select').inputValue()) === '3');
    await at('#scan-summary-clean').click();
    await shown('#scan-complete', 'the scan complete page after the failed disinfection');
    const counts = async () => Object.fromEntries(await Promise.all(
        ['deleted', 'quarantined', 'disinfected', 'ignored', 'failed', 'not-judged', 'total'].map(
            async (name) => [name, Number(await text(`#scan-complete-${name}`))])));
    const addsUp = (c) => c.deleted + c.quarantined + c.disinfected + c.ignored + c.failed + c['not-judged'] === c.total;
    await until('the complete page does not count one failed and one not judged', async () => {
        const c = await counts();
        return c.failed === 1 && c['not-judged'] === 1 && c.total === 2 && addsUp(c);
    }, async () => JSON.stringify(await counts()));
    if ((await at('#scan-complete').getAttribute('state')) !== 'attention' ||
        (await text('#scan-complete-title')) !== 'Threats remain' || !(await at('#scan-complete-attention').isVisible()))
        throw new StepFailure('the complete page does not ask for attention while the threat is still there');
    await snap('scan-complete-threat-remains');

    step = 'a scan from the home page while the threat waits';
    await at('#features-show-home').click();
    await shown('#home-scan-now', 'the home page');
    await at('#home-scan-now').click();
    await shown('#message-box-text', 'the box that says why');
    await until('the box does not say why', async () => (await text('#message-box-text')) ===
                    'The scan was not started: the threats the last scan found wait to be cleaned',
                async () => `"${await text('#message-box-text')}"`);
    await snap('scan-turned-down');
    await at('#message-box-right').click();
    await shown('#scan-summary', 'the summary through the box\'s link');
    await until('the summary lost its threat', async () => (await threats.count()) === 1);

    step = 'the threat to quarantine, and the clean';
    await act(() => threats.first().locator('select').selectOption('9'));
    await until('the row does not show Quarantine',
                async () => (await threats.first().locator('select').inputValue()) === '9');
    await at('#scan-summary-clean').click();
    await shown('#scan-complete', 'the scan complete page');
    await until('the complete page does not count one quarantined and one not judged', async () => {
        const c = await counts();
        return c.quarantined === 1 && c['not-judged'] === 1 && c.total === 2 && c.failed === 0 && addsUp(c);
    }, async () => JSON.stringify(await counts()));
    if ((await at('#scan-complete').getAttribute('state')) !== 'done' || (await text('#scan-complete-title')) !== 'Scan complete')
        throw new StepFailure('the complete page asks for attention with no threat left');
    await snap('scan-complete');

    step = 'the report details';
    await at('#scan-complete-view-report').click();
    await shown('#scan-report-details-not-judged', 'the report\'s list of files not judged');
    await until('the report does not count one threat and one file not judged', async () =>
        (await text('#scan-report-details-threats')) === '1' &&
        (await text('#scan-report-details-not-judged-count')) === '1');
    // The table draws its rows when the page asks for them, after the counts are written: its row is read until
    // it is drawn, and a wrong status is told as it last read.
    const status = async () =>
        (await at('#scan-report-details-table tr').nth(1).locator('td').nth(2).textContent())?.trim();
    await until('the threat\'s status does not read Quarantined', async () => (await status()) === 'Quarantined',
                async () => `"${await status()}"`);
    await snap('report-details');

    if (problems.length) throw new StepFailure(problems.join('; '));
    console.log(`not-judged road: one threat quarantined, one file listed as not judged; ${shot} screenshots`);
    await browser.close();
    process.exit(0);
} catch (error) {
    const line = error instanceof StepFailure ? error.message : error.message.split('\n')[0];
    console.error(`not-judged road: ${step}: ${masked(line)}`);
    for (const problem of problems) console.error(`not-judged road: the page reported ${masked(problem)}`);
    await page.screenshot({ path: join(screenshots, 'failure.png'), fullPage: true }).catch(() => {});
    await browser.close().catch(() => {});
    process.exit(1);
}
