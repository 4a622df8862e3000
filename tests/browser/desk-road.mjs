// Drives the desktop program's browser view in Debian's chromium through what the scan pages tell of a schedule and
// of a clean that went partly wrong, against the real service. Two parts, each on a service of its own:
//
//   schedule  the automated scan switched on: "on" only beside the next scan's time; the schedule page refusing to
//             untick its only day (the box back, the service still holding the day) and an emptied start time (the
//             time back, the service still holding one); the maker's link opened in the browser, not on the host.
//   clean     a custom scan of two detections, the first set to Disinfect (which the engine cannot do to the test
//             file), the second to Quarantine; after the clean, the complete page says why the first is still there,
//             the summary the home page leads to lists the one
//             detection still there, whose file the test finds in place ("kept-<file name>") and the other's gone;
//             the quarantine shows its date whole.
//
//   pin       the desktop started for the tray's PIN request: the PIN prompt alone, without the main window's header
//             and feature list behind it.
//   lock-out  with a PIN set and the lock on, five wrong PINs typed for Change PIN: the prompt says the fifth PIN was
//             checked and wrong and how long entries are refused, that the right PIN typed during the lock-out was
//             not checked, and the seconds left count down.
//   archive   the custom scan's options in their cards, Archives left off as the options come; a custom scan of a
//             folder holding the zipped test file: the complete page and the report say the archive was not
//             opened and why, never "No threats found".
//   next-scan the automated scan on, the test setting it to run in a few seconds: the scan page names that moment;
//             once the scheduled scan has run, it names the next day's, without a reload.
//   pin-refusal  a desktop of a user who is no administrator and knows the administrator's PIN: its Change PIN
//             and Change e-mail are not offered (disabled, with who may) before any PIN is typed, and the test then
//             finds the administrator's PIN and address as they were ("pin-kept").
//
//   waiting   a custom scan of 25 copies of the test file: before any clean the report's details read 25 waiting
//             and none failed; after a Disinfect for all, which the engine cannot do to the test file, 25 failed.
//   full-start  the test fills the service's data folder (a memory file system of its own) once the custom scan's
//             path is set: the start is told with the disk-full reason in front, and no page reads "Scan complete".
//   full-on-the-way  a custom scan of thousands of copies of the test file, the data folder filled by the test once
//             the scanning page shows: the scan page says "Scan failed" with the reason, and so do the report list
//             and the details once the test has made room; the test's own command-line custom scan that fails so
//             exits non-zero with the reason.
//   clean-count  a clean of 12,000 threats (Quarantine for all), each object's clean made to take 2 to 4 ms more by
//             the test's engine stand-in ("pace"), so it lasts on any machine and slows as it goes: the cleaning page
//             counts what is done and left, and its estimates 10, 20 and 30 s in, shown rounded up to the half
//             minute, are each never less than the objects left at the pace of the last seconds (as the road counts
//             them); each is printed beside the time the clean then still took.
//   standing  a desktop of a user who is no administrator: the settings page's Change PIN, Change e-mail, Turn off
//             and Reset all settings are disabled with the line saying an administrator may, before any PIN is
//             asked.
//   turn      a desktop of a user who is no administrator, while root's custom scan holds the scanner (the test holds
//             its engine worker): nobody's quick scan from the home page is told it waits its turn, OK alone, with
//             root's scan still on the scan tab, saying it is root's, its Pause and Stop disabled with who may; once
//             the test has stopped root's scan, nobody's starts by itself and the desktop follows it to its own
//             complete page.
//   review-threats  root's custom scan of three copies of the test file left waiting; the test runs nobody's custom
//             scan from the command line ("nobodys-scan"): root's scan tab follows it to its complete page, which says
//             whose scan it was; then home's Review threats shows root's own three threats, Clean offered.
//
//   node desk-road.mjs <address file> <part> <request folder> <screenshot folder> [sample folder | PIN]
//
// The token of the view's address is never printed. Exit code 0 when every step did what it should, 1 with one line
// naming the step that failed, 2 for a wrong command line.

import { mkdirSync } from 'node:fs';
import { basename, join } from 'node:path';
import { StepFailure, actAndAwaitSnapshot, expectPageFitsWindow, launchBrowser, masked, readAddress, readWhileShown,
         requestOfTheTest, roadPage, until } from './view.mjs';

const [target, part, requests, screenshots, samples] = process.argv.slice(2);
const parts = ['schedule', 'clean', 'pin', 'lock-out', 'archive', 'next-scan', 'pin-refusal', 'waiting', 'full-start',
               'full-on-the-way', 'clean-count', 'standing', 'turn', 'review-threats'];
if (!parts.includes(part) || !target || !requests || !screenshots ||
    (['clean', 'lock-out', 'archive', 'pin-refusal', 'waiting', 'full-start', 'full-on-the-way', 'clean-count',
      'review-threats']
         .includes(part) && !samples)) {
    console.error(`usage: node desk-road.mjs <address file> <${parts.join('|')}> <request folder> ` +
                  '<screenshot folder> [sample folder | PIN]');
    process.exit(2);
}
let step = 'starting chromium';
let shot = 0;
const browser = await launchBrowser(`desk road, ${part}`);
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
// The message box's text once it shows, then closed with its one button.
async function told(wanted, what) {
    await shown('#message-box-text', what);
    await until(`the message does not read "${wanted}"`, async () => (await text('#message-box-text')) === wanted,
                async () => `it reads "${await text('#message-box-text')}"`);
    await snap(what.replace(/[^a-z0-9]+/gi, '-'));
    await act(() => at('#message-box-middle').click());
    await until('the message box is still shown', async () => !(await visible('#message-box-text')));
}
async function textIs(selector, wanted, what) {
    step = what;
    await until(`${selector} does not read "${wanted}"`, async () => (await text(selector)) === wanted,
                async () => `it reads "${await text(selector)}"`);
}
// No page shown reads "Scan complete" as its title.
async function noneComplete(what) {
    const titles = await page.locator('h1:visible').allTextContents();
    if (titles.map((title) => title.trim()).includes('Scan complete'))
        throw new StepFailure(`${what}: a page reads "Scan complete"`);
}

async function automatedFace() {
    const seen = [];
    for (const suffix of ['on', 'next', 'cannot-run', 'off', 'enabled', 'disabled'])
        if (await visible(`#scan-computer-automated-scan-${suffix}`)) seen.push(suffix);
    return seen.join(' ');
}

async function schedule() {
    await at('#features-show-scan').click();
    await shown('#scan-computer-automated-scan', 'the scan page');
    await until('the automated scan does not show as off', async () => (await automatedFace()) === 'off disabled',
                async () => `it shows "${await automatedFace()}"`);
    step = 'the automated scan switched on';
    await act(() => at('#scan-computer-automated-scan-disabled').click());
    await until('"on" does not show with the next scan', async () => (await automatedFace()) === 'on next enabled',
                async () => `it shows "${await automatedFace()}"`);
    const next = await text('#scan-computer-automated-scan-next-time');
    // The first-run schedule: weekly on Sunday, at 12:00.
    if (!/^Sunday \d{1,2} [A-Z][a-z]+ \d{4}, 12:00$/.test(next)) throw new StepFailure(`the next scan reads "${next}"`);
    await snap('scan-page-next-scan');

    await act(() => at('#scan-computer-edit-schedule').click());
    await shown('#scan-automated-week-day-1', 'the schedule page');
    await until('Sunday is not the one day ticked', async () => (await at('#scan-automated-week-days input:checked').count()) === 1 &&
                await at('#scan-automated-week-day-1').isChecked());
    await snap('schedule-page');
    step = 'the only day unticked';
    await act(() => at('#scan-automated-week-day-1').click());
    await told('At least one scan day should be selected!', 'the warning for the only day');
    await until('the Sunday box did not come back', async () => at('#scan-automated-week-day-1').isChecked());
    await snap('schedule-day-kept');
    step = 'the service keeps the day';
    const days = await requestOfTheTest(requests, 'week-days');
    if (days !== 'ok 1000000') throw new StepFailure(`the service holds the week days ${days}`);

    step = 'the start time emptied';
    const time = await at('#scan-automated-scan-time').inputValue();
    await act(() => at('#scan-automated-scan-time').fill(''));
    await told('Choose a start time: without one the automated scan never runs.', 'the warning for no start time');
    await until('the start time did not come back', async () => (await at('#scan-automated-scan-time').inputValue()) === time,
                async () => `it reads "${await at('#scan-automated-scan-time').inputValue()}"`);
    step = 'the service keeps its start time';
    const kept = await requestOfTheTest(requests, 'scan-time');
    if (kept === 'ok ' || kept === 'ok') throw new StepFailure('the service holds no start time');

    step = 'back to the scan page';
    await act(() => at('#scan-automated-back').click());
    await until('"on" does not show with the next scan', async () => (await automatedFace()) === 'on next enabled',
                async () => `it shows "${await automatedFace()}"`);
    step = 'the automated scan switched off again';
    await act(() => at('#scan-computer-automated-scan-enabled').click());
    await until('the automated scan does not show as off', async () => (await automatedFace()) === 'off disabled',
                async () => `it shows "${await automatedFace()}"`);

    step = 'the maker\'s link opens in the browser';
    // The maker's site does not answer here: what counts is that the browser asks for it, in a tab of its own, and
    // that the page shows the address.
    const asked = page.context().waitForEvent('request', { predicate: (request) => /tallomir/.test(request.url()),
                                                           timeout: 15_000 });
    await at('#application-tallomir').click();
    const address = (await asked).url();
    if (!/^https?:\/\/[^/]*tallomir/.test(address)) throw new StepFailure(`the browser asked for ${masked(address)}`);
    const shownAddress = page.locator('#corvane-open-address-link');
    await until('the page does not show the address it opened', async () => (await shownAddress.isVisible()) &&
                (await shownAddress.getAttribute('href')) === address);
    await snap('maker-address');
    for (const other of page.context().pages()) if (other !== page) await other.close();
}

// The custom scan page from the scan page's "Choose what to scan", and a folder added through the dialog.
async function customScanOf(folder) {
    await at('#features-show-scan').click();
    await shown('#scan-computer-start-custom-scan', 'the scan page');
    await at('#scan-computer-show-custom-scan').click();
    await shown('#scan-custom-add', 'the custom scan page from "Choose what to scan"');
    await at('#scan-custom-add').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'visible' });
    await page.locator('#corvane-dialog-path').fill(folder);
    await page.locator('#corvane-dialog-ok').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'hidden' });
    const firstPath = at('#scan-custom-path-table tr').nth(1).locator('td').first();
    await until(`the path table does not show ${folder}`, async () => (await firstPath.textContent())?.trim() === folder);
}

async function archive() {
    await customScanOf(samples);
    step = 'the options in their cards, each saying what it does';
    const cards = at('#scan-custom-options .scan-custom-option:visible');
    await until('the custom scan does not show seven option cards', async () => (await cards.count()) === 7,
                async () => `${await cards.count()} cards`);
    for (let card = 0; card < 7; card += 1)
        if (((await cards.nth(card).locator('p').textContent()) ?? '').trim() === '')
            throw new StepFailure(`card ${card + 1} says nothing of what its option does`);
    if (await at('#scan-custom-archives-option').isChecked()) throw new StepFailure('Archives is on as the options come');
    await snap('custom-options-cards');
    await expectPageFitsWindow(page, 'the custom scan page');

    step = 'the custom scan with Archives off';
    await at('#scan-custom-start-scan').click();
    await shown('#scan-complete', 'the scan complete page');
    const note = '1 archive was not opened: Archives is off in the scan options';
    await until(`the complete page does not say "${note}"`,
                async () => (await text('#scan-complete-archives-not-opened')) === note,
                async () => `it says "${await text('#scan-complete-archives-not-opened')}"`);
    const verdict = await text('#scan-complete-verdict');
    if (verdict !== 'No threats in what was scanned') throw new StepFailure(`the verdict reads "${verdict}"`);
    if ((await at('#scan-complete-verdict').getAttribute('state')) === 'clean')
        throw new StepFailure('the verdict is the green one');
    await snap('complete-archive-not-opened');

    step = 'the report says it too';
    await at('#scan-complete-view-report').click();
    await shown('#scan-report-details', 'the report details');
    await until(`the report does not say "${note}"`,
                async () => (await text('#scan-report-details-archives-not-opened')) === note,
                async () => `it says "${await text('#scan-report-details-archives-not-opened')}"`);
    const reported = await text('#scan-report-details-verdict');
    if (reported !== 'No threats in what was scanned') throw new StepFailure(`the report's verdict reads "${reported}"`);
    await snap('report-archive-not-opened');
}

// "Next scan" as the scan page names it: "<weekday> <day> <month> <year>, <hh:mm>".
const nextScanPattern = (day, time) => new RegExp(`^[A-Z][a-z]+ ${day} [A-Z][a-z]+ \\d{4}, ${time}$`);
async function nextScanReads(pattern, what) {
    await until(`the next scan does not read ${what}`,
                async () => pattern.test(await text('#scan-computer-automated-scan-next-time')),
                async () => `it reads "${await text('#scan-computer-automated-scan-next-time')}"`);
}

async function nextScan() {
    await at('#features-show-scan').click();
    await shown('#scan-computer-automated-scan', 'the scan page');
    step = 'the test schedules a scan in a few seconds';
    const answer = await requestOfTheTest(requests, 'schedule-soon');
    const [, time, today, tomorrow] = /^ok (\d\d:\d\d) (\d+) (\d+)$/.exec(answer) ?? [];
    if (!time) throw new StepFailure(`the test answered "${answer}"`);
    await until('"on" does not show with the next scan', async () => (await automatedFace()) === 'on next enabled',
                async () => `it shows "${await automatedFace()}"`);
    step = 'the scan page names the moment set';
    await nextScanReads(nextScanPattern(today, time), `day ${today} at ${time}`);
    await snap('next-scan-soon');

    step = 'the scheduled scan runs';
    await shown('#scan-complete', 'the complete page of the scheduled scan');
    await snap('scheduled-scan-complete');
    step = 'the scan page names the next day\'s scan';
    await at('#scan-complete-scan-computer').click();
    await shown('#scan-computer-automated-scan', 'the scan page again');
    await nextScanReads(nextScanPattern(tomorrow, time), `day ${tomorrow} at ${time}`);
    await snap('next-scan-moved-on');
    step = 'the automated scan switched off again';
    await act(() => at('#scan-computer-automated-scan-enabled').click());
    await until('the automated scan does not show as off', async () => (await automatedFace()) === 'off disabled',
                async () => `it shows "${await automatedFace()}"`);
}

async function clean() {
    await customScanOf(samples);
    await at('#scan-custom-start-scan').click();
    await shown('#scan-summary', 'the scan summary');
    const rows = at('#scan-summary-result-table tr[db-id]');
    await until('the summary does not list the two detections', async () => (await rows.count()) === 2,
                async () => `it lists ${await rows.count()}`);
    step = 'Disinfect for the first, Quarantine for the second';
    await act(() => rows.nth(0).locator('select').selectOption('3'));
    await until('the first row does not show Disinfect', async () => (await rows.nth(0).locator('select').inputValue()) === '3');
    await act(() => rows.nth(1).locator('select').selectOption('9'));
    await until('the second row does not show Quarantine', async () => (await rows.nth(1).locator('select').inputValue()) === '9');
    const failing = (await rows.nth(0).locator('td').nth(2).textContent()).trim();
    await snap('summary-before-clean');

    step = 'the clean';
    await at('#scan-summary-clean').click();
    await shown('#scan-complete', 'the scan complete page');
    await until('the complete page does not count one failed and one quarantined',
                async () => (await text('#scan-complete-failed')) === '1' && (await text('#scan-complete-quarantined')) === '1',
                async () => `failed "${await text('#scan-complete-failed')}", quarantined "${await text('#scan-complete-quarantined')}"`);
    step = 'the complete page says why the disinfection failed';
    const why = `${failing}: The engine could not disinfect this file: choose Quarantine or Delete`;
    await until(`the complete page does not say "${why}"`, async () => (await text('#scan-complete-failures-list')) === why,
                async () => `it says "${await text('#scan-complete-failures-list')}"`);
    await snap('scan-complete');

    step = 'the home page leads to what still waits';
    await at('#features-show-home').click();
    await shown('#home-protection-fix', 'the home page\'s fix');
    await at('#home-protection-fix').click();
    await shown('#scan-summary', 'the summary after the clean');
    await until('the summary does not list one detection', async () => (await rows.count()) === 1,
                async () => `it lists ${await rows.count()}`);
    const left = (await rows.nth(0).locator('td').nth(2).textContent()).trim();
    if (left !== failing) throw new StepFailure(`the summary lists ${left}, not ${failing} whose disinfection failed`);
    await snap('summary-after-clean');
    step = 'the file of the row left is the one on the disk';
    await requestOfTheTest(requests, `kept-${basename(left)}`);

    step = 'the quarantine shows its date whole';
    await at('#scan-summary-back').click();
    await shown('#scan-computer-show-quarantine', 'the scan page');
    await at('#scan-computer-show-quarantine').click();
    const date = at('#scan-computer-quarantine-table tr').nth(1).locator('td').nth(2);
    await until('the quarantine lists no date', async () => ((await date.textContent()) ?? '').trim() !== '');
    const cut = await date.evaluate((cell) => cell.scrollWidth > cell.clientWidth + 1);
    if (cut) throw new StepFailure(`the date "${(await date.textContent()).trim()}" is cut off`);
    await snap('quarantine');
}

// The details of the newest report whose row in the report list holds `rowText`, from the scan page.
async function detailsOf(rowText) {
    await shown('#scan-computer-show-report-list', 'the scan page');
    await at('#scan-computer-show-report-list').click();
    await shown('#scan-report-list', 'the report list');
    const row = at('#scan-report-list-table tr[id]').filter({ hasText: rowText }).first();
    step = `the report list's row "${rowText}"`;
    await row.waitFor({ state: 'visible' });
    await act(() => row.locator('button').click());
    await shown('#scan-report-details', 'the report details');
}

async function waiting() {
    await customScanOf(samples);
    await at('#scan-custom-start-scan').click();
    await shown('#scan-summary', 'the scan summary');
    const rows = at('#scan-summary-result-table tr[db-id]');
    await until('the summary lists no detection', async () => (await rows.count()) > 0);
    await snap('summary');
    step = 'the details before any clean';
    await at('#scan-summary-back').click();
    await detailsOf('25 threats found');
    await textIs('#scan-report-details-threats', '25', 'the threats counted');
    await textIs('#scan-report-details-waiting', '25', 'the threats waiting before any clean');
    await textIs('#scan-report-details-failed', '0', 'no threat failed before any clean');
    await snap('details-before-clean');

    step = 'Disinfect for all';
    await at('#features-show-home').click();
    await shown('#home-protection-fix', 'the home page\'s fix');
    await at('#home-protection-fix').click();
    await shown('#scan-summary', 'the summary');
    await act(() => at('#scan-summary-set-action-to-all').selectOption('3'));
    await at('#scan-summary-clean').click();
    await shown('#scan-complete', 'the scan complete page');
    await textIs('#scan-complete-failed', '25', 'the failed Disinfect counted as failed');
    await textIs('#scan-complete-waiting', '0', 'none waiting once the clean ran');
    await snap('complete-after-disinfect');
    step = 'the details after the clean';
    await act(() => at('#scan-complete-view-report').click());
    await shown('#scan-report-details', 'the report details');
    await textIs('#scan-report-details-failed', '25', 'the details count the failed Disinfect');
    await textIs('#scan-report-details-waiting', '0', 'the details count none waiting');
    await snap('details-after-disinfect');
}

async function fullStart() {
    await customScanOf(samples);
    step = 'the test fills the data folder';
    await requestOfTheTest(requests, 'fill');
    await at('#scan-custom-start-scan').click();
    await shown('#message-box-text', 'the box of the scan not started');
    await until('the box does not say the data disk is full',
                async () => (await text('#message-box-text')).includes('the service\'s data disk is full'),
                async () => `it says "${await text('#message-box-text')}"`);
    await noneComplete('with the box');
    await snap('not-started');
    await act(() => at('#message-box-middle').click());
    await until('the message box is still shown', async () => !(await visible('#message-box-text')));
    await noneComplete('after OK');
    await snap('after-ok');
    step = 'the test makes room again';
    await requestOfTheTest(requests, 'free');
}

// The counts of a scan that failed on its way, on one page (the ids of its cells by count): every threat it found
// waits, since no clean ran, none was acted on or failed, none is not judged, the total is the threats found, and
// the files scanned are some of the folder's 3,000 and no fewer than the threats. Its files scanned and threats.
async function countsOfAFailedScan(where, ids) {
    step = `${where}: the failed scan's counts`;
    const read = async (name) => Number((await text(ids[name])).replace(/\D/g, ''));
    const scanned = await read('scanned');
    const total = await read('total');
    const waiting = await read('waiting');
    await snap(`${where.replace(/[^a-z0-9]+/gi, '-')}-counts`);
    if (!(scanned > 0 && scanned < 3000))
        throw new StepFailure(`${where} counts ${scanned} files scanned of the 3000 of a scan that failed on its way`);
    if (!(total > 0 && total <= scanned))
        throw new StepFailure(`${where} counts ${total} in all of ${scanned} files scanned`);
    if (waiting !== total)
        throw new StepFailure(`${where} counts ${waiting} waiting of ${total}: no clean ran, so every threat waits`);
    for (const name of ['failed', 'deleted', 'quarantined', 'disinfected', 'ignored', 'notJudged']) {
        const count = await read(name);
        if (count !== 0) throw new StepFailure(`${where} counts ${count} ${name}, where no clean ran over test files`);
    }
    if (ids.threats && (await read('threats')) !== total)
        throw new StepFailure(`${where} counts ${await read('threats')} threats and ${total} in all`);
    return { scanned, total };
}

async function fullOnTheWay() {
    await customScanOf(samples);
    await at('#scan-custom-start-scan').click();
    await shown('#scan-scanning', 'the scanning page');
    // Filled once the scan has recorded a threat (the test's engine takes long enough a file for that).
    await until('the scanning page counts no threat found',
                async () => Number((await text('#scan-scanning-threats-found')).replace(/\D/g, '')) > 0,
                async () => `it counts "${await text('#scan-scanning-threats-found')}"`, 60_000);
    step = 'the test fills the data folder while the scan runs';
    await requestOfTheTest(requests, 'fill');
    await shown('#scan-complete', 'the page the failed scan ends on');
    await textIs('#scan-complete-title', 'Scan failed', 'the scan page says the scan failed');
    await until('the scan page does not say the data disk is full',
                async () => (await text('#scan-complete-coverage')).includes('the service\'s data disk is full'),
                async () => `it says "${await text('#scan-complete-coverage')}"`, 90_000);
    await snap('scan-failed');
    const page = await countsOfAFailedScan('the scan page', {
        scanned: '#scan-complete-files-scanned', total: '#scan-complete-total', waiting: '#scan-complete-waiting',
        failed: '#scan-complete-failed', deleted: '#scan-complete-deleted', quarantined: '#scan-complete-quarantined',
        disinfected: '#scan-complete-disinfected', ignored: '#scan-complete-ignored',
        notJudged: '#scan-complete-not-judged' });
    step = 'the scan page\'s verdict names the threats it counts';
    const verdict = /^(\d[\d,]*) threats? found$/.exec(await text('#scan-complete-verdict'));
    if (!verdict || Number(verdict[1].replace(/\D/g, '')) !== page.total)
        throw new StepFailure(`the verdict reads "${await text('#scan-complete-verdict')}" of ${page.total} threats`);
    step = 'the test makes room again';
    await requestOfTheTest(requests, 'free');
    await at('#scan-complete-scan-computer').click();
    await detailsOf('Scan failed');
    const listed = at('#scan-report-list-table tr[id]').filter({ hasText: 'Scan failed' }).first();
    await until('the details do not say the data disk is full',
                async () => (await text('#scan-report-details-coverage')).includes('the service\'s data disk is full'),
                async () => `they say "${await text('#scan-report-details-coverage')}"`);
    await snap('details');
    const details = await countsOfAFailedScan('the details', {
        scanned: '#scan-report-details-files-scanned', total: '#scan-report-details-total',
        threats: '#scan-report-details-threats', waiting: '#scan-report-details-waiting',
        failed: '#scan-report-details-failed', deleted: '#scan-report-details-deleted',
        quarantined: '#scan-report-details-quarantined', disinfected: '#scan-report-disinfected',
        ignored: '#scan-report-details-ignored', notJudged: '#scan-report-details-not-judged-count' });
    if (details.scanned !== page.scanned || details.total !== page.total)
        throw new StepFailure(`the details count ${details.scanned} scanned and ${details.total} in all, the scan page ` +
                              `${page.scanned} and ${page.total}`);
    step = 'the details list each threat with its path and its name';
    const rows = await at('#scan-report-details-table tr').evaluateAll((all) => all.slice(1)
        .map((row) => [...row.querySelectorAll('td')].map((cell) => (cell.textContent ?? '').trim()))
        .filter((cells) => cells.some((cell) => cell !== '')));
    if (rows.length !== Math.min(10, page.total))
        throw new StepFailure(`the details' first page lists ${rows.length} rows of ${page.total} threats`);
    const partial = rows.find(([path, threat]) => !path.startsWith('/') || threat === '');
    if (partial) throw new StepFailure(`the details list a row without its path or threat: "${partial.join(' | ')}"`);
    step = 'the report list';
    await at('#scan-report-details-scanned-report-list').click();
    await shown('#scan-report-list', 'the report list');
    await until('the report list\'s row does not say the data disk is full',
                async () => ((await listed.textContent()) ?? '').includes('the service\'s data disk is full'),
                async () => `it says "${(await listed.textContent()) ?? ''}"`);
    await snap('report-list');
    step = 'the report list\'s row counts what the scan page counts';
    const row = ((await listed.textContent()) ?? '').replace(/\s+/g, ' ');
    const scannedThere = /\((\d[\d,]*) files? scanned\)/.exec(row);
    const foundThere = /(\d[\d,]*) threats? found/.exec(row);
    if (!scannedThere || Number(scannedThere[1].replace(/\D/g, '')) !== page.scanned || !foundThere ||
        Number(foundThere[1].replace(/\D/g, '')) !== page.total)
        throw new StepFailure(`the report list's row reads "${row}", where the scan page counts ${page.scanned} ` +
                              `files scanned and ${page.total} threats`);
    step = 'the command line\'s custom scan that fails on its way';
    await requestOfTheTest(requests, 'console-scan', 120_000);
}

// "HH:MM:SS" of a whole number of seconds, as the page writes a time.
function clock(seconds) {
    const two = (n) => String(n).padStart(2, '0');
    return `${two(Math.floor(seconds / 3600))}:${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;
}

async function cleanCount() {
    const total = 12000;
    await customScanOf(samples);
    await at('#scan-custom-start-scan').click();
    step = 'the scan summary';
    await at('#scan-summary').waitFor({ state: 'visible', timeout: 150_000 });
    await textIs('#scan-summary-verdict', `${total} threats found`, 'the summary counts the threats');
    await act(() => at('#scan-summary-set-action-to-all').selectOption('9'));
    // From now on each object's clean takes the engine stand-in 2 ms more at first and 4 ms more at the end: the
    // clean lasts more than 36 s on any machine, and its pace falls as it goes.
    await requestOfTheTest(requests, 'pace');
    step = 'the clean';
    const started = Date.now();
    await at('#scan-summary-clean').click();
    await shown('#scan-cleaning', 'the cleaning page');
    await until('the cleaning page counts nothing done and left',
                async () => new RegExp(`^\\d+ of ${total} done, \\d+ left$`).test(await text('#scan-cleaning-count')),
                async () => `it reads "${await text('#scan-cleaning-count')}"`);
    await snap('cleaning-first-seconds');
    // The count twice a second, with what the page promises 10 s, 20 s and 30 s in, each read with the count in one
    // step while the clean runs.
    const counts = [];
    const estimates = [];
    for (const checkpoint of [10, 20, 30]) {
        step = `the estimate ${checkpoint} s in`;
        for (;;) {
            const seen = await readWhileShown(page, '#scan-cleaning', (cleaning) => {
                const estimate = cleaning.querySelector('#scan-cleaning-estimated');
                return { seconds: Number(estimate.getAttribute('seconds')), words: estimate.textContent.trim(),
                         count: cleaning.querySelector('#scan-cleaning-count').textContent.trim() };
            });
            if (!seen) throw new StepFailure(`the clean ended within ${checkpoint} s: nothing to estimate`);
            const now = Date.now();
            const done = Number(/^(\d+) of/.exec(seen.count)?.[1] ?? NaN);
            counts.push({ at: now, done });
            if (now - started < checkpoint * 1000) {
                await new Promise((resolve) => setTimeout(resolve, 500));
                continue;
            }
            // Shown rounded up to the half minute, never below what the clean measured.
            const wanted = seen.seconds < 60 ? 'Less than a minute' : clock(Math.ceil(seen.seconds / 30) * 30);
            if (seen.words !== wanted) throw new StepFailure(`${seen.seconds} s read "${seen.words}", not "${wanted}"`);
            // Never less than the objects left at the pace of the last seconds (the clean's window: 10 s, or half the
            // run before it is 20 s long), as the road counted them.
            const window = Math.min(10, checkpoint / 2) * 1000;
            const from = counts.find((count) => count.at >= now - window);
            const pace = (now - from.at) / 1000 / (done - from.done);
            const left = total - done;
            console.log(`desk road, clean-count: at ${checkpoint} s "${seen.count}", estimated ${seen.seconds} s ` +
                        `("${seen.words}"), ${(pace * left).toFixed(1)} s at the pace of the last ` +
                        `${window / 1000} s`);
            if (seen.seconds < 0.85 * pace * left)
                throw new StepFailure(`with "${seen.count}" the estimate was ${seen.seconds} s, less than the ` +
                                      `${(pace * left).toFixed(1)} s the pace of the last ${window / 1000} s gives`);
            estimates.push({ seconds: seen.seconds, at: now, count: seen.count });
            if (checkpoint === 10) await snap('cleaning-10-s');
            break;
        }
    }
    step = 'the clean to its end';
    await at('#scan-complete').waitFor({ state: 'visible', timeout: 180_000 });
    const ended = Date.now();
    await snap('complete');
    await textIs('#scan-complete-quarantined', String(total), 'the complete page counts every threat quarantined');
    // Each estimate beside the time the clean then still took, printed: how close an estimate comes depends on the
    // machine's pace after it was shown, which a loaded machine can halve and bring back within seconds, and a road
    // that held the estimate to it failed there. The estimate is held to the time that remains on the module's own
    // clock, moved by its tests (CleanEstimateTest, CleanerRunTest); the road holds what the page must show whatever
    // the load: the words rounded up, and never less than the pace of the last seconds.
    for (const { seconds, at: when, count } of estimates) {
        const took = (ended - when) / 1000;
        console.log(`desk road, clean-count: with "${count}" it took ${took.toFixed(1)} s more, ${seconds} s estimated`);
    }
}

async function standing() {
    await at('#features-show-app').click();
    await shown('#app-management', 'the settings page');
    const line = 'Only an administrator of this computer can change this.';
    await textIs('#app-management-pin-administrator-only', line, 'the line by the PIN lock');
    await textIs('#app-management-reset-administrator-only', line, 'the line by the reset');
    for (const [selector, what] of [['#app-management-change-security-pin', 'Change PIN'],
                                    ['#app-management-change-email', 'Change e-mail'],
                                    ['#app-management-enabled-security-pin', 'Turn off'],
                                    ['#app-management-reset-all', 'Reset all settings']]) {
        step = `${what} disabled`;
        const shownNow = await visible(selector);
        if (shownNow && !(await at(selector).isDisabled())) throw new StepFailure(`${what} is offered`);
    }
    await snap('settings');
    step = 'nobody\'s tray offers no Stop service';
    await requestOfTheTest(requests, 'nobody-tray', 60_000);
}

// How long the test may take to stop root's scan and see its report listed, as its answer waits (60 s), and more.
const rootScanEnds = 90_000;
// A quick scan runs 50 s at the most; its start and its report take some more.
const quickScanBound = 90_000;

// The type the scanning or the complete page shows, whichever shows.
async function scanPageType() {
    for (const page of ['scanning', 'complete'])
        if (await visible(`#scan-${page}-type`)) return `${page} ${await text(`#scan-${page}-type`)}`;
    return 'no scan page';
}

async function turn() {
    // The scan tab shows root's scan: the home page's Scan now is what nobody has.
    await at('#features-show-home').click();
    await shown('#home-scan-now', 'the home page');
    step = 'nobody\'s quick scan while root\'s holds the scanner';
    await until('Scan now is not enabled', async () => at('#home-scan-now').isEnabled());
    await at('#home-scan-now').click();
    await shown('#message-box-text', 'the box of the scan that waits its turn');
    await textIs('#message-box-title', 'The scan waits its turn', 'the box\'s title');
    await textIs('#message-box-text',
                 'Another scan has the scanner: yours waits its turn and starts by itself when it comes.',
                 'the box\'s words');
    step = 'the box offers OK alone';
    for (const side of ['left', 'right'])
        if (await visible(`#message-box-${side}`)) throw new StepFailure(`the box shows its ${side} button`);
    const ok = await text('#message-box-middle');
    if (ok !== 'OK') throw new StepFailure(`the box's one button reads "${ok}"`);
    await noneComplete('with the box');
    await snap('waits-its-turn');
    await act(() => at('#message-box-middle').click());
    await until('the message box is still shown', async () => !(await visible('#message-box-text')));
    // Scan now leads to the scan tab, which shows the scan that holds the scanner: root's, still under way.
    step = 'the scan tab shows root\'s scan';
    const shownType = await scanPageType();
    if (shownType !== 'scanning Custom') throw new StepFailure(`after OK the desktop shows ${shownType}`);
    await noneComplete('after OK');
    await textIs('#scan-scanning-started-by', 'This scan was started by another user: root',
                 'the scanning page says whose scan it follows');
    // Root's scan is root's or an administrator's to pause or stop: nobody is not offered what the service refuses.
    await textIs('#scan-scanning-starter-only',
                 'Only the user who started this scan or an administrator of this computer can pause or stop it.',
                 'the line by root\'s scan\'s buttons');
    for (const [selector, what] of [['#scan-scanning-pause-scan', 'Pause'], ['#scan-scanning-stop-scan', 'Stop']]) {
        step = `${what} on root's scan`;
        if ((await visible(selector)) && !(await at(selector).isDisabled()))
            throw new StepFailure(`${what} is offered on root's scan`);
    }
    await snap('roots-scan-not-nobodys-to-stop');

    step = 'the test stops root\'s scan';
    await requestOfTheTest(requests, 'root-scan-ends', rootScanEnds);
    step = 'nobody\'s quick scan starts by itself';
    // The desktop follows the run that started by itself, not root's that ended: its scanning page, or its
    // complete page when the scan went by first.
    await until('the desktop shows no quick scan', async () => / Quick/.test(await scanPageType()),
                async () => `it shows ${await scanPageType()}`, quickScanBound);
    await snap('own-scan');
    step = 'nobody\'s quick scan to its end';
    await until('the desktop shows no complete quick scan', async () => (await scanPageType()) === 'complete Quick',
                async () => `it shows ${await scanPageType()}`, quickScanBound);
    const title = await text('#scan-complete-title');
    if (['Scan stopped', 'Scan failed'].includes(title)) throw new StepFailure(`the complete page reads "${title}"`);
    console.log(`desk road, turn: nobody's quick scan ended "${title}", ` +
                `${await text('#scan-complete-files-scanned')} files scanned`);
    await snap('own-scan-complete');
    step = 'the service ran nobody\'s scan after root\'s';
    await requestOfTheTest(requests, 'nobodys-scan-ran');
}

async function reviewThreats() {
    await customScanOf(samples);
    await at('#scan-custom-start-scan').click();
    await shown('#scan-summary', 'the scan summary of root\'s three threats');
    await textIs('#scan-summary-verdict', '3 threats found', 'the summary counts root\'s threats');
    await snap('roots-threats');
    // Nobody's custom scan runs through the service from the command line, and root's scan tab follows it.
    step = 'nobody\'s scan';
    await requestOfTheTest(requests, 'nobodys-scan', 120_000);
    await textIs('#scan-complete-started-by', 'This scan was started by another user: nobody',
                 'the complete page of nobody\'s scan says whose it is');
    await textIs('#scan-complete-verdict', 'No threats found', 'nobody\'s scan found nothing');
    await snap('nobodys-scan-followed');
    step = 'Review threats after nobody\'s scan';
    await at('#features-show-home').click();
    await textIs('#home-protection-fix', 'Review threats', 'the home page\'s fix after nobody\'s scan');
    await at('#home-protection-fix').click();
    await shown('#scan-summary', 'the summary of the threats waiting');
    await textIs('#scan-summary-verdict', '3 threats found', 'Review threats shows root\'s own threats');
    const rows = at('#scan-summary-result-table tr[db-id]');
    await until('the summary does not list root\'s three threats', async () => (await rows.count()) === 3,
                async () => `it lists ${await rows.count()}`);
    if (await visible('#scan-summary-started-by'))
        throw new StepFailure(`root's own report reads "${await text('#scan-summary-started-by')}"`);
    if (await at('#scan-summary-clean').isDisabled()) throw new StepFailure('Clean is not offered for root\'s threats');
    await snap('roots-threats-reviewed');
}

// The PIN typed into a screen of the prompt, then submitted once its OK is usable.
async function typePin(screen, digits) {
    for (let digit = 0; digit < digits.length; digit += 1) {
        await at(`#pin-validation-${screen}-pin-${digit + 1}`).click();
        await page.keyboard.type(digits[digit]);
    }
    await until(`the ${screen} screen's OK is not enabled after ${digits.length} digits`,
                async () => await at(`#pin-validation-${screen}-submit`).isEnabled());
    await at(`#pin-validation-${screen}-submit`).click();
    // The prompt empties its inputs once it has the service's answer: only then is the entry counted, and only then
    // is the next one typed into inputs the program has emptied too.
    const inputs = at(`#pin-validation-invalid-pin .pin-inputs input`);
    await until('the prompt did not take the PIN', async () =>
                    (await inputs.evaluateAll((all) => all.every((input) => input.value === ''))) &&
                    !(await at('#pin-validation-invalid-pin-submit').isEnabled()),
                async () => `inputs ${JSON.stringify(await inputs.evaluateAll((all) => all.map((input) => input.value)))}`);
}
// The seconds the lock-out screen says are left, once it shows.
async function lockOutLeft(what) {
    await shown('#pin-validation-locked-out-time', what);
    if (await visible('#pin-validation-wrong-pin')) throw new StepFailure('the wrong-PIN words show beside the lock-out');
    const words = await text('#pin-validation-locked-out-time');
    const left = /Try again in ([0-9]+) seconds?\.$/.exec(words);
    if (!left) throw new StepFailure(`the lock-out reads "${words}"`);
    return Number(left[1]);
}

async function lockOut() {
    const rightPin = samples;
    await at('#features-show-app').click();
    await shown('#app-management-change-security-pin', 'the settings page with the PIN set');
    await at('#app-management-change-security-pin').click();
    await shown('#pin-validation-enter-pin-pin-1', 'the PIN prompt for Change PIN');
    for (let entry = 1; entry <= 4; entry += 1) {
        step = `wrong PIN ${entry}`;
        await typePin(entry === 1 ? 'enter-pin' : 'invalid-pin', '0000');
        await shown('#pin-validation-wrong-pin', `the invalid-pin screen after wrong PIN ${entry}`);
    }
    await snap('wrong-pin');
    step = 'the fifth wrong PIN';
    await typePin('invalid-pin', '0000');
    const first = await lockOutLeft('the lock-out after the fifth wrong PIN');
    if (first < 1 || first > 30) throw new StepFailure(`the first lock-out says ${first} seconds left, not up to 30`);
    // That PIN was checked, and wrong: it began the lock-out.
    const checked = await text('#pin-validation-locked-out-time');
    if (!checked.startsWith('The PIN is wrong')) throw new StepFailure(`the fifth wrong PIN reads "${checked}"`);
    await snap('locked-out');
    step = 'the seconds left count down';
    await until('the lock-out\'s seconds do not count down', async () => (await lockOutLeft('the lock-out')) < first,
                undefined, 10_000);
    step = 'the right PIN during the lock-out';
    await typePin('invalid-pin', rightPin);
    const then = await lockOutLeft('the lock-out after the right PIN');
    if (then > first) throw new StepFailure(`the lock-out went from ${first} to ${then} seconds left`);
    const unchecked = await text('#pin-validation-locked-out-time');
    if (!unchecked.startsWith('The PIN was not checked'))
        throw new StepFailure(`the PIN typed during the lock-out reads "${unchecked}"`);
    await snap('right-pin-refused-while-locked-out');
    await at('#pin-validation-invalid-pin-close').click();
    await until('the PIN prompt is still shown', async () => !(await visible('#pin-validation-invalid-pin-pin-1')));
}

async function pinRefusal() {
    // The PIN and the address are an administrator's, PIN known or not: before any PIN or value is typed, the
    // settings page offers neither, and says who may.
    await at('#features-show-app').click();
    await shown('#app-management-change-security-pin', 'the settings page with the PIN set');
    await textIs('#app-management-pin-administrator-only', 'Only an administrator of this computer can change this.',
                 'the line by the PIN lock');
    for (const [selector, what] of [['#app-management-change-security-pin', 'Change PIN'],
                                    ['#app-management-change-email', 'Change e-mail']]) {
        step = `${what} not offered`;
        if ((await visible(selector)) && !(await at(selector).isDisabled())) throw new StepFailure(`${what} is offered`);
    }
    if (await visible('#pin-validation-enter-pin-pin-1')) throw new StepFailure('a PIN is asked for');
    await snap('pin-not-offered');
    step = 'the administrator\'s PIN and address as they were';
    await requestOfTheTest(requests, 'pin-kept');
}

async function pin() {
    await shown('#pin-validation-enter-pin-pin-1', 'the PIN prompt');
    for (const part of ['#application-header', '#features-holder'])
        if (await visible(part)) throw new StepFailure(`${part} shows behind the PIN prompt`);
    await snap('pin-request');
}

try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    const response = await page.goto(readAddress(target));
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    if (part === 'pin') {
        await pin();
    } else {
        await shown('#features-show-scan', 'the main window');
        await ({ schedule, clean, 'lock-out': lockOut, archive, 'next-scan': nextScan, 'pin-refusal': pinRefusal,
                 waiting, 'full-start': fullStart, 'full-on-the-way': fullOnTheWay, 'clean-count': cleanCount,
                 standing, turn, 'review-threats': reviewThreats })[part]();
    }
    if (problems.length) throw new StepFailure(problems.join('; '));
    console.log(`desk road, ${part}: done; ${shot} screenshots in ${screenshots}`);
    await browser.close();
    process.exit(0);
} catch (error) {
    const line = error instanceof StepFailure ? error.message : error.message.split('\n')[0];
    console.error(`desk road, ${part}: ${step}: ${masked(line)}`);
    for (const problem of problems) console.error(`desk road, ${part}: the page reported ${masked(problem)}`);
    await page.screenshot({ path: join(screenshots, 'failure.png'), fullPage: true }).catch(() => {});
    await browser.close().catch(() => {});
    process.exit(1);
}
