// Drives the desktop program's browser view in Debian's chromium through what a scan that did not cover everything
// it was asked to tells, against the real service. One part per run, each on a service of its own:
//
//   stopped       a full scan stopped once it scanned part of its drive (its engine's workers then held, so it cannot
//                 end first): "Scan stopped", the files it scanned, no green verdict, and the report list saying so.
//   stopped-threat  a custom scan stopped once it found the test file, its engine's workers then held: the results
//                 page that lists the threat says "Scan stopped" and what the scan covered.
//   excluded      a custom scan of an excluded folder alone is not started and says why; beside a folder it scans,
//                 the exclusion is told on the scanning page from the start and on the complete page.
//   pause         Pause while the engine's workers are held in the middle of their objects shows "Pausing…" within
//                 1 s; Stop then ends the scan within 5 s, "Scan stopped".
//   refusals      (a desktop of nobody) the reset not offered, with who may; a clean of a file nobody may not remove
//                 ends with why it failed; excluding a folder or an extension and deleting nobody's report not
//                 offered, each control disabled with who may, the lists left as they were.
//   names         a folder named with a right-to-left override and a control character reads on the exclusions
//                 page as on the custom scan page; a folder excluded with a detour is listed without it; a folder
//                 that is not there, named with the override, and a file are each asked about by the name the scan
//                 paths show, the file called a file
//   file-manager  a file manager's scan of the excluded folder, which the service turns down, shows its reason in
//                 the desktop.
//   large-program a deep custom scan of a folder holding the test file and a program larger than the engine scans
//                 in full: the test file the one threat, the program listed apart as not judged (too large to scan
//                 fully), with no action, never as a threat.
//   large-program-file-manager
//                 the same folder scanned from a file manager (a deep scan): the same.
//   others-report (a desktop of nobody) root's custom scan of root's private folder, which found threats: nobody's
//                 report list and the report's details count them and say they are not shown, never "No threats
//                 found", and name no file of root's; once root quarantined them, the details count them quarantined,
//                 with the files scanned and no table of empty rows.
//   restored      (a desktop of nobody) nobody's custom scan of nobody's own folder finds nobody's test file, its clean
//                 quarantines it, and nobody restores it from the quarantine: nobody's report then counts it
//                 restored, never ignored, quarantined or another user's, and its row reads restored.
//   quick-scan    the quick scan from the home page: it names the program a planted start-up entry runs, which
//                 carries the test signature, as a threat, and once that is quarantined it counts the files it
//                 scanned and lists the FIFO another planted entry runs as no file, not opened; the scan page says
//                 what the quick scan covers and that what is left at its minute is listed.
//
//   node coverage-road.mjs <address file> <part> <request folder> <screenshot folder> [<folder> [<folder>]]
//
// The large-program parts take the folder and the program's name; the quick-scan part the planted program's path
// and the FIFO's.
//
// The token of the view's address is never printed. Exit code 0 when every step did what it should, 1 with one line
// naming the step that failed, 2 for a wrong command line.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { StepFailure, actAndAwaitSnapshot, firstVisible, launchBrowser, masked, readAddress, readWhileShown,
         recordWhileShown, recorded, requestOfTheTest, roadPage, timeFromClick, timed, until } from './view.mjs';

const parts = ['stopped', 'stopped-threat', 'excluded', 'pause', 'refusals', 'file-manager', 'large-program',
               'large-program-file-manager', 'quick-scan', 'others-report', 'names', 'restored'];
// The files the stopped full scan has scanned when it is stopped: a tenth of the 20,000 its drive holds, so that it
// covered part and not the whole.
const partOfTheDrive = 2000;
const [target, part, requests, screenshots, firstFolder, secondFolder] = process.argv.slice(2);
if (!target || !parts.includes(part) || !requests || !screenshots) {
    console.error('usage: node coverage-road.mjs <address file> <part> <request folder> <screenshot folder> ' +
                  '[<folder> [<folder>]]');
    process.exit(2);
}
let step = 'starting chromium';
let shot = 0;
const browser = await launchBrowser(`coverage road, ${part}`);
const { page, problems, at } = await roadPage(browser);
const text = async (selector) => ((await at(selector).textContent()) ?? '').trim();
const act = (action) => actAndAwaitSnapshot(page, action);

async function snap(name, image) {
    shot += 1;
    const path = join(screenshots, `${String(shot).padStart(2, '0')}-${name}.png`);
    if (image) writeFileSync(path, image);
    else await page.screenshot({ path, fullPage: true });
}
async function shown(selector, what) {
    step = what;
    await at(selector).waitFor({ state: 'visible' });
}
async function textIs(selector, wanted, what) {
    await until(`${what} does not read "${wanted}"`, async () => (await text(selector)) === wanted,
                async () => `it reads "${await text(selector)}"`);
}
async function textHolds(selector, wanted, what) {
    await until(`${what} does not say "${wanted}"`, async () => (await text(selector)).includes(wanted),
                async () => `it reads "${await text(selector)}"`);
}
async function scanSection() {
    await at('#features-show-scan').click();
    await shown('#scan-computer', 'the scan computer page');
}
// The folder prompt a click opens, answered with the folder.
async function chooseFolder(button, folder) {
    await at(button).click();
    await page.locator('#corvane-dialog').waitFor({ state: 'visible' });
    await page.locator('#corvane-dialog-path').fill(folder);
    await page.locator('#corvane-dialog-ok').click();
    await page.locator('#corvane-dialog').waitFor({ state: 'hidden' });
}
async function addCustomFolder(folder) {
    step = `adding ${folder} in the folder prompt`;
    await chooseFolder('#scan-custom-add', folder);
    const cells = at('#scan-custom-path-table tr td:first-child');
    await until(`the path table does not list ${folder}`, async () => (await cells.allTextContents())
                    .some((cell) => cell.trim() === folder),
                async () => JSON.stringify(await cells.allTextContents()));
}
async function setBox(selector, wanted) {
    const box = at(selector);
    if ((await box.isChecked()) !== wanted) await act(() => box.click());
    await until(`${selector} is not ${wanted ? 'checked' : 'unchecked'}`, async () => (await box.isChecked()) === wanted);
}
async function customPage() {
    await scanSection();
    await at('#scan-computer-start-custom-scan').click();
    await shown('#scan-custom', 'the custom scan page');
}
// A custom scan of the folder, followed to its scanning page.
async function customScanOf(folder) {
    if (!folder) throw new StepFailure('the part needs the folder to scan');
    await customPage();
    await addCustomFolder(folder);
    await at('#scan-custom-start-scan').click();
    await shown('#scan-scanning', 'the scanning page');
}
// The complete page of a scan that did not run to its end: its title, what it covered, and no green verdict.
async function stoppedComplete(what) {
    await shown('#scan-complete', `the complete page of ${what}`);
    await textIs('#scan-complete-title', 'Scan stopped', 'the complete page\'s title');
    step = 'the complete page says what the stopped scan covered';
    await textHolds('#scan-complete-coverage', 'The scan was stopped before its end:', 'the coverage note');
    const files = await text('#scan-complete-files-scanned');
    if (!/^[0-9]+$/.test(files)) throw new StepFailure(`the files scanned read "${files}"`);
    if (!(await text('#scan-complete-coverage')).includes(`${files} file`))
        throw new StepFailure(`the coverage note "${await text('#scan-complete-coverage')}" does not count ${files}`);
    step = 'no green verdict after a stopped scan';
    const verdict = await at('#scan-complete-verdict').getAttribute('state');
    if (verdict === 'clean' || (await text('#scan-complete-verdict')) === 'No threats found')
        throw new StepFailure(`the verdict reads "${await text('#scan-complete-verdict')}" (${verdict})`);
    return Number(files);
}
// A custom scan of the folder, whose summary lists its one threat, and the clean that quarantines it, followed to the
// complete page of the clean.
async function quarantineTheOneThreatOf(folder, what) {
    await customPage();
    await addCustomFolder(folder);
    step = what;
    await at('#scan-custom-start-scan').click();
    await shown('#scan-summary', 'the scan summary');
    const rows = at('#scan-summary-result-table tr[db-id]');
    await until('the summary lists no detection', async () => (await rows.count()) === 1,
                async () => `${await rows.count()} rows`);
    step = 'quarantine for all, then the clean';
    await act(() => at('#scan-summary-set-action-to-all').selectOption('9'));
    await at('#scan-summary-clean').click();
    await shown('#scan-complete', 'the complete page of the clean');
}
async function messageSays(wanted, what) {
    await shown('#message-box', what);
    await textHolds('#message-box-text', wanted, 'the message box');
}
async function closeMessage() {
    await at('#message-box-buttons button:visible').first().click();
    await until('the message box is still shown', async () => !(await at('#message-box').isVisible()));
}

async function stoppedRoad() {
    await scanSection();
    step = 'the full scan';
    await at('#scan-computer-start-full-scan').click();
    await shown('#scan-scanning', 'the scanning page of the full scan');
    step = 'the full scan covers part of its drive';
    await until(`the full scan did not reach ${partOfTheDrive} files scanned`,
                async () => Number(await text('#scan-scanning-files-scanned')) >= partOfTheDrive,
                async () => `files scanned "${await text('#scan-scanning-files-scanned')}"`);
    // Held, its workers cannot take the rest of the drive before Stop reaches the service: a fast machine could
    // otherwise end the whole scan in the moments between the count read above and the click.
    step = 'the engine\'s workers held, so the scan cannot run to its end before its Stop';
    await requestOfTheTest(requests, 'hold-engine-workers');
    await snap('full-scan-running');
    step = 'Stop';
    await at('#scan-scanning-stop-scan').click();
    const files = await stoppedComplete('the stopped full scan');
    if (files === 0) throw new StepFailure('the stopped full scan counts no file scanned');
    await snap('full-scan-stopped');
    step = 'the report list says the scan was stopped';
    await at('#scan-complete-view-report').click();
    await shown('#scan-report-details', 'the report details');
    await textHolds('#scan-report-details-coverage', 'The scan was stopped before its end:', 'the report\'s coverage');
    await at('#scan-report-details-scanned-report-list').click();
    await shown('#scan-report-list', 'the report list');
    const results = at('#scan-report-list-table tr[id] td:nth-child(3)');
    await until('no report of the list says "Scan stopped"', async () => (await results.allTextContents())
                    .some((result) => result.trim().startsWith(`Scan stopped (${files} files scanned)`)),
                async () => JSON.stringify(await results.allTextContents()));
    await snap('report-list');
}

async function stoppedThreatRoad() {
    await customScanOf(firstFolder);
    step = 'the scan finds the test file';
    await until('the scan found no threat', async () => Number(await text('#scan-scanning-threats-found')) >= 1,
                async () => `threats found "${await text('#scan-scanning-threats-found')}"`);
    // Held, the workers cannot take the rest of the folder before Stop reaches the service.
    step = 'the engine\'s workers held, so the scan cannot run to its end before its Stop';
    await requestOfTheTest(requests, 'hold-engine-workers');
    step = 'Stop';
    await at('#scan-scanning-stop-scan').click();
    await shown('#scan-summary', 'the results of the stopped scan');
    await textIs('#scan-summary-title', 'Scan stopped', 'the results page\'s title');
    step = 'the results page says what the stopped scan covered';
    await textHolds('#scan-summary-coverage', 'The scan was stopped before its end:', 'the coverage note');
    await textHolds('#scan-summary-coverage', 'the rest was not scanned.', 'the coverage note');
    const rows = at('#scan-summary-result-table tr[db-id]');
    await until('the results list no threat', async () => (await rows.count()) >= 1);
    await snap('stopped-scan-results');
}

async function excludedRoad() {
    const [excluded, scanned] = [firstFolder, secondFolder];
    if (!excluded || !scanned) throw new StepFailure('the part needs the excluded and the scanned folder');
    await customPage();
    await addCustomFolder(excluded);
    step = 'a custom scan of the excluded folder alone';
    await at('#scan-custom-start-scan').click();
    await messageSays(`The scan was not started: nothing of what it was asked to scan can be scanned: ${excluded} ` +
                      'is excluded from scanning', 'the refused start in front');
    await snap('excluded-alone-not-started');
    await closeMessage();
    await addCustomFolder(scanned);
    step = 'the custom scan of both folders';
    const told = `${excluded}: excluded from scanning: nothing in it was scanned`;
    // This scan takes well under a second, so its scanning page may come and go between two looks of the road.
    await recordWhileShown(page, 'not scanned', '#scan-scanning #scan-scanning-not-scanned-list',
                           (list) => list.textContent.trim());
    await at('#scan-custom-start-scan').click();
    const first = await firstVisible({ scanning: at('#scan-scanning'), complete: at('#scan-complete') });
    // The screenshot is kept only when the scanning page was there before and after it: pages never come back.
    if (first === 'scanning') {
        const image = await page.screenshot({ fullPage: true });
        if (await readWhileShown(page, '#scan-scanning', () => true)) await snap('scanning-tells-the-exclusion', image);
    }
    await shown('#scan-complete', 'the complete page');
    step = 'the scanning page\'s paths not scanned';
    const seen = await recorded(page, 'not scanned');
    if (!seen.includes(told))
        throw new StepFailure(`the scanning page's paths not scanned never read "${told}": ${JSON.stringify(seen)}`);
    await textIs('#scan-complete-title', 'Scan complete', 'the complete page\'s title');
    await textIs('#scan-complete-not-scanned-list', told, 'the complete page\'s paths not scanned');
    await snap('complete-tells-the-exclusion');
}

// A folder named with a right-to-left override and a control character, excluded and a custom scan path (both by the
// test): the exclusions page reads its name as the custom scan page does, escaped, never turned round. A folder
// excluded through the prompt with a detour ("plain/../plain") is listed as it reads without it.
async function namesRoad() {
    const [shownName, plain] = [firstFolder, secondFolder];
    if (!shownName || !plain) throw new StepFailure('the part needs the shown name and the plain folder');
    await customPage();
    step = 'the custom scan page reads the folder\'s name escaped';
    const customCells = at('#scan-custom-path-table tr[id] td:first-child');
    await until(`the scan paths do not read ${shownName}`, async () => (await customCells.allTextContents())
                    .some((cell) => cell.trim() === shownName),
                async () => JSON.stringify(await customCells.allTextContents()));
    await snap('scan-paths-read-the-name-escaped');
    await scanSection();
    await at('#scan-computer-show-manage-exclusions').click();
    await shown('#scan-computer-manage-exclusions', 'the exclusions page');
    step = 'the exclusions page reads the folder\'s name as the scan paths do';
    const excludedCells = at('#scan-computer-manage-exclusions-path-table tr[id] td');
    await until(`the exclusions do not read ${shownName}`, async () => (await excludedCells.allTextContents())
                    .some((cell) => cell.trim() === shownName),
                async () => JSON.stringify(await excludedCells.allTextContents()));
    await snap('exclusions-read-the-name-as-the-scan-paths');
    step = 'a folder excluded with a detour';
    const detoured = `${plain.slice(0, plain.lastIndexOf('/'))}/./${plain.slice(plain.lastIndexOf('/') + 1)}/../` +
                     plain.slice(plain.lastIndexOf('/') + 1);
    await chooseFolder('#scan-computer-manage-exclusions-add-path', detoured);
    await until(`the exclusions do not list ${plain}`, async () => (await excludedCells.allTextContents())
                    .some((cell) => cell.trim() === plain),
                async () => JSON.stringify(await excludedCells.allTextContents()));
    if ((await excludedCells.allTextContents()).some((cell) => cell.includes('..')))
        throw new StepFailure('a path with its detour is listed');
    await snap('exclusion-listed-plain');
    // What is not a folder is asked about first, named as the scan paths show it: a folder that is not there, named
    // with the override, reads escaped with the sentence the right way round; a file (the test's notes.txt in the
    // plain folder) is called a file, never "not there". Each answered No, and nothing is listed.
    const parent = plain.slice(0, plain.lastIndexOf('/'));
    const questions = [
        { chosen: `${parent}/gone\u202Egnp.exe`, title: 'Exclude a folder that is not there?',
          told: `${parent}/gone\\u202Egnp.exe is not there. Excluding it excludes nothing now`, name: 'not-there' },
        { chosen: `${plain}/notes.txt`, title: 'Exclude a file?',
          told: `${plain}/notes.txt is a file, not a folder. Excluding it leaves that file unscanned.`, name: 'a-file' },
    ];
    for (const question of questions) {
        step = `the question about ${question.name}`;
        await chooseFolder('#scan-computer-manage-exclusions-add-path', question.chosen);
        await messageSays(question.told, `the question about ${question.name}`);
        await textIs('#message-box-title', question.title, `the title of the question about ${question.name}`);
        await snap(`exclude-${question.name}-asked-as-named`);
        await at('#message-box-right').click();
        await until('the question is still shown', async () => !(await at('#message-box').isVisible()));
        if ((await excludedCells.allTextContents()).some((cell) => cell.includes(question.name === 'a-file'
                                                                                     ? 'notes.txt' : 'gone')))
            throw new StepFailure(`${question.chosen} is listed after No`);
    }
}

async function pauseRoad() {
    await customScanOf(firstFolder);
    await until('the scan scanned no file', async () => Number(await text('#scan-scanning-files-scanned')) > 0);
    step = 'the engine\'s workers held in the middle of their objects';
    await requestOfTheTest(requests, 'hold-engine-workers');
    // The held workers cannot move until the test lets them go after the road: "Pausing…" shown within 1 s and the
    // scan ended within 5 s while they are held are a pause and a stop that did not wait for their objects. Both are
    // timed by the page's own clock, from the click to what the page shows.
    step = 'Pause during the slow objects';
    await timeFromClick(page, 'pausing', '#scan-scanning-pause-scan', (document) =>
        document.querySelector('#corvane-window #scan-scanning-state')?.textContent.trim() === 'Pausing\u2026');
    await at('#scan-scanning-pause-scan').click();
    await textIs('#scan-scanning-state', 'Pausing\u2026', 'the scanning page\'s state');
    const pausing = await timed(page, 'pausing');
    if (pausing === null || pausing > 1000)
        throw new StepFailure(`"Pausing…" came ${pausing} ms after the click, not within 1 s`);
    if (await at('#scan-scanning-pause-scan').isVisible()) throw new StepFailure('Pause is still offered');
    await snap('pausing');
    step = 'Stop while the objects are held';
    await timeFromClick(page, 'stopped', '#scan-scanning-stop-scan', (document) => {
        const title = document.querySelector('#corvane-window #scan-complete-title');
        return !!title && title.getClientRects().length > 0 && title.textContent.trim() === 'Scan stopped';
    });
    await at('#scan-scanning-stop-scan').click();
    await stoppedComplete('the scan stopped while its objects were held');
    const took = await timed(page, 'stopped');
    if (took === null || took > 5000)
        throw new StepFailure(`the stopped scan's page came ${took} ms after Stop, not within 5 s`);
    console.log(`coverage road, pause: "Pausing…" after ${pausing} ms, the stopped scan's page after ${took} ms`);
    await snap('stopped-while-held');
}

async function refusalsRoad() {
    const samples = firstFolder;
    if (!samples) throw new StepFailure('the part needs the sample folder');
    // The reset is an administrator's: not offered to nobody, with who may, and no question asked.
    step = 'the reset for a user who is no administrator';
    await at('#features-show-app').click();
    await shown('#app-management-reset-all', 'the settings page');
    if (!(await at('#app-management-reset-all').isDisabled())) throw new StepFailure('the reset is offered');
    await textIs('#app-management-reset-administrator-only', 'Only an administrator of this computer can change this.',
                 'the line by the reset');
    await snap('reset-not-offered');
    if (await at('#reset-confirmation').isVisible()) throw new StepFailure('the reset question is open');

    await quarantineTheOneThreatOf(samples, 'nobody\'s scan of the sample folder');
    await textIs('#scan-complete-failed', '1', 'the failed count');
    await textHolds('#scan-complete-failures-list', 'You may not remove this file: ask an administrator',
                    'why the action failed');
    await snap('clean-failed-with-its-reason');
    step = 'the report details say why';
    await at('#scan-complete-view-report').click();
    await shown('#scan-report-details', 'the report details');
    const statuses = at('#scan-report-details-table tr td:nth-child(3)');
    await until('no row of the report says why its action failed', async () => (await statuses.allTextContents())
                    .some((status) => status.includes('You may not remove this file: ask an administrator')),
                async () => JSON.stringify(await statuses.allTextContents()));
    await snap('report-says-why');

    // Exclusions and the reports are every user's: what nobody asks of them is refused, and told where it was asked.
    await scanSection();
    await at('#scan-computer-show-manage-exclusions').click();
    await shown('#scan-computer-manage-exclusions', 'the exclusions page');
    const excludedPaths = at('#scan-computer-manage-exclusions-path-table tr[id]');
    const excludedExtensions = at('#scan-computer-manage-exclusions-extension-table tr[id]');
    // An exclusion applies to every user's scans, and the reports are the record of every user's: adding either kind
    // of exclusion and deleting a report are an administrator's, by the service's rows. So nobody is not offered
    // them: each control is disabled with the line of who may, and nothing changes.
    step = 'nobody is not offered to exclude';
    for (const control of ['add-path', 'add-extension']) {
        const selector = `#scan-computer-manage-exclusions-${control}`;
        await shown(selector, `the ${control} button`);
        if (!(await at(selector).isDisabled())) throw new StepFailure(`${control} is offered to nobody`);
    }
    const excludeLine = await text('#scan-computer-manage-exclusions-add-path-administrator-only');
    if (!excludeLine.startsWith('Only an administrator of this computer can exclude files from scanning'))
        throw new StepFailure(`the line by the exclusions reads "${excludeLine}"`);
    await snap('exclusions-not-offered');
    if ((await excludedPaths.count()) !== 0 || (await excludedExtensions.count()) !== 0)
        throw new StepFailure('an exclusion is listed');

    step = 'nobody is not offered to delete its report';
    await at('#scan-computer-manage-exclusions-back').click();
    await shown('#scan-computer-show-report-list', 'the scan page');
    await at('#scan-computer-show-report-list').click();
    await shown('#scan-report-list', 'the report list');
    const reports = at('#scan-report-list-table tr[id]');
    await until('the report list lists no report', async () => (await reports.count()) >= 1);
    const listed = await reports.count();
    await act(() => reports.first().locator('td').first().click());
    for (const control of ['delete-selected', 'delete-all'])
        if (!(await at(`#scan-report-list-${control}`).isDisabled()))
            throw new StepFailure(`${control} is offered to nobody`);
    const deleteLine = await text('#scan-report-list-delete-selected-administrator-only');
    if (!deleteLine.startsWith('Only an administrator of this computer can delete scan reports'))
        throw new StepFailure(`the line by the report list reads "${deleteLine}"`);
    await snap('report-deletion-not-offered');
    if (await at('#message-box').isVisible()) throw new StepFailure('a question or message is open');
    if ((await reports.count()) !== listed) throw new StepFailure('a report went from the list');
}

async function othersReportRoad() {
    const [marker, threats] = [firstFolder, secondFolder];
    if (!marker || !threats) throw new StepFailure('the part needs the name of root\'s folder and its threats');
    const hidden = `${threats} threats found, not shown to you: another user's files`;
    await scanSection();
    step = 'nobody\'s report list';
    await at('#scan-computer-show-report-list').click();
    await shown('#scan-report-list', 'the report list');
    const results = at('#scan-report-list-table tr[id] td:nth-child(3)');
    await until('no report of the list counts threats not shown', async () => (await results.allTextContents())
                    .some((result) => result.trim().startsWith(hidden)),
                async () => JSON.stringify(await results.allTextContents()));
    if ((await results.allTextContents()).some((result) => result.includes('No threats found')))
        throw new StepFailure(`a report reads clean: ${JSON.stringify(await results.allTextContents())}`);
    if ((await at('#scan-report-list').textContent()).includes(marker))
        throw new StepFailure('the report list names root\'s folder');
    await snap('report-list');
    step = 'the details of root\'s report';
    await act(() => at('#scan-report-list-table tr[id]').filter({ hasText: hidden }).first().locator('button').click());
    await shown('#scan-report-details', 'the report details');
    await textIs('#scan-report-details-verdict', hidden, 'the verdict');
    const verdict = await at('#scan-report-details-verdict').getAttribute('state');
    if (verdict !== 'threats') throw new StepFailure(`the verdict's state is "${verdict}"`);
    await textIs('#scan-report-details-threats', threats, 'the threats counted');
    // Found and not acted on: they wait, and no action has failed on them.
    await textIs('#scan-report-details-waiting', threats, 'the threats waiting');
    await textIs('#scan-report-details-failed', '0', 'the threats whose action failed');
    if ((await at('#scan-report-details').textContent()).includes(marker))
        throw new StepFailure('the report details name root\'s folder');
    await snap('report-details');

    step = 'root quarantines its threats';
    await requestOfTheTest(requests, 'quarantine-roots-threats', 90_000);
    step = 'the details of root\'s report read again';
    await scanSection();
    await at('#scan-computer-show-report-list').click();
    await shown('#scan-report-list', 'the report list');
    await act(() => at('#scan-report-list-table tr[id]').filter({ hasText: hidden }).first().locator('button').click());
    await shown('#scan-report-details', 'the report details');
    // What became of the threats nobody may not see is counted, and the counts add up to the total.
    for (const [selector, wanted, what] of [['#scan-report-details-threats', threats, 'the threats counted'],
                                             ['#scan-report-details-quarantined', threats, 'the threats quarantined'],
                                             ['#scan-report-details-waiting', '0', 'the threats waiting'],
                                             ['#scan-report-details-failed', '0', 'the threats still there'],
                                             ['#scan-report-details-deleted', '0', 'the threats deleted']])
        await textIs(selector, wanted, what);
    const counts = await Promise.all(['#scan-report-disinfected', '#scan-report-details-quarantined',
                                      '#scan-report-details-deleted', '#scan-report-details-ignored',
                                      '#scan-report-details-restored', '#scan-report-details-waiting', '#scan-report-details-failed',
                                      '#scan-report-details-not-judged-count']
                                         .map(async (selector) => Number(await text(selector))));
    const total = Number(await text('#scan-report-details-total'));
    if (counts.reduce((sum, count) => sum + count, 0) !== total)
        throw new StepFailure(`the counts ${JSON.stringify(counts)} do not add up to the total ${total}`);
    const state = await at('#scan-report-details-verdict').getAttribute('state');
    if (state !== 'handled') throw new StepFailure(`the verdict's state is "${state}" once every threat was dealt with`);
    if (!/^[1-9][0-9]*$/.test(await text('#scan-report-details-files-scanned')))
        throw new StepFailure(`the files scanned read "${await text('#scan-report-details-files-scanned')}"`);
    step = 'no table of rows nobody may see';
    if (await at('#scan-report-details-table').isVisible())
        throw new StepFailure('the details show a table of threats that lists none');
    if ((await at('#scan-report-details').textContent()).includes(marker))
        throw new StepFailure('the report details name root\'s folder');
    await snap('report-details-quarantined');
}

async function restoredRoad() {
    const folder = firstFolder;
    if (!folder) throw new StepFailure('the part needs nobody\'s folder');
    await quarantineTheOneThreatOf(folder, 'nobody\'s scan of its own folder');
    await textIs('#scan-complete-quarantined', '1', 'the quarantined count');
    await textIs('#scan-complete-restored', '0', 'the restored count before the restore');
    await snap('quarantined');

    step = 'nobody restores its file from the quarantine';
    await scanSection();
    await at('#scan-computer-show-quarantine').click();
    await shown('#scan-computer-quarantine', 'the quarantine');
    const quarantined = at('#scan-computer-quarantine-table tr[guid]');
    await until('the quarantine does not list nobody\'s file', async () => (await quarantined.count()) === 1,
                async () => `${await quarantined.count()} rows`);
    await act(() => quarantined.first().locator('td').first().click());
    await until('Restore is not offered for the chosen file',
                async () => !(await at('#scan-computer-quarantine-restore').isDisabled()));
    await at('#scan-computer-quarantine-restore').click();
    await messageSays('Restored, they go back where they were', 'the question before the restore');
    await snap('restore-asked');
    await at('#message-box-left').click();
    await until('the message box is still shown', async () => !(await at('#message-box').isVisible()));
    await until('the quarantine still lists the restored file', async () => (await quarantined.count()) === 0,
                async () => `${await quarantined.count()} rows`);
    step = 'the file is back';
    const back = await requestOfTheTest(requests, 'file-back');
    if (back !== 'ok') throw new StepFailure(back);

    step = 'nobody\'s report list';
    await scanSection();
    await at('#scan-computer-show-report-list').click();
    await shown('#scan-report-list', 'the report list');
    const reports = at('#scan-report-list-table tr[id]');
    await until('the report list lists no report', async () => (await reports.count()) >= 1);
    const results = await reports.locator('td:nth-child(3)').allTextContents();
    if (results.some((result) => result.includes('another user')))
        throw new StepFailure(`a report of nobody's reads another user's: ${JSON.stringify(results)}`);
    step = 'the details of nobody\'s report';
    await act(() => reports.first().locator('button').click());
    await shown('#scan-report-details', 'the report details');
    for (const [selector, wanted, what] of [['#scan-report-details-restored', '1', 'the restored count'],
                                             ['#scan-report-details-ignored', '0', 'the ignored count'],
                                             ['#scan-report-details-quarantined', '0', 'the quarantined count'],
                                             ['#scan-report-details-waiting', '0', 'the waiting count'],
                                             ['#scan-report-details-failed', '0', 'the failed count'],
                                             ['#scan-report-details-threats', '1', 'the threats counted'],
                                             ['#scan-report-details-total', '1', 'the total'],
                                             ['#scan-report-details-verdict', '1 threat found', 'the verdict']])
        await textIs(selector, wanted, what);
    const status = at('#scan-report-details-table tr td:nth-child(3)');
    await until('the report\'s row does not read restored', async () => (await status.allTextContents())
                    .some((cell) => cell.trim() === 'Restored from the quarantine'),
                async () => JSON.stringify(await status.allTextContents()));
    if ((await at('#scan-report-details').textContent()).includes('another user'))
        throw new StepFailure('nobody\'s own report names another user\'s files');
    await snap('report-details-restored');
}

async function fileManagerRoad() {
    const excluded = firstFolder;
    if (!excluded) throw new StepFailure('the part needs the excluded folder');
    await scanSection();
    step = 'the file manager\'s scan of the excluded folder';
    await requestOfTheTest(requests, 'context-menu-scan');
    await messageSays(`The scan was not started: nothing of what it was asked to scan can be scanned: ${excluded} ` +
                      'is excluded from scanning', 'the turned-down scan told in the desktop');
    await snap('file-manager-scan-turned-down');
}

// The summary of a scan of the folder holding the test file and the large program: the test file is the one threat,
// and the program, apart, is a file not judged for its size, with no action and no threat's kind or name.
async function largeProgramSummary(folder, program, what) {
    await shown('#scan-summary', `the summary of ${what}`);
    step = `the summary of ${what} with the test file as its one threat`;
    const threats = at('#scan-summary-result-table tr[db-id]');
    await until('the summary does not list one threat', async () => (await threats.count()) === 1,
                async () => `${await threats.count()} threat rows`);
    const threatCells = (await threats.first().locator('td').allTextContents()).map((cell) => cell.trim());
    if (threatCells[2] !== join(folder, 'eicar.com')) throw new StepFailure(`the threat row names ${threatCells[2]}`);
    if ((await at('#scan-summary-result-table').textContent()).includes(program))
        throw new StepFailure('the large program is among the threats');
    step = `the summary of ${what} lists the large program as not judged`;
    await shown('#scan-summary-not-judged', 'the list of files not judged');
    const notJudged = at('#scan-summary-not-judged-table tr[db-id]');
    await until('the list does not hold one file', async () => (await notJudged.count()) === 1,
                async () => `${await notJudged.count()} rows`);
    const cells = (await notJudged.first().locator('td').allTextContents()).map((cell) => cell.trim());
    if (cells[0] !== join(folder, program)) throw new StepFailure(`the file not judged is "${cells[0]}"`);
    if (!/too large to scan fully/.test(cells[1])) throw new StepFailure(`its reason reads "${cells[1]}"`);
    if ((await at('#scan-summary-not-judged-table select').count()) !== 0)
        throw new StepFailure('the list of files not judged has an action control');
    const listed = await at('#scan-summary-not-judged-table').textContent();
    if (/Virus|Suspicious|Heuristics/.test(listed)) throw new StepFailure(`a file not judged reads as a threat: ${listed}`);
}

async function largeProgramRoad() {
    const [folder, program] = [firstFolder, secondFolder];
    if (!folder || !program) throw new StepFailure('the part needs the folder and the program\'s name');
    await customPage();
    await addCustomFolder(folder);
    step = 'the options of a deep scan of the folder alone';
    for (const outside of ['#scan-custom-processes-option', '#scan-custom-registry-option',
                           '#scan-custom-cookies-option', '#scan-custom-rootkits-option', '#scan-custom-boot-sectors'])
        await setBox(outside, false);
    await setBox('#scan-custom-deep-scan-option', true);
    await at('#scan-custom-start-scan').click();
    await largeProgramSummary(folder, program, 'the deep custom scan');
    await snap('deep-scan-large-program-not-judged');
}

async function largeProgramFileManagerRoad() {
    const [folder, program] = [firstFolder, secondFolder];
    if (!folder || !program) throw new StepFailure('the part needs the folder and the program\'s name');
    await scanSection();
    step = 'the file manager\'s scan of the folder';
    await requestOfTheTest(requests, 'context-menu-scan');
    await largeProgramSummary(folder, program, 'the file manager\'s scan');
    await snap('file-manager-scan-large-program-not-judged');
}

async function quickScanRoad() {
    const [planted, fifo] = [firstFolder, secondFolder];
    if (!planted || !fifo) throw new StepFailure('the part needs the planted program\'s path and the FIFO\'s');
    await scanSection();
    await textHolds('#scan-computer-quick-kind .scan-computer-kind-note',
                    'Takes under a minute; what is left then is listed in its report.', 'the quick scan\'s note');
    await snap('quick-scan-note');
    step = 'the quick scan from the home page';
    await at('#features-show-home').click();
    await shown('#home-scan-now', 'the home page');
    await at('#home-scan-now').click();
    await shown('#scan-summary', 'the summary of the quick scan');
    step = 'the summary names the planted start-up entry\'s program';
    const rows = at('#scan-summary-result-table tr[db-id]');
    const named = async () => (await rows.evaluateAll((all) => all.map((row) => row.children[2]?.textContent.trim())));
    await until(`no threat row names ${planted}`, async () => (await named()).includes(planted),
                async () => JSON.stringify(await named()));
    await snap('quick-scan-finds-the-start-up-program');
    step = 'quarantine for all, then the clean';
    await act(() => at('#scan-summary-set-action-to-all').selectOption('9'));
    await at('#scan-summary-clean').click();
    await shown('#scan-complete', 'the complete page of the quick scan');
    step = 'the complete page counts the files the quick scan scanned';
    await until('the quick scan counts no file scanned',
                async () => Number(await text('#scan-complete-files-scanned')) > 0,
                async () => `files scanned "${await text('#scan-complete-files-scanned')}"`);
    if (Number(await text('#scan-complete-quarantined')) < 1)
        throw new StepFailure(`the quarantined count reads "${await text('#scan-complete-quarantined')}"`);
    await shown('#scan-complete-not-scanned', 'the complete page\'s paths not scanned');
    await textHolds('#scan-complete-not-scanned-list',
                    `${fifo}: no file or folder (a pipe, socket or device): it was not opened`,
                    'the paths not scanned');
    console.log(`coverage road, quick-scan: ${await text('#scan-complete-files-scanned')} files scanned`);
    await snap('quick-scan-complete');
}

try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    const response = await page.goto(readAddress(target));
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    await shown('#features-show-scan', 'the main window');
    step = 'the main window without a light box';
    await until('the light box is still shown', async () => !(await at('#light-box').isVisible()));
    const roads = { stopped: stoppedRoad, 'stopped-threat': stoppedThreatRoad, excluded: excludedRoad, pause: pauseRoad,
                    refusals: refusalsRoad, 'file-manager': fileManagerRoad, 'large-program': largeProgramRoad,
                    'large-program-file-manager': largeProgramFileManagerRoad, 'quick-scan': quickScanRoad,
                    'others-report': othersReportRoad, names: namesRoad, restored: restoredRoad };
    await roads[part]();
    if (problems.length) throw new StepFailure(problems.join('; '));
} catch (error) {
    await page.screenshot({ path: join(screenshots, 'failure.png'), fullPage: true }).catch(() => {});
    console.error(`coverage road, ${part}: ${step}: ${masked(error.message.split('\n')[0])}`);
    await browser.close();
    process.exit(1);
}
await browser.close();
