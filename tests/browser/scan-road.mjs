// Drives the desktop program's browser view through the scan road in Debian's chromium: the view's token kept
// from another server on loopback, the window minimized and restored, a light box still to come closed, action
// anchors pressed from the keyboard, typing followed without leaving the field, the scan section, the custom scan
// page, the sample folder added through the folder prompt, archives on and what reaches outside the folder off,
// the scan with its counters, its summary and the caption of its action for all, quarantine for all, the clean,
// the complete page, the report details, the report list with each report's result and the quarantine with its
// dates, each of the scan pages no wider than the window; then, with the tray's address file, the tray's threats-blocked pop-up in its own view;
// then, with a request folder, a file manager's scan: the test runs the file managers' scan handler on a new sample
// folder, and the view follows that scan through to its summary.
// A screenshot of each step goes to the screenshot folder.
//
//   node scan-road.mjs <address or address file> <sample folder> <screenshot folder> [<planted files>
//                      [<tray's address file> [<request folder>]]]
//
// With the tray's address file, the road's clean ends in the tray's own view: its threats-blocked pop-up counts the
// cleaned files. With the request folder, a file manager's scan follows.
//
// The first argument is the view's address (http://127.0.0.1:<port>/#token=...) or the file the desktop wrote it
// to; a file keeps the token off command lines other users can read. The token is never printed. Exit code 0 when
// every step did what it should, 1 with one line naming the step that failed, 2 for a wrong command line.

import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { StepFailure, actAndAwaitSnapshot, expectPageFitsWindow, expectShortWordsWhole, firstVisible, headerTexts, launchChromium, masked,
         readAddress, readWhileShown, recordWhileShown, recorded, requestOfTheTest, stepTimeout,
         until } from './view.mjs';

const usage = 'usage: node scan-road.mjs <address or address file> <sample folder> <screenshot folder> ' +
              '[<planted files> [<tray\'s address file> [<request folder>]]]';
const [target, folder, screenshots, plantedText = '3', trayTarget, requests] = process.argv.slice(2);
if (!target || !folder || !screenshots || !/^[1-9][0-9]?$/.test(plantedText)) {
    console.error(usage);
    process.exit(2);
}
const planted = Number(plantedText);

// Another local user's server on another loopback port, opened in the same browser profile as the view (typed, or
// reached through a redirect): nothing it receives, and nothing its page can read, holds the view's token, and its
// page's socket to the view is not answered.
async function otherServerGetsNoCredential(address) {
    const token = address.split('#token=')[1];
    const received = [];
    const server = createServer((request, response) => {
        received.push(JSON.stringify(request.headers) + ' ' + request.url);
        response.writeHead(200, { 'Content-Type': 'text/html' });
        response.end('<!DOCTYPE html><title>other</title>');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const other = await context.newPage();
    try {
        const port = server.address().port;
        await other.goto(`http://127.0.0.1:${port}/`);
        const seen = await other.evaluate(async (viewOrigin) => {
            const stored = JSON.stringify(sessionStorage) + JSON.stringify(localStorage) + document.cookie;
            const heard = await new Promise((resolve) => {
                const socket = new WebSocket(viewOrigin.replace('http://', 'ws://') + '/socket');
                const messages = [];
                socket.onopen = () => socket.send(JSON.stringify({ type: 'window', command: 'none' }));
                socket.onmessage = (event) => messages.push(String(event.data).slice(0, 40));
                socket.onclose = () => resolve(messages);
                socket.onerror = () => {};
                setTimeout(() => resolve(messages), 8000);
            });
            return { stored, heard };
        }, new URL(address).origin);
        if (received.length === 0) throw new StepFailure('the other server was never reached');
        for (const request of received)
            if (request.includes(token) || /"cookie"/i.test(request))
                throw new StepFailure('the other server received a cookie or the token of the view');
        if (seen.stored.includes(token)) throw new StepFailure('the other server\'s page can read the view\'s token');
        if (seen.heard.length) throw new StepFailure(`the other page's socket to the view heard ${seen.heard[0]}`);
    } finally {
        await other.close();
        server.close();
    }
}

let step = 'starting chromium';
let shot = 0;
const browser = await launchChromium()
    .catch((error) => {
        console.error(`scan road: ${step}: ${masked(error.message.split('\n')[0])}`);
        process.exit(1);
    });
// One browser profile for the view and for the other server's page of the token step.
const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
const page = await context.newPage();
page.setDefaultTimeout(stepTimeout);
// An uncaught error of the view's own script fails the road; console errors are only shown with a failure.
const problems = [];
const consoleErrors = [];
page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
});

const win = page.locator('#corvane-window');
const at = (selector) => win.locator(selector);
const text = async (selector) => (await at(selector).textContent())?.trim() ?? '';

async function snap(name, image) {
    shot += 1;
    const path = join(screenshots, `${String(shot).padStart(2, '0')}-${name}.png`);
    if (image) writeFileSync(path, image);
    else await page.screenshot({ path, fullPage: true });
}

const act = (action) => actAndAwaitSnapshot(page, action);

async function setBox(selector, wanted) {
    const box = at(selector);
    if ((await box.isChecked()) !== wanted) await act(() => box.click());
    await until(`${selector} is not ${wanted ? 'checked' : 'unchecked'}`, async () => (await box.isChecked()) === wanted);
}

// Moves the focus to the element as Tab would (it must be in the focus order) and presses the key on it.
async function pressFromTheKeyboard(selector, key) {
    const element = at(selector);
    await element.waitFor({ state: 'visible' });
    const order = await element.evaluate((node) => node.tabIndex);
    if (order < 0) throw new StepFailure(`${selector} is not in the focus order`);
    await element.focus();
    await element.press(key);
}

async function shown(selector, what) {
    step = what;
    await at(selector).waitFor({ state: 'visible' });
}

try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    const address = readAddress(target);
    const response = await page.goto(address);
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    const opened = new URL(page.url());
    if (opened.search !== '' || opened.hash !== '') throw new StepFailure('the view kept the token in the page address');
    await win.waitFor({ state: 'attached' });
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    await shown('#features-show-scan', 'the main window');
    // Until the desktop is connected to the service, a light box covers the pages.
    step = 'the main window without a light box';
    await until('the light box is still shown', async () => !(await at('#light-box').isVisible()),
                async () => `it shows: ${(await text('#light-box')).replace(/\s+/g, ' ').slice(0, 200)}`);
    await snap('main-window');

    step = 'the header shows the window title only';
    const header = await headerTexts(page);
    if (header.length !== 1 || header[0] !== (await page.locator('#corvane-title').textContent()).trim())
        throw new StepFailure(`the header shows ${JSON.stringify(header)}`);

    step = 'another server on loopback, opened by the same browser';
    await otherServerGetsNoCredential(address);

    step = 'minimize, then restore from the bar that stands for the window';
    await at('#application-minimize').click();
    await page.locator('#corvane-minimized').waitFor({ state: 'visible' });
    await snap('minimized');
    await page.locator('#corvane-restore').click();
    await shown('#features-show-scan', 'the main window restored');
    if (await page.locator('#corvane-minimized').isVisible()) throw new StepFailure('the minimized bar stayed');

    step = 'the PIN light box closes through the service';
    await at('#features-show-app').click();
    await shown('#app-management-insert-security-pin', 'the settings page with Set PIN');
    await at('#app-management-insert-security-pin').click();
    await shown('#pin-management-pin-first-time-cancel', 'the PIN light box with its Cancel');
    await snap('pin-light-box');
    await at('#pin-management-pin-first-time-cancel').click();
    await until('the light box is still shown', async () => !(await at('#light-box').isVisible()));

    step = 'the scan section';
    await at('#features-show-scan').click();
    await shown('#scan-computer', 'the scan computer page');
    step = 'each kind of scan says what it covers';
    for (const kind of ['quick', 'full', 'custom']) {
        const note = (await text(`#scan-computer-${kind}-kind .scan-computer-kind-note`)).trim();
        if (note.length < 20) throw new StepFailure(`the ${kind} scan's line reads "${note}"`);
    }
    await snap('scan-computer');
    await expectPageFitsWindow(page, 'the scan computer page');

    // Anchors without an address are actions: they take the focus, and Space or Enter presses them as a click does.
    step = 'an action anchor pressed with Space';
    await pressFromTheKeyboard('#scan-computer-show-manage-exclusions', ' ');
    await shown('#scan-computer-manage-exclusions-add-extension', 'the exclusions page');

    step = 'typing enables Add before the field is left';
    await at('#scan-computer-manage-exclusions-add-extension').click();
    await shown('#scan-add-exception-type-type', 'the add-extension light box');
    await at('#scan-add-exception-type-type').click();
    await page.keyboard.type('log');
    await until('Add is not enabled while typing', async () => await at('#scan-add-exception-type-add').isEnabled());
    await snap('typed-extension');
    await at('#scan-add-exception-type-close').click();
    await until('the add-extension light box is still shown', async () => !(await at('#light-box').isVisible()));
    step = 'an action anchor pressed with Enter';
    await pressFromTheKeyboard('#scan-computer-manage-exclusions-back', 'Enter');
    await shown('#scan-computer', 'the scan computer page again');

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
    // A short scan shows its scanning page briefly: the page itself notes that it appeared.
    await recordWhileShown(page, 'scanning', '#scan-scanning', () => true);
    await at('#scan-custom-start-scan').click();
    const first = await firstVisible({ scanning: at('#scan-scanning'), summary: at('#scan-summary') });
    // The scanning page is kept only when it was there before and after the capture: pages never come back.
    if (first === 'scanning') {
        const image = await page.screenshot({ fullPage: true });
        // The counters read in the same step that finds the page still there, so a scan that ends now leaves no read
        // waiting for a page that has gone.
        const counters = await readWhileShown(page, '#scan-scanning', (scanning) =>
            ['#scan-scanning-files-scanned', '#scan-scanning-threats-found'].map(
                (selector) => scanning.querySelector(selector)?.textContent.trim() ?? ''));
        if (counters) {
            await snap('scanning', image);
            step = 'the scanning page fits the window and shows its counters';
            if (!counters.every((counter) => /^[0-9]+$/.test(counter)))
                throw new StepFailure(`the counters read ${JSON.stringify(counters)}`);
            if (!(await expectPageFitsWindow(page, 'the scanning page', '#scan-scanning')))
                console.log('scan road: the scanning page passed before its width was measured');
        } else {
            console.log('scan road: the scanning page passed before its screenshot was taken');
        }
    }
    await shown('#scan-summary', 'the scan summary');
    if ((await recorded(page, 'scanning')).length === 0)
        throw new StepFailure('the scanning page never showed between the start and the summary');

    step = `the scan summary with ${planted} rows`;
    const rows = at('#scan-summary-result-table tr[db-id]');
    await until(`the summary does not list ${planted} detections`, async () => (await rows.count()) === planted,
                async () => `${await rows.count()} rows`);
    for (let row = 0; row < planted; ++row) {
        const path = (await rows.nth(row).locator('td').nth(2).textContent())?.trim() ?? '';
        if (!path.startsWith(folder + '/')) throw new StepFailure(`row ${row + 1} names ${path}, not a sample file`);
    }
    step = 'the summary says how many threats it found';
    const verdict = `${planted} threat${planted === 1 ? '' : 's'} found`;
    await until(`the summary does not say "${verdict}"`, async () => (await text('#scan-summary-verdict')) === verdict,
                async () => `it says "${await text('#scan-summary-verdict')}"`);
    await snap('summary');
    await expectPageFitsWindow(page, 'the scan summary');
    // In a narrow window the paths wrap anywhere, and the column heads, the threats' type, the window's title and its
    // buttons stay whole words.
    step = 'the summary in a narrow window';
    await page.setViewportSize({ width: 560, height: 900 });
    await expectPageFitsWindow(page, 'the scan summary in a narrow window');
    await expectShortWordsWhole(page, 'the scan summary in a narrow window',
                                '#scan-summary-result-table th, #scan-summary-result-table td:first-child, ' +
                                '#application-title, #application-header button');
    await snap('summary-narrow');
    await page.setViewportSize({ width: 1280, height: 900 });

    step = 'the action for all shows its caption as its first entry, which nobody can choose and no entry repeats';
    const forAll = await at('#scan-summary-set-action-to-all').evaluate((list) => ({
        shown: list.selectedIndex >= 0 ? list.options[list.selectedIndex].textContent.trim() : '',
        first: list.options[0].textContent.trim(),
        firstDisabled: list.options[0].disabled,
        caption: list.options[0].hasAttribute('data-caption-option'),
        entries: Array.from(list.options).map((option) => option.textContent.trim()),
    }));
    if (!forAll.caption || !forAll.firstDisabled || forAll.first !== 'Choose an action for all' || forAll.shown === '' ||
        new Set(forAll.entries).size !== forAll.entries.length)
        throw new StepFailure(`the list draws ${JSON.stringify(forAll)}`);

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
    await expectPageFitsWindow(page, 'the scan complete page');

    step = 'the report details';
    await at('#scan-complete-view-report').click();
    await shown('#scan-report-details', 'the report details');
    await until(`the report details do not total ${planted}`,
                async () => (await text('#scan-report-details-total')) === String(planted),
                async () => `total "${await text('#scan-report-details-total')}"`);
    await snap('report-details');
    await expectPageFitsWindow(page, 'the report details');

    step = 'the report list with the result of each report';
    await at('#scan-report-details-scanned-report-list').click();
    await shown('#scan-report-list', 'the report list');
    const results = at('#scan-report-list-table tr[id] td:nth-child(3)');
    await until(`no report of the list says "${verdict}"`, async () => {
        for (const result of await results.allTextContents()) if (result.trim() === verdict) return true;
        return false;
    }, async () => `results ${JSON.stringify(await results.allTextContents())}`);
    await snap('report-list');
    await expectPageFitsWindow(page, 'the report list');

    step = 'the quarantine with the date of each file';
    await at('#scan-report-list-scan-computer').click();
    await shown('#scan-computer', 'the scan computer page from the report list');
    await at('#scan-computer-show-quarantine').click();
    await shown('#scan-computer-quarantine', 'the quarantine');
    const quarantined = at('#scan-computer-quarantine-table tr[guid]');
    await until(`the quarantine does not list the ${planted} files with their dates`, async () => {
        const dates = await quarantined.locator('td:nth-child(3)').allTextContents();
        return dates.length >= planted && dates.every((date) => /[0-9]/.test(date));
    }, async () => `dates ${JSON.stringify(await quarantined.locator('td:nth-child(3)').allTextContents())}`);
    await snap('quarantine');
    await expectPageFitsWindow(page, 'the quarantine');

    if (trayTarget) {
        // The tray's view draws its front-most shown window: the pop-up the clean brought up.
        step = 'the tray\'s view with the threats-blocked pop-up';
        const tray = await context.newPage();
        tray.on('pageerror', (error) => problems.push(`tray script error: ${error.message}`));
        const answered = await tray.goto(readAddress(trayTarget));
        if (!answered || !answered.ok()) throw new StepFailure(`the tray's view answered ${answered ? answered.status() : 'nothing'}`);
        const count = tray.locator('#corvane-window #threats-blocked-threats-count');
        const wanted = `has blocked ${planted} threat${planted === 1 ? '' : 's'}.`;
        await until(`the tray's pop-up does not say "${wanted}"`,
                    async () => ((await count.textContent()) ?? '').trim() === wanted,
                    async () => `it says "${((await count.textContent().catch(() => '')) ?? '').trim()}"`);
        // It asks nothing of a user whose computer has just held threats.
        const asked = ((await tray.locator('#corvane-window').textContent()) ?? '').match(/Like us|Review us|Tell others/g);
        if (asked) throw new StepFailure(`the tray's pop-up asks "${asked.join('", "')}" after a clean of threats`);
        shot += 1;
        await tray.screenshot({ path: join(screenshots, `${String(shot).padStart(2, '0')}-tray-threats-blocked.png`), fullPage: true });
        await tray.close();
    }

    if (requests) {
        // The test answers with the folder it had the handler scan, once the handler asked for the scan.
        step = "a file manager's scan";
        const answer = await requestOfTheTest(requests, 'context-menu-scan');
        const selected = answer.slice('ok '.length);
        await shown('#scan-summary', "the summary of the file manager's scan");
        const found = at('#scan-summary-result-table tr[db-id]');
        await until(`the summary does not list the one detection in ${selected}`, async () => {
            if ((await found.count()) !== 1) return false;
            const path = (await found.first().locator('td').nth(2).textContent())?.trim() ?? '';
            return path.startsWith(selected + '/');
        }, async () => `${await found.count()} rows`);
        await snap('context-menu-scan-summary');
    }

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
