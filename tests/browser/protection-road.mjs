// Drives the desktop program's browser view through one part of the protection road in Debian's chromium, against
// the real service. The road is cut into parts where the test restarts the service, each part one test of its own
// (tests/integration/DesktopProtectionBrowserTest.cpp) on a service of its own, with one restart at most:
//   real-time        real-time protection turned off from its page and the dashboard following, then on again; deep
//                    scan of the real-time advanced settings switched, kept over a restart of the service (done by the
//                    test on request) once the page has read it again, then switched back
//   history-web-parental
//                    the test file copied into the watched folder and its detection in the history, its row and
//                    details, then deleted; the test file written by nobody under a name of its own mount
//                    namespace (root's private folder's path) and its record's details saying so; web protection, its advanced settings and its malware scanner's settings,
//                    smart scan switched off and on; parental control's presets, a category of the current preset
//                    switched on and an excluded address added, both put back
//   network          network protection switched off and on from its page, the firewall's table following, and the
//                    default action set to deny on its advanced settings (a connection to the test's second host
//                    refused), then set back; its adapters listed, a zone denying the second host on its wire, a rule
//                    through the form and the form's warning for a range written high to low, then the rule and the
//                    zone removed
//   notifications    the notification center's old-system-scan row postponed from its drop-down, the dashboard
//                    counting one less, and the postponement taken back; the old system scan ignored from its own
//                    page, found among application management's ignored notifications and taken off them
//   pin-switch-off   the PIN set from application management, the service restarted, real-time protection turned
//                    off behind the PIN typed in the prompt and the dashboard following; then the lock off and
//                    real-time protection on again
//   pin-fix          the PIN set and real-time protection turned off; the service restarted, and real-time
//                    protection switched on by its notification page's fix behind the PIN, the dashboard following;
//                    then the lock off
// Every switch is read as the service's callback left it, and each part undoes what it changed. A screenshot of each
// step goes to the screenshot folder.
//
//   node protection-road.mjs <address file> <part> <request folder> <staged test file> <watched folder>
//        <screenshot folder>
//
// The token of the view's address is never printed. Exit code 0 when every step did what it should, 1 with one line
// naming the step that failed, 2 for a wrong command line.

import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { StepFailure, actAndAwaitSnapshot, expectPageFitsWindow, launchBrowser, masked, readAddress, requestOfTheTest, stepTimeout, until } from './view.mjs';

const [target, part, requests, staged, watched, screenshots] = process.argv.slice(2);
// The parts by name, each one test (the functions are declared below).
const parts = {
    'real-time': realTimeAndDeepScan,
    'history-web-parental': async () => {
        await historyOfADetection();
        await historyOfAnotherNamespacesName();
        await webProtectionAndParentalControl();
    },
    network: networkProtection,
    notifications: notificationCenter,
    'pin-switch-off': pinGuardsTheSwitchOff,
    'pin-fix': pinGuardsTheFix,
};
if (!Object.hasOwn(parts, part) || !target || !requests || !staged || !watched || !screenshots) {
    console.error(`usage: node protection-road.mjs <address file> <${Object.keys(parts).join('|')}> <request folder> ` +
                  '<staged test file> <watched folder> <screenshot folder>');
    process.exit(2);
}
// A restart waits for the scanner and for on-access scanning to refuse a probe again.
const restartTimeout = 90_000;
let step = 'starting chromium';
let shot = 0;
const browser = await launchBrowser(`protection road, ${part}`);
const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
page.setDefaultTimeout(stepTimeout);
const problems = [];
page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));

const win = page.locator('#corvane-window');
const at = (selector) => win.locator(selector);
const visible = (selector) => at(selector).isVisible();

async function snap(name) {
    shot += 1;
    await page.screenshot({ path: join(screenshots, `${String(shot).padStart(2, '0')}-${name}.png`), fullPage: true });
}
async function shown(selector, what) {
    step = what;
    await at(selector).waitFor({ state: 'visible' });
}
// The suffixes of a switch's elements the page shows ("on enabled", "off disabled", ...).
async function face(prefix, suffixes) {
    const seen = [];
    for (const suffix of suffixes) if (await visible(`${prefix}-${suffix}`)) seen.push(suffix);
    return seen.join(' ');
}
const featureSuffixes = ['on', 'off', 'not-installed', 'not-initialized', 'enabled', 'disabled'];
const optionSuffixes = ['on', 'off', 'enabled', 'disabled'];
// Waits until the switch shows `wanted`, naming the switch and what it showed instead.
async function showsSwitch(prefix, wanted, suffixes = featureSuffixes, timeout = stepTimeout) {
    await until(`${prefix} does not show "${wanted}"`, async () => (await face(prefix, suffixes)) === wanted,
                async () => `it shows "${await face(prefix, suffixes)}"`, timeout);
}
async function noLightBox(what, timeout = stepTimeout) {
    await until(`the light box is still shown ${what}`, async () => !(await visible('#light-box')),
                async () => `holding ${await at('#light-box').innerHTML().then((html) => html.slice(0, 120))}`, timeout);
}
// A click on a switch's button: the switch changes only when the service's callback says so, so the road waits for
// the new face (bounded) and then asks the service itself what it holds.
async function clickSwitch(prefix, button, wanted, suffixes) {
    await at(`${prefix}-${button}`).click();
    await showsSwitch(prefix, wanted, suffixes);
}
async function serviceHolds(request, wanted) {
    const answer = await requestOfTheTest(requests, request);
    if (answer !== `ok ${wanted}`) throw new StepFailure(`the service holds "${answer}", not "ok ${wanted}"`);
}

const realTime = '#real-time-protection-real-time-protection';
const home = '#home-real-time-protection';
const advancedLink = '#real-time-protection-advanced-settings';
const deepScan = '#real-time-protection-advanced-settings-deep-scan';
const historyRows = () => at('#real-time-protection-history-table tr[element-id]');
const details = () => at('#real-time-protection-history-event-details').inputValue();
const smartScan = '#web-protection-malware-scanner-advanced-settings-smart-scan';
const presetList = '#parental-control-advanced-settings-presets-select';
const firewall = '#network-protection';
const firewallLink = '#network-protection-advanced-settings';
const defaultAction = '#network-protection-advanced-settings-default-action';
// The list's options stand at the action's number: allow 0, deny 1, report 2.
const deny = 1;
const chosenAction = () => at(defaultAction).evaluate((list) => list.selectedIndex);

async function realTimePage(what) {
    await at('#features-show-real-time').click();
    await shown('#real-time-protection', what);
}
async function dashboard(what) {
    await at('#features-show-home').click();
    await shown(home, what);
}

// The PIN the road sets, typed one digit into each input of a PIN screen; the screen's OK waits for all four.
const roadPin = '4826';
// The road's PIN typed into four inputs, and into the four of `again` too (a new PIN is typed twice).
async function typePin(inputs, submit, again) {
    for (const group of again ? [inputs, again] : [inputs])
        for (let digit = 0; digit < roadPin.length; digit += 1) {
            await at(`${group}-${digit + 1}`).click();
            await page.keyboard.type(roadPin[digit]);
        }
    await until(`${submit} is not enabled after four digits`, async () => await at(submit).isEnabled());
}

// Selects a table row whose check mark is the selection (a click toggles it, then the view marks its choice), and
// waits for the view to show it selected; a row selected already is left alone.
async function pick(row) {
    if ((await row.getAttribute('checked')) === null) await actAndAwaitSnapshot(page, () => row.locator('td').first().click());
    await until('the row is not selected', async () => (await row.getAttribute('checked')) !== null);
}

const rowOf = (id) => at(`#real-time-protection-history-table tr[element-id="${id}"]`);
// Selects the row and waits for the view's answer, the details of its record in the pane. A row already selected
// is left as it is: clicking it again changes nothing, so no new snapshot would come.
async function select(row) {
    if ((await row.getAttribute('selected')) === null)
        await actAndAwaitSnapshot(page, () => row.locator('td').nth(1).click());
    await until('the row is not selected', async () => (await row.getAttribute('selected')) !== null);
}
// The history rows whose details name the file, with those details, each row selected in turn.
async function rowsOf(file) {
    const rows = [];
    const count = await historyRows().count();
    for (let row = 0; row < count; row += 1) {
        const element = historyRows().nth(row);
        const id = await element.getAttribute('element-id');
        await select(element);
        const text = await details();
        if (text.includes(file)) rows.push({ id, text });
    }
    return rows;
}

// Waits for a row whose details name the file and tell what `tells` looks for, and selects it again: the pane then
// shows those details. The rows that name the file.
// A row's details are read as soon as it is selected, and the pane can still show the row selected before it for a
// moment (the presenter asks the service for the record): a row found that way may be the one after the row that
// tells. So the row found is selected again, and the rows read again, until its own details tell it.
async function selectRowThatTells(file, tells, what) {
    let rows = [];
    let telling;
    await until(`no row's details tell ${what}`, async () => {
        rows = await rowsOf(file);
        telling = rows.find((row) => tells(row.text));
        if (telling === undefined) return false;
        await select(rowOf(telling.id));
        try {
            await until(`the details do not tell ${what}`, async () => tells(await details()), undefined, 5000);
            return true;
        } catch (error) {
            if (!(error instanceof StepFailure)) throw error;
            return false;
        }
    }, async () => `${rows.map((row) => `"${row.text}"`).join(', ') || 'no row names it'}; the details "${await details()}"`);
    return rows;
}

async function realTimeAndDeepScan() {
    // Real-time protection off from its page, the dashboard following; then on again, the same.
    await realTimePage('the real-time protection page');
    step = 'real-time protection shown on';
    await showsSwitch(realTime, 'on enabled');
    await snap('real-time-on');
    step = 'the real-time protection page fits the window';
    await expectPageFitsWindow(page, 'the real-time protection page');
    step = 'real-time protection turned off';
    await clickSwitch(realTime, 'enabled', 'off disabled');
    await until('the advanced settings link is still usable while off', async () => !(await at(advancedLink).isEnabled()));
    await snap('real-time-off');
    await dashboard('the dashboard with real-time protection off');
    step = 'the dashboard following real-time protection off';
    await showsSwitch(home, 'off disabled');
    await snap('dashboard-real-time-off');
    await realTimePage('the real-time protection page again');
    step = 'real-time protection turned on again';
    await clickSwitch(realTime, 'disabled', 'on enabled');
    await until('the advanced settings link is not usable while on', async () => await at(advancedLink).isEnabled());
    await snap('real-time-on-again');
    await dashboard('the dashboard with real-time protection on');
    step = 'the dashboard following real-time protection on';
    await showsSwitch(home, 'on enabled');
    await snap('dashboard-real-time-on');
    step = 'the dashboard fits the window';
    await expectPageFitsWindow(page, 'the dashboard');

    // Deep scan: switched to the other state, kept over a restart of the service once the page read it again, then
    // back as it was.
    await realTimePage('the real-time protection page for its advanced settings');
    await until('the advanced settings link is not usable', async () => await at(advancedLink).isEnabled());
    await at(advancedLink).click();
    await shown(deepScan, 'the real-time advanced settings');
    step = 'deep scan as the service has it';
    await until('deep scan shows neither on nor off',
                async () => ['on enabled', 'off disabled'].includes(await face(deepScan, optionSuffixes)));
    const deepScanWasOn = (await face(deepScan, optionSuffixes)) === 'on enabled';
    await serviceHolds('deep-scan', `deep-scan=${deepScanWasOn ? 1 : 0}`);
    await snap('advanced-settings');
    if (!deepScanWasOn) {
        step = 'deep scan switched on';
        await clickSwitch(deepScan, 'disabled', 'on enabled', optionSuffixes);
        await serviceHolds('deep-scan', 'deep-scan=1');
        await snap('deep-scan-on');
    }
    step = 'deep scan switched off';
    await clickSwitch(deepScan, 'enabled', 'off disabled', optionSuffixes);
    await serviceHolds('deep-scan', 'deep-scan=0');
    await snap('deep-scan-off');
    step = 'the service restarted by the test';
    const restarted = await requestOfTheTest(requests, 'restart-service', restartTimeout);
    if (restarted !== 'ok deep-scan=0') throw new StepFailure(`after the restart the service holds "${restarted}"`);
    step = 'the section back on its main page after the restart';
    await until('the real-time page is not shown again after the restart', async () =>
                    (await visible('#real-time-protection')) && !(await visible('#light-box')) &&
                    !(await visible('#corvane-disconnected')),
                async () => `advanced page ${await visible(deepScan)}, light box ${await visible('#light-box')}`,
                restartTimeout);
    await showsSwitch(realTime, 'on enabled');
    await until('the advanced settings link is not usable', async () => await at(advancedLink).isEnabled());
    await at(advancedLink).click();
    await shown(deepScan, 'the real-time advanced settings after the restart');
    step = 'deep scan still off after the restart';
    await showsSwitch(deepScan, 'off disabled', optionSuffixes);
    await snap('deep-scan-still-off');
    step = 'deep scan switched on again';
    await clickSwitch(deepScan, 'disabled', 'on enabled', optionSuffixes);
    await serviceHolds('deep-scan', 'deep-scan=1');
    await snap('deep-scan-on-again');
    if (!deepScanWasOn) {
        step = 'deep scan back off, as it was';
        await clickSwitch(deepScan, 'enabled', 'off disabled', optionSuffixes);
        await serviceHolds('deep-scan', 'deep-scan=0');
    }
    await at('#real-time-protection-advanced-settings-back').click();
    await shown('#real-time-protection', 'the real-time page after the advanced settings');
}

async function historyOfADetection() {
    await realTimePage('the real-time protection page for its history');
    // The test file copied into the watched folder: its detection in the history, its row and its details.
    step = 'the history page';
    await until('the history button is not usable', async () => await at('#real-time-protection-show-history').isEnabled());
    await at('#real-time-protection-show-history').click();
    await shown('#real-time-protection-history-table', 'the history page');
    const rowsBefore = await historyRows().count();
    await snap('history');
    step = 'the test file copied into the watched folder';
    const dropped = join(watched, basename(staged));
    try {
        copyFileSync(staged, dropped);
        // Opened once, as a program would; on-access scanning refuses it or has already taken it away.
        readFileSync(dropped);
    } catch (error) {
        if (!['EPERM', 'EACCES', 'ENOENT'].includes(error.code)) throw error;
    }
    step = 'the detection in the history';
    await until('no new row in the history', async () => (await historyRows().count()) > rowsBefore,
                async () => `${await historyRows().count()} rows`);
    await until('the newest row does not read "Infected file detected"',
                async () => (await historyRows().first().locator('td').nth(1).textContent()).trim() === 'Infected file detected',
                async () => `"${(await historyRows().first().textContent()).trim()}"`);
    await until('the newest row has no time', async () =>
                    (await historyRows().first().locator('td').nth(2).textContent()).trim() !== '');
    await snap('history-new-row');
    step = 'the details of the detection';
    // The copy's write and its open may both be scanned, so the file can have two records, the later one a failed
    // quarantine of a file already taken away: the record that tells the quarantine is looked for among them.
    const tellsTheQuarantine = (text) => text.startsWith(`${dropped} was detected by Real-Time Protection as Virus.`) &&
                                         text.includes('Quarantine action was applied.');
    const ours = await selectRowThatTells(dropped, tellsTheQuarantine, 'the copied file and its quarantine');
    await snap('history-details');
    step = 'the detection deleted from the history';
    for (const { id } of ours)
        await actAndAwaitSnapshot(page, () => rowOf(id).locator('button[type="checkbox"]').click());
    await until('Delete selected is not usable', async () => await at('#real-time-protection-history-delete-selected').isEnabled());
    await at('#real-time-protection-history-delete-selected').click();
    await shown('#message-box-left', 'the delete question');
    await at('#message-box-left').click();
    await until('the rows of the copied file are still listed', async () => {
        for (const { id } of ours)
            if ((await rowOf(id).count()) > 0) return false;
        return true;
    });
    await noLightBox('after the deletion');
    await snap('history-deleted');
    await at('#real-time-protection-history-back').click();
    await shown('#real-time-protection', 'the real-time page after the history');
}

// nobody writes the test file in a user and mount namespace of its own, through its folder bound at the path of
// root's private folder: the history shows the name nobody used, says where that name is from, and that nothing was
// done under it (in the service's namespace that name is root's private folder's).
async function historyOfAnotherNamespacesName() {
    step = 'the history page for a name of another namespace';
    await at('#real-time-protection-show-history').click();
    await shown('#real-time-protection-history-table', 'the history page');
    step = 'nobody\'s write under a name of its own namespace';
    const named = (await requestOfTheTest(requests, 'namespaced-detection')).slice('ok '.length);
    step = 'the record of the name of another namespace';
    const tellsIt = (text) => text.startsWith(`${named} was detected by Real-Time Protection as Virus.`) &&
                              text.includes('The program that opened it ran in a mount namespace of its own') &&
                              text.includes('It was not cleaned');
    await selectRowThatTells(named, tellsIt, 'the name of another namespace');
    await snap('history-other-namespace');
    await at('#real-time-protection-history-back').click();
    await shown('#real-time-protection', 'the real-time page after the history');
}

async function webProtectionAndParentalControl() {
    // Web protection, its advanced settings and its malware scanner's settings: smart scan off, then on.
    step = 'web protection';
    await at('#features-show-web-protection').click();
    await shown('#web-protection', 'the web protection page');
    step = 'web protection shown on';
    await showsSwitch('#web-protection-web-protection', 'on enabled');
    await snap('web-protection');
    step = 'the web advanced settings';
    await until('the web advanced settings link is not usable', async () => await at('#web-protection-advanced-settings').isEnabled());
    await at('#web-protection-advanced-settings').click();
    await shown('#web-protection-advanced-settings-malware-scanner', 'the web advanced settings');
    await showsSwitch('#web-protection-advanced-settings-malware-scanner', 'on enabled');
    await snap('web-advanced-settings');
    step = 'the malware scanner settings';
    const scannerLink = '#web-protection-advanced-settings-malware-scanner-advanced-settings';
    await until('the scanner settings link is not usable', async () => await at(scannerLink).isEnabled());
    await at(scannerLink).click();
    await shown(smartScan, 'the malware scanner settings');
    await showsSwitch(smartScan, 'on enabled', optionSuffixes);
    await serviceHolds('web-smart-scan', 'smart-scan=1');
    await snap('malware-scanner-settings');
    step = 'smart scan switched off';
    await clickSwitch(smartScan, 'enabled', 'off disabled', optionSuffixes);
    await serviceHolds('web-smart-scan', 'smart-scan=0');
    await snap('smart-scan-off');
    step = 'smart scan switched on again';
    await clickSwitch(smartScan, 'disabled', 'on enabled', optionSuffixes);
    await serviceHolds('web-smart-scan', 'smart-scan=1');
    await snap('smart-scan-on');
    await at('#web-protection-malware-scanner-advanced-settings-web-protection').click();
    await shown('#web-protection', 'the web protection page after its settings');

    // Parental control: the presets list, a category of the current preset switched on and an excluded address
    // added, each put back; parental control itself switched on for it when it was off, and off again after.
    step = 'parental control as the service has it';
    const parental = '#web-protection-parental-control';
    await until('parental control shows neither on nor off',
                async () => ['on enabled', 'off disabled'].includes(await face(parental, featureSuffixes)));
    const parentalWasOn = (await face(parental, featureSuffixes)) === 'on enabled';
    if (!parentalWasOn) {
        step = 'parental control switched on';
        await clickSwitch(parental, 'disabled', 'on enabled');
    }
    step = 'the parental control settings';
    const parentalLink = '#web-protection-parental-control-advanced-settings';
    await until('the parental control settings link is not usable', async () => await at(parentalLink).isEnabled());
    await at(parentalLink).click();
    await shown(presetList, 'the parental control presets');
    step = 'the five default presets, Teen current';
    const presetNames = () => at(`${presetList} option`).allTextContents();
    await until('the list does not hold the five default presets with Teen chosen', async () => {
        const names = (await presetNames()).map((name) => name.trim());
        return names.length >= 5 && names[2] === 'Teen (under 18)' && (await at(presetList).inputValue()) === '2';
    }, async () => `"${(await presetNames()).join('", "')}", chosen ${await at(presetList).inputValue()}`);
    await snap('parental-control-presets');

    step = 'the current preset on the manage page';
    await at('#parental-control-advanced-settings-edit').click();
    await shown('#manage-parental-control-preset-name', 'the manage page');
    await until('the manage page does not show Teen',
                async () => (await at('#manage-parental-control-preset-name').textContent()).trim() === 'Teen (under 18)');
    const category = (n) => at(`button[category_id="${n}"]`);
    const categoryOn = async (n) => (await category(n).getAttribute('checked')) !== null;
    await until('category 3 of Teen is not shown on', async () => await categoryOn(3));
    await serviceHolds('parental', 'category-11=0 excluded=0');
    step = 'category 11 switched on';
    await category(11).click();
    await until('category 11 is not shown on', async () => await categoryOn(11));
    await serviceHolds('parental', 'category-11=1 excluded=0');
    await snap('parental-control-category-on');
    step = 'the manage page fits the window';
    await expectPageFitsWindow(page, 'the parental-control manage page');
    step = 'category 11 switched off again';
    await category(11).click();
    await until('category 11 is still shown on', async () => !(await categoryOn(11)));
    await serviceHolds('parental', 'category-11=0 excluded=0');

    step = 'an excluded address added';
    await at('#manage-parental-control-exclusion-list').click();
    await shown('#parental-control-excludes-add-url', 'the excluded addresses');
    const excluded = () => at('#parental-control-excludes-table tr').filter({ hasText: 'example.org' });
    await at('#parental-control-excludes-add-url').click();
    await shown('#web-protection-add-exception-url-input', 'the exception address dialog');
    await at('#web-protection-add-exception-url-input').fill('example.org');
    await until('the add button is not usable', async () => await at('#web-protection-add-exception-url-add-url').isEnabled());
    await at('#web-protection-add-exception-url-add-url').click();
    await noLightBox('after the address was added');
    await until('the address is not listed', async () => (await excluded().count()) === 1);
    await serviceHolds('parental', 'category-11=0 excluded=1');
    await snap('parental-control-address-excluded');
    step = 'the excluded address removed';
    await actAndAwaitSnapshot(page, () => excluded().click());
    await until('Remove is not usable', async () => await at('#parental-control-excludes-remove-url').isEnabled());
    await at('#parental-control-excludes-remove-url').click();
    await shown('#message-box-left', 'the remove question');
    await at('#message-box-left').click();
    await until('the address is still listed', async () => (await excluded().count()) === 0);
    await noLightBox('after the address was removed');
    await serviceHolds('parental', 'category-11=0 excluded=0');
    await at('#parental-control-excludes-web-protection').click();
    await shown('#web-protection', 'the web protection page after parental control');
    if (!parentalWasOn) {
        step = 'parental control back off, as it was';
        await clickSwitch(parental, 'enabled', 'off disabled');
    }
}

async function networkProtection() {
    // Network protection off and on from its page, the firewall's table following (asked of the test); the
    // default action set to deny, a connection to the second host refused, then set back as it was.
    step = 'network protection';
    await at('#features-show-network-protection').click();
    await shown('#network-protection-firewall', 'the network protection page');
    step = 'network protection shown on';
    await showsSwitch(firewall, 'on enabled');
    await serviceHolds('firewall-on', 'firewall=1 table=1');
    await snap('network-protection-on');
    step = 'network protection turned off';
    await clickSwitch(firewall, 'enabled', 'off disabled');
    await until('the network advanced settings link is still usable while off',
                async () => !(await at(firewallLink).isEnabled()));
    await serviceHolds('firewall-off', 'firewall=0 table=0');
    await snap('network-protection-off');
    step = 'network protection turned on again';
    await clickSwitch(firewall, 'disabled', 'on enabled');
    await serviceHolds('firewall-on', 'firewall=1 table=1');
    await snap('network-protection-on-again');
    step = 'the network advanced settings';
    await until('the network advanced settings link is not usable', async () => await at(firewallLink).isEnabled());
    await at(firewallLink).click();
    await shown(defaultAction, 'the network advanced settings');
    step = 'the default action as the service has it';
    const held = await requestOfTheTest(requests, 'default-action');
    const was = Number(held.split('=')[1]);
    await until(`the default action list does not show ${was}`, async () => (await chosenAction()) === was,
                async () => `it shows ${await chosenAction()}`);
    await snap('network-advanced-settings');
    step = 'the default action set to deny';
    await at(defaultAction).selectOption({ index: deny });
    await serviceHolds('peer-refused', 'peer=0');
    await serviceHolds('default-action', `default-action=${deny}`);
    await until('the default action list does not show deny', async () => (await chosenAction()) === deny);
    await snap('default-action-deny');
    step = 'the default action set back';
    await at(defaultAction).selectOption({ index: was });
    await serviceHolds(was === deny ? 'peer-refused' : 'peer-accepted', `peer=${was === deny ? 0 : 1}`);
    await serviceHolds('default-action', `default-action=${was}`);
    await snap('default-action-back');
    await at('#network-protection-advanced-settings-back').click();
    await shown('#network-protection-firewall', 'the network protection page after its settings');

    // The adapters, the second host's wire among them; a zone on that wire denying the second host (refused, asked
    // of the test); a rule through the form, and the form's warning for a port range written high to low; then the
    // rule and the zone removed again, the second host reached.
    step = 'the second host\'s address';
    const [, peerAddress, peerWire] = (await requestOfTheTest(requests, 'peer-address')).split(' ');
    const listsBefore = await requestOfTheTest(requests, 'firewall-lists');
    const zonesBefore = Number(/zones=(\d+)/.exec(listsBefore)?.[1] ?? -1);
    const rulesBefore = Number(/rules=(\d+)/.exec(listsBefore)?.[1] ?? -1);
    const adapterRow = (name) => at('#network-protection-adapters-settings-adapters-table tr').filter({ has: page.locator('td', { hasText: new RegExp(`^${name}$`) }) });
    await at(firewallLink).click();
    await shown('#network-protection-advanced-settings-manage-adapters-settings', 'the network advanced settings again');
    await at('#network-protection-advanced-settings-manage-adapters-settings').click();
    await shown('#network-protection-adapters-settings-adapters-table', 'the adapters');
    await until('the second host\'s wire and the loopback are not listed',
                async () => (await adapterRow(peerWire).count()) === 1 && (await adapterRow('lo').count()) === 1);
    await snap('network-adapters');

    step = 'a zone denying the second host';
    await adapterRow(peerWire).locator('button').click();
    await shown('#network-protection-adapter-settings-add-zone', 'the wire\'s settings');
    await until('the wire\'s name is not the caption',
                async () => (await at('#network-protection-adapter-settings-caption-adapter-name').textContent()) === peerWire);
    const zoneRows = () => at('#network-protection-adapter-settings-zones tr').filter({ hasText: peerAddress });
    await at('#network-protection-adapter-settings-add-zone').click();
    await shown('#network-protection-add-zone-ip', 'the add-zone box');
    await until('Save is usable before an address is typed',
                async () => !(await at('#network-protection-add-zone-save').isEnabled()));
    await at('#network-protection-add-zone-ip').fill(peerAddress);
    await until('Save is not usable with an address', async () => await at('#network-protection-add-zone-save').isEnabled());
    await at('#network-protection-add-zone-action').selectOption('1');
    await at('#network-protection-add-zone-save').click();
    await noLightBox('after the zone was saved');
    await until('the zone is not listed as Deny', async () => (await zoneRows().filter({ hasText: 'Deny' }).count()) === 1);
    await serviceHolds('peer-refused', 'peer=0');
    await serviceHolds('firewall-lists', `rules=${rulesBefore} zones=${zonesBefore + 1}`);
    await snap('network-zone-added');

    step = 'a rule through the form';
    await at('#network-protection-adapter-settings-advanced-settings').click();
    await shown('#network-protection-advanced-settings-manage-applications-rules', 'the network advanced settings for the rules');
    await at('#network-protection-advanced-settings-manage-applications-rules').click();
    await shown('#network-protection-applications-rules-add-rule', 'the application rules');
    const ruleRows = () => at('#network-protection-applications-rules-table tr').filter({ hasText: '/usr/bin/env' });
    const form = (suffix) => at(`#network-protection-add-rule-${suffix}`);
    async function fillRule(program, address, ports) {
        // The form as the program filled it first, so that what is typed is not drawn over.
        await actAndAwaitSnapshot(page, () => at('#network-protection-applications-rules-add-rule').click());
        await shown('#network-protection-add-rule-program-path', 'the rule form');
        await until('the form is not empty', async () => (await form('program-path').inputValue()) === '' &&
                    !(await form('save').isEnabled()));
        await form('program-path').fill(program);
        await until('Save is not usable with a program', async () => await form('save').isEnabled());
        await actAndAwaitSnapshot(page, () => form('protocol-tcp').click());
        await actAndAwaitSnapshot(page, () => form('remote-address-specific').click());
        await shown('#network-protection-add-rule-remote-address-ip', 'the remote address fields');
        await form('remote-address-ip').fill(address);
        await form('remote-address-port').fill(ports);
        await form('permission').selectOption('1');
        await form('save').click();
    }
    await fillRule('/usr/bin/env', peerAddress, '8001');
    await shown('#network-protection-applications-rules-add-rule', 'the application rules after the save');
    await until('the rule is not listed as TCP, Deny',
                async () => (await ruleRows().filter({ hasText: 'TCP' }).filter({ hasText: 'Deny' }).count()) === 1);
    await serviceHolds('firewall-lists', `rules=${rulesBefore + 1} zones=${zonesBefore + 1}`);
    await snap('network-rule-added');

    step = 'the warning for a range written high to low';
    // The program and the address typed as for the first rule, into the form the program emptied: they reach the
    // program again.
    await fillRule('/usr/bin/env', peerAddress, '9000-8000');
    await shown('#message-box-middle', 'the warning');
    await until('the warning does not name the range',
                async () => (await at('#message-box-text').textContent()).startsWith('A port range goes from the lower port'));
    await snap('network-rule-reversed-range');
    await at('#message-box-middle').click();
    await noLightBox('after the warning');
    await shown('#network-protection-add-rule-cancel', 'the rule form kept after the warning');
    await serviceHolds('firewall-lists', `rules=${rulesBefore + 1} zones=${zonesBefore + 1}`);
    await form('cancel').click();

    step = 'the rule removed';
    await shown('#network-protection-applications-rules-remove-rule', 'the application rules after the warning');
    await pick(ruleRows());
    await at('#network-protection-applications-rules-remove-rule').click();
    await shown('#message-box-left', 'the rule removal question');
    await at('#message-box-left').click();
    await until('the rule is still listed', async () => (await ruleRows().count()) === 0);
    await serviceHolds('firewall-lists', `rules=${rulesBefore} zones=${zonesBefore + 1}`);

    step = 'the zone removed';
    await at('#network-protection-applications-rules-advanced-settings').click();
    await at('#network-protection-advanced-settings-manage-adapters-settings').click();
    await adapterRow(peerWire).locator('button').click();
    await until('the zone is not listed on the wire', async () => (await zoneRows().count()) === 1);
    await pick(zoneRows());
    await at('#network-protection-adapter-settings-remove-zone').click();
    await shown('#message-box-left', 'the zone removal question');
    await at('#message-box-left').click();
    await until('the zone is still listed', async () => (await zoneRows().count()) === 0);
    await serviceHolds('peer-accepted', 'peer=1');
    await serviceHolds('firewall-lists', `rules=${rulesBefore} zones=${zonesBefore}`);
    await at('#network-protection-adapter-settings-network-protection').click();
    await shown('#network-protection-firewall', 'the network protection page after its adapters');
}

async function notificationCenter() {
    // The notification center: the old-system-scan row listed; Postpone chosen from its drop-down, which rests
    // again, and the dashboard counting one less; then the postponement taken back by the test.
    const pendingCount = async () => {
        const found = /(\d+)/.exec((await at('#home-pending-notifications-count').textContent()) ?? '');
        return found ? Number(found[1]) : -1;
    };
    await dashboard('the dashboard before the notification center');
    step = 'the dashboard\'s pending count';
    await until('the dashboard shows no pending count', async () => (await pendingCount()) > 0,
                async () => `"${await at('#home-pending-notifications-count').textContent()}"`);
    const pendingBefore = await pendingCount();
    await at('#features-show-notification-center').click();
    await shown('#notification-center', 'the notification center');
    await shown('#notification-center-system-scan-old', 'the old-system-scan row');
    // The row's drop-down; the old scan's own page has one of the same name.
    const scanOldSelect = at('#notification-center #notification-center-system-scan-old-select');
    if ((await scanOldSelect.inputValue()) !== '0')
        throw new StepFailure(`the drop-down rests on "${await scanOldSelect.inputValue()}", not on its first entry`);
    await snap('notification-center');
    step = 'Postpone chosen for the old system scan';
    await actAndAwaitSnapshot(page, () => scanOldSelect.selectOption('2'));
    await serviceHolds('system-scan-old', 'postponed=1');
    await until('the drop-down does not rest on its first entry again', async () => (await scanOldSelect.inputValue()) === '0',
                async () => `it shows "${await scanOldSelect.inputValue()}"`);
    await until('the postponed row is no longer listed', async () => await visible('#notification-center-system-scan-old'));
    await snap('system-scan-old-postponed');
    await dashboard('the dashboard after the postponement');
    step = 'the dashboard counting one less';
    await until(`the dashboard does not count ${pendingBefore - 1} pending`,
                async () => (await pendingCount()) === pendingBefore - 1,
                async () => `"${await at('#home-pending-notifications-count').textContent()}"`);
    await snap('dashboard-one-less');
    step = 'the postponement taken back';
    await serviceHolds('clear-system-scan-old', 'postponed=0');
    await until(`the dashboard does not count ${pendingBefore} pending again`, async () => (await pendingCount()) === pendingBefore,
                async () => `"${await at('#home-pending-notifications-count').textContent()}"`);

    // The old system scan ignored from its own page: the row leaves the list, application management's ignored
    // notifications list it, and taken off them there it comes back to the list.
    const scanOldPage = '#notification-center-system-scan-old-page';
    const ignoredScanOld = '#app-management-ignored-notifications-system-scan-old';
    const ignoredRemove = '#app-management-ignored-notifications-remove';
    await at('#features-show-notification-center').click();
    await shown('#notification-center-system-scan-old', 'the old-system-scan row before it is ignored');
    await at('#notification-center-system-scan-old-learn-more').click();
    await shown(scanOldPage, 'the old-system-scan page');
    await snap('system-scan-old-page');
    step = 'Ignore chosen on the old-system-scan page';
    await actAndAwaitSnapshot(page, () => at(`${scanOldPage} #notification-center-system-scan-old-select`).selectOption('3'));
    await serviceHolds('system-scan-old-ignored', 'ignored=1');
    await shown('#notification-center', 'the list after the old scan was ignored');
    await until('the ignored row is still listed', async () => !(await visible('#notification-center-system-scan-old')));
    await snap('system-scan-old-ignored');
    step = 'the old system scan among the ignored notifications';
    await at('#features-show-app').click();
    await shown('#app-management-manage-ignored-notifications', 'the settings page with its ignored notifications');
    await at('#app-management-manage-ignored-notifications').click();
    await shown(ignoredScanOld, 'the old system scan among the ignored notifications');
    if (await at(ignoredRemove).isEnabled()) throw new StepFailure('remove is enabled with nothing checked');
    await at(ignoredScanOld).click();
    await until('remove is not enabled with the old system scan checked', async () => await at(ignoredRemove).isEnabled());
    await snap('ignored-notifications');
    step = 'the old system scan taken off the ignored notifications';
    await at(ignoredRemove).click();
    await shown('#message-box-left', 'the confirmation of the removal');
    await snap('ignored-removal-confirmation');
    await at('#message-box-left').click();
    await noLightBox('after the removal was confirmed');
    await until('the old system scan is still listed as ignored', async () => !(await visible(ignoredScanOld)));
    await serviceHolds('system-scan-old-ignored', 'ignored=0');
    await at('#app-management-ignored-notifications-back').click();
    await shown('#app-management-manage-ignored-notifications', 'application management after the ignored notifications');
    await at('#features-show-notification-center').click();
    await shown('#notification-center-system-scan-old', 'the old-system-scan row back in the list');
    await snap('system-scan-old-back');
}

// The PIN set from application management, as the lock's set-up asks for it.
async function setPin() {
    step = 'the PIN set from application management';
    await at('#features-show-app').click();
    await shown('#app-management-insert-security-pin', 'the settings page with Set PIN');
    await at('#app-management-insert-security-pin').click();
    await shown('#pin-management-pin-first-time-pin-1', 'the first PIN asked for');
    await typePin('#pin-management-pin-first-time-pin', '#pin-management-pin-first-time-submit',
                  '#pin-management-pin-first-time-again');
    await snap('pin-typed');
    await at('#pin-management-pin-first-time-submit').click();
    // No mail service for forgotten PINs is set up here: no address is asked for, and the summary says a forgotten
    // PIN cannot be sent rather than promise an address.
    await shown('#pin-management-pin-email-first-time-success', 'the set-up summary');
    const summary = await at('#pin-management-pin-email-first-time-success').textContent();
    if (summary.includes(roadPin)) throw new StepFailure('the summary shows the PIN');
    if (!(await visible('#pin-management-pin-email-first-time-success .pin-no-mail')) ||
        (await visible('#pin-management-pin-email-first-time-success .pin-sent-to')))
        throw new StepFailure('the summary promises an address where no mail service is set up');
    await snap('pin-summary');
    await at('#pin-management-pin-email-first-time-success-close').click();
    await noLightBox('after the set-up');
    step = 'the lock on, as application management shows it';
    await showsSwitch('#app-management-security-pin', 'on', ['on', 'off', 'not-initialized']);
}

// Waits for the condition, typing the PIN whenever its prompt shows: a session of the PIN may still hold, or not.
async function untilWithPin(what, condition) {
    await until(what, async () => {
        if (await visible('#pin-validation-enter-pin-pin-1')) {
            await typePin('#pin-validation-enter-pin-pin', '#pin-validation-enter-pin-submit');
            await at('#pin-validation-enter-pin-submit').click();
        }
        return await condition();
    });
}

// The lock turned off from application management.
async function lockOff() {
    step = 'the lock turned off again';
    await at('#features-show-app').click();
    await shown('#app-management-enabled-security-pin', 'the settings page with the lock on');
    await at('#app-management-enabled-security-pin').click();
    // The session the prompt opened may still hold; otherwise the lock's own switch asks for the PIN again.
    await untilWithPin('the lock does not go off',
                       async () => (await face('#app-management-security-pin', ['on', 'off'])) === 'off');
    await noLightBox('after the lock went off');
    await snap('pin-lock-off');
}

// The PIN set from application management; the service restarted (which ends the set-up's session); real-time
// protection turned off, which waits for the PIN typed in the prompt, the dashboard following; then the lock off and
// real-time protection on again.
async function pinGuardsTheSwitchOff() {
    await setPin();

    // Left on the advanced settings: the section's return to its main page says the new connection has started,
    // so every interface, the PIN lock's callbacks too, is connected again before the switch asks for the PIN.
    await realTimePage('the real-time protection page before the restart');
    await until('the advanced settings link is not usable', async () => await at(advancedLink).isEnabled());
    await at(advancedLink).click();
    await shown(deepScan, 'the real-time advanced settings before the restart');
    step = 'the service restarted by the test after the set-up';
    const again = await requestOfTheTest(requests, 'restart-service', restartTimeout);
    if (!again.startsWith('ok ')) throw new StepFailure(`after the restart: ${again}`);
    await until('the real-time page is not shown again after the restart', async () =>
                    (await visible('#real-time-protection')) && !(await visible('#light-box')) &&
                    !(await visible('#corvane-disconnected')),
                async () => `light box ${await visible('#light-box')}`, restartTimeout);

    step = 'real-time protection turned off behind the PIN';
    await showsSwitch(realTime, 'on enabled');
    await at(`${realTime}-enabled`).click();
    await shown('#pin-validation-enter-pin-pin-1', 'the PIN prompt');
    await snap('pin-prompt');
    step = 'the PIN typed in the prompt';
    await typePin('#pin-validation-enter-pin-pin', '#pin-validation-enter-pin-submit');
    await at('#pin-validation-enter-pin-submit').click();
    await noLightBox('after the PIN');
    await showsSwitch(realTime, 'off disabled');
    await snap('real-time-off-behind-the-pin');
    await dashboard('the dashboard after the PIN');
    step = 'the dashboard following real-time protection off behind the PIN';
    await showsSwitch(home, 'off disabled');
    await snap('dashboard-off-behind-the-pin');
    await lockOff();
    await realTimePage('the real-time protection page after the lock went off');
    step = 'real-time protection turned on again once the lock is off';
    await clickSwitch(realTime, 'disabled', 'on enabled');
    await snap('real-time-on-after-the-lock');
}

// The PIN set and real-time protection turned off, behind the PIN if the set-up's session no longer holds; then
// real-time protection switched on by its notification page's fix behind the PIN, after a restart; then the lock off.
async function pinGuardsTheFix() {
    await setPin();
    await realTimePage('the real-time protection page after the set-up');
    step = 'real-time protection turned off after the set-up';
    await showsSwitch(realTime, 'on enabled');
    await at(`${realTime}-enabled`).click();
    await untilWithPin('real-time protection does not go off',
                       async () => (await face(realTime, featureSuffixes)) === 'off disabled');
    await noLightBox('after real-time protection went off');
    await snap('real-time-off-after-the-set-up');

    // Real-time protection switched on again from its notification page, behind the PIN: the service restarted by
    // the test first ends the prompt's session, so the fix asks for the PIN whatever the session had left. Left on
    // the history page: the section's return to its main page says the new connection has started.
    await realTimePage('the real-time protection page before the second restart');
    await until('the history link is not usable', async () => await at('#real-time-protection-show-history').isEnabled());
    await at('#real-time-protection-show-history').click();
    await shown('#real-time-protection-history-table', 'the history before the second restart');
    step = 'the service restarted by the test behind the PIN';
    const restartedBehindThePin = await requestOfTheTest(requests, 'restart-service-protection-off', restartTimeout);
    if (restartedBehindThePin !== 'ok real-time=0') throw new StepFailure(`after the restart: ${restartedBehindThePin}`);
    await until('the real-time page is not shown again after the second restart', async () =>
                    (await visible('#real-time-protection')) && !(await visible('#light-box')) &&
                    !(await visible('#corvane-disconnected')),
                async () => `light box ${await visible('#light-box')}`, restartTimeout);
    await at('#features-show-notification-center').click();
    await shown('#notification-center-real-time-protection-disabled', 'the real-time protection row in the list');
    await at('#notification-center-real-time-protection-disabled-learn-more').click();
    await shown('#notification-center-real-time-protection-disabled-page', 'the real-time protection notification page');
    await snap('real-time-protection-disabled-page');
    step = 'Fix on the real-time protection notification page';
    await at('#notification-center-real-time-protection-disabled-button').click();
    await shown('#pin-validation-enter-pin-pin-1', 'the PIN prompt for the fix');
    await snap('fix-pin-prompt');
    step = 'the PIN typed in the prompt for the fix';
    await typePin('#pin-validation-enter-pin-pin', '#pin-validation-enter-pin-submit');
    await at('#pin-validation-enter-pin-submit').click();
    await noLightBox('after the PIN for the fix');
    await shown('#notification-center', 'the list after the fix');
    await until('the real-time protection row is still listed after the fix',
                async () => !(await visible('#notification-center-real-time-protection-disabled')));
    step = 'real-time protection on again after the fix';
    await realTimePage('the real-time protection page after the fix');
    await showsSwitch(realTime, 'on enabled');
    await snap('real-time-on-after-the-fix');
    await dashboard('the dashboard after the fix');
    step = 'the dashboard following real-time protection on after the fix';
    await showsSwitch(home, 'on enabled');
    await snap('dashboard-on-after-the-fix');
    await lockOff();
}

try {
    mkdirSync(screenshots, { recursive: true });
    step = 'opening the view';
    const address = readAddress(target);
    const response = await page.goto(address);
    if (!response || !response.ok()) throw new StepFailure(`the view answered ${response ? response.status() : 'nothing'}`);
    await win.waitFor({ state: 'attached' });
    await page.locator('#corvane-disconnected').waitFor({ state: 'hidden' });
    await shown('#features-show-real-time', 'the main window');
    step = 'the main window without a light box';
    await noLightBox('in the main window');

    await parts[part]();

    if (problems.length) throw new StepFailure(problems.join('; '));
    console.log(`protection road, ${part}: every step followed the service and was put back; ${shot} screenshots`);
    await browser.close();
    process.exit(0);
} catch (error) {
    const line = error instanceof StepFailure ? error.message : error.message.split('\n')[0];
    console.error(`protection road, ${part}: ${step}: ${masked(line)}`);
    for (const problem of problems) console.error(`protection road, ${part}: the page reported ${masked(problem)}`);
    await page.screenshot({ path: join(screenshots, 'failure.png'), fullPage: true }).catch(() => {});
    await browser.close().catch(() => {});
    process.exit(1);
}
