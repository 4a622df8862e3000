// Drives the desktop program's browser view through what a user does with the keyboard and long lists, in Debian's
// chromium: the settings page offers only the languages that have texts; a light box holds the focus while open
// (Tab and Shift+Tab go round its controls) and Escape closes it as its Cancel does; the PIN's digit boxes take
// digits only and move on to the next; then a custom scan of a folder of many detections, whose summary (fewer rows
// than detections) says how many there are, scrolls to its last detection with the wheel and with the keyboard, and
// the last detection's own action (Ignore) is what the clean does to it. A screenshot of each step goes to the
// screenshot folder.
//
//   node lists-road.mjs <address or address file> <sample folder> <screenshot folder> <detections> <request folder>
//
// The folder holds only detections. After the clean the road asks the test whether the file of the last row
// ("kept-<file name>") is the one left in place and every other one is gone. Exit code 0 when every step did what it
// should, 1 with one line naming the step that failed, 2 for a wrong command line.

import { mkdirSync } from 'node:fs';
import { basename, join } from 'node:path';
import { StepFailure, actAndAwaitSnapshot, launchBrowser, masked, readAddress, requestOfTheTest, stepTimeout,
         until } from './view.mjs';

const usage = 'usage: node lists-road.mjs <address or address file> <sample folder> <screenshot folder> <detections> ' +
              '<request folder>';
const [target, folder, screenshots, countText, requests] = process.argv.slice(2);
if (!target || !folder || !screenshots || !/^[1-9][0-9]?$/.test(countText ?? '') || !requests) {
    console.error(usage);
    process.exit(2);
}
const detections = Number(countText);

let step = 'starting chromium';
let shot = 0;
const browser = await launchBrowser('lists road');
const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
page.setDefaultTimeout(stepTimeout);
const problems = [];
page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));

const win = page.locator('#corvane-window');
const at = (selector) => win.locator(selector);
const act = (action) => actAndAwaitSnapshot(page, action);

async function snap(name) {
    shot += 1;
    await page.screenshot({ path: join(screenshots, `${String(shot).padStart(2, '0')}-${name}.png`), fullPage: true });
}

async function shown(selector, what) {
    step = what;
    await at(selector).waitFor({ state: 'visible' });
}

const lightBoxShown = () => at('#light-box').isVisible();
// The id of the focused element, and whether it sits in the light box.
const focused = () => page.evaluate(() => {
    const element = document.activeElement;
    const box = document.querySelector('#corvane-window #light-box');
    return { id: element ? element.id : '', inBox: Boolean(box && element && box.contains(element)) };
});

// The summary's window on its detections: the count the view draws under the table, and the rows' paths.
const summaryCount = async () => ((await at('.corvane-table-count').first().textContent()) ?? '').trim();
const summaryPaths = () => at('#scan-summary-result-table tr[db-id]').evaluateAll((rows) =>
    rows.map((row) => (row.children[2] ? row.children[2].textContent.trim() : '')));

try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    const response = await page.goto(readAddress(target));
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    await shown('#features-show-scan', 'the main window');
    step = 'the main window without a light box';
    await until('the light box is still shown', async () => !(await lightBoxShown()));

    step = 'the languages offered';
    await at('#features-show-app').click();
    await shown('#app-management-locale', 'the settings page');
    // What the list offers, as any browser's list pop-up (and a script) reads it: its options.
    const offered = await at('#app-management-locale').evaluate((list) =>
        Array.from(list.options).map((option) => option.textContent.trim()));
    if (offered.length !== 1 || offered[0] !== 'English')
        throw new StepFailure(`the list offers ${JSON.stringify(offered)}, where only English has texts`);
    await snap('languages');

    step = 'the PIN box takes the focus and its digit boxes move on';
    await at('#app-management-insert-security-pin').click();
    await shown('#pin-management-pin-first-time-pin-1', 'the PIN light box');
    await until('the focus is not in the light box', async () => (await focused()).inBox);
    await at('#pin-management-pin-first-time-pin-1').focus();
    await page.keyboard.type('x');
    if ((await at('#pin-management-pin-first-time-pin-1').inputValue()) !== '')
        throw new StepFailure('the first digit box took a letter');
    await page.keyboard.type('4');
    await until('the focus did not move on to the second digit box',
                async () => (await focused()).id === 'pin-management-pin-first-time-pin-2',
                async () => `focus on "${(await focused()).id}"`);
    await page.keyboard.type('2');
    await until('the focus did not move on to the third digit box',
                async () => (await focused()).id === 'pin-management-pin-first-time-pin-3');
    const digits = () => Promise.all([1, 2, 3].map((n) => at(`#pin-management-pin-first-time-pin-${n}`).inputValue()));
    await until('the digit boxes do not hold 4 and 2', async () => (await digits()).join('') === '42',
                async () => JSON.stringify(await digits()));
    await page.keyboard.press('Backspace');
    await until('Backspace in an empty box did not go back',
                async () => (await focused()).id === 'pin-management-pin-first-time-pin-2');
    await snap('pin-digits');
    step = 'Escape closes the PIN box as its Cancel does';
    await act(() => page.keyboard.press('Escape'));
    await until('the PIN light box is still shown', async () => !(await lightBoxShown()));

    step = 'the reset question holds the focus';
    await at('#app-management-reset-all').click();
    await shown('#reset-confirmation-close', 'the reset question');
    await until('the focus is not in the reset question', async () => (await focused()).inBox);
    const visited = new Set();
    for (let press = 0; press < 7; ++press) {
        await page.keyboard.press(press < 5 ? 'Tab' : 'Shift+Tab');
        const now = await focused();
        if (!now.inBox) throw new StepFailure(`Tab ${press + 1} took the focus out of the light box (to "${now.id}")`);
        visited.add(now.id);
    }
    if (!visited.has('reset-confirmation-reset') || !visited.has('reset-confirmation-close'))
        throw new StepFailure(`Tab went round ${JSON.stringify([...visited])} only`);
    await snap('reset-question-focus');
    step = 'Escape closes the reset question and resets nothing';
    await act(() => page.keyboard.press('Escape'));
    await until('the reset question is still shown', async () => !(await lightBoxShown()));
    await shown('#app-management-reset-all', 'the settings page after the question');

    step = 'the custom scan of the detections';
    await at('#features-show-scan').click();
    await shown('#scan-computer-start-custom-scan', 'the scan computer page');
    await at('#scan-computer-start-custom-scan').click();
    await shown('#scan-custom-add', 'the custom scan page');
    await at('#scan-custom-add').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'visible' });
    await page.locator('#corvane-dialog-path').fill(folder);
    await page.locator('#corvane-dialog-ok').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'hidden' });
    const firstPath = at('#scan-custom-path-table tr').nth(1).locator('td').first();
    await until(`the path table does not show ${folder}`, async () => (await firstPath.textContent())?.trim() === folder);
    await at('#scan-custom-start-scan').click();
    await shown('#scan-summary', 'the scan summary');

    step = 'the summary says how many detections it holds';
    const rows = await at('#scan-summary-result-table').evaluate((table) =>
        Array.from(table.querySelectorAll('tr')).filter((row) => row.querySelector('td')).length);
    if (rows >= detections) throw new StepFailure(`the summary has ${rows} rows for ${detections} detections`);
    await until(`the summary does not say "Rows 1–${rows} of ${detections}"`,
                async () => (await summaryCount()) === `Rows 1\u2013${rows} of ${detections}`,
                async () => `it says "${await summaryCount()}"`);
    if (!(await at('.corvane-table-scroll input[type="range"]').first().isVisible()))
        throw new StepFailure('the summary shows no scroll bar');
    const top = await summaryPaths();
    await snap('summary-top');

    const last = `Rows ${detections - rows + 1}\u2013${detections} of ${detections}`;
    step = 'the wheel scrolls the summary to its last row';
    await at('#scan-summary-result-table').hover();
    for (let notch = 0; notch < detections && (await summaryCount()) !== last; ++notch) {
        await page.mouse.wheel(0, 120);
        await page.waitForTimeout(150);
    }
    await until(`the wheel did not reach "${last}"`, async () => (await summaryCount()) === last,
                async () => `it says "${await summaryCount()}"`);
    const bottom = await summaryPaths();
    if (bottom.length !== rows || (rows * 2 <= detections && bottom.some((path) => top.includes(path))))
        throw new StepFailure(`the last rows show ${JSON.stringify(bottom)} after ${JSON.stringify(top)}`);
    await snap('summary-wheel-bottom');

    step = 'the keyboard scrolls the summary';
    await at('#scan-summary-result-table').focus();
    await page.keyboard.press('Home');
    await until('Home did not go back to the first row', async () => (await summaryCount()) === `Rows 1\u2013${rows} of ${detections}`,
                async () => `it says "${await summaryCount()}"`);
    await page.keyboard.press('PageDown');
    await until('Page Down did not move a page', async () => (await summaryCount()).startsWith(`Rows ${rows}\u2013`),
                async () => `it says "${await summaryCount()}"`);
    await page.keyboard.press('ArrowDown');
    await until('Arrow Down did not move a row', async () => (await summaryCount()).startsWith(`Rows ${rows + 1}\u2013`),
                async () => `it says "${await summaryCount()}"`);
    await page.keyboard.press('End');
    await until(`End did not reach "${last}"`, async () => (await summaryCount()) === last,
                async () => `it says "${await summaryCount()}"`);
    if (JSON.stringify(await summaryPaths()) !== JSON.stringify(bottom))
        throw new StepFailure('End shows other rows than the wheel did at the end');
    await snap('summary-keyboard-end');

    step = 'the last row\'s own action';
    const lastRow = at('#scan-summary-result-table tr[db-id]').last();
    const keptPath = (await lastRow.locator('td').nth(2).textContent()).trim();
    await act(() => lastRow.locator('select').selectOption('11'));
    await until('the last row does not show Ignore', async () => (await lastRow.locator('select').inputValue()) === '11');
    await snap('last-row-ignored');

    step = 'the clean';
    await at('#scan-summary-clean').click();
    await shown('#scan-complete', 'the scan complete page');
    await until(`the complete page does not count ${detections - 1} quarantined`,
                async () => ((await at('#scan-complete-quarantined').textContent()) ?? '').trim() === String(detections - 1),
                async () => `quarantined "${((await at('#scan-complete-quarantined').textContent()) ?? '').trim()}"`);
    await snap('scan-complete');
    step = 'the file of the last row is the one left';
    await requestOfTheTest(requests, `kept-${basename(keptPath)}`);

    if (problems.length) throw new StepFailure(problems.join('; '));
    console.log(`lists road: ${detections} detections scrolled through and cleaned; ${shot} screenshots in ${screenshots}`);
    await browser.close();
    process.exit(0);
} catch (error) {
    const line = error instanceof StepFailure ? error.message : error.message.split('\n')[0];
    console.error(`lists road: ${step}: ${masked(line)}`);
    for (const problem of problems) console.error(`lists road: the page reported ${masked(problem)}`);
    await page.screenshot({ path: join(screenshots, 'failure.png'), fullPage: true }).catch(() => {});
    await browser.close().catch(() => {});
    process.exit(1);
}
